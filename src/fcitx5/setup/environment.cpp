#include "fcitx5/setup/environment.h"

#include "fcitx5/setup/changerecord.h"
#include "support/apppaths.h"
#include "support/desktopsession.h"
#include "support/hostlaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace Fcitx5Integration {
namespace {

constexpr auto captureTimeout = 3000ms;

QString variableOr(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QString shippedAddonFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString candidates[] = {
        QDir::cleanPath(programFolder + "/../share/zemto-tolvane/fcitx5"_L1),
        programFolder + "/fcitx5"_L1,
    };
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate + u'/' + addonConfigFileName).isFile())
            return candidate;
    }
    return {};
}

bool runProgram(const QString &program, const QStringList &arguments)
{
    return HostLaunch::withHostEnvironment([&] { return QProcess::execute(program, arguments) == 0; });
}

QString captureProgram(const QString &program, const QStringList &arguments)
{
    QString output;
    HostLaunch::withHostEnvironment([&] {
        QProcess process;
        process.start(program, arguments, QIODevice::ReadWrite);
        if (!process.waitForFinished(int(std::chrono::milliseconds(captureTimeout).count())))
            return false;
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return false;
        output = QString::fromUtf8(process.readAllStandardOutput());
        return true;
    });
    return output;
}

} // namespace

Environment Environment::current()
{
    Environment env;
    env.home = QDir::homePath();
    env.configHome = variableOr("XDG_CONFIG_HOME", env.home + "/.config"_L1);
    env.dataHome = variableOr("XDG_DATA_HOME", env.home + "/.local/share"_L1);
    env.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    env.x11Session = !sessionLooksLikeWayland(qgetenv("XDG_SESSION_TYPE"), qgetenv("WAYLAND_DISPLAY"));
    env.uid = ::getuid();
    env.addonSourceDir = shippedAddonFolder();
    env.recordPath = AppPaths::dataDirectory() + u'/' + changeRecordFileName;
    env.run = runProgram;
    env.capture = captureProgram;
    return env;
}

bool Environment::isInHome(const QString &path) const
{
    if (QDir::cleanPath(path) != path || !QDir::isAbsolutePath(path))
        return false;
    for (const QString &root : {home, configHome, dataHome}) {
        if (!root.isEmpty() && path.startsWith(QDir::cleanPath(root) + u'/'))
            return true;
    }
    return false;
}

void Environment::reloadFcitx5() const
{
    if (run)
        run(u"fcitx5-remote"_s, {u"-r"_s});
}

InstallPaths::InstallPaths(const Environment &env)
    : addonDir(env.home + "/.local/lib/zemto-tolvane/fcitx5"_L1)
    , addonLibrary(addonDir + u'/' + addonLibraryFileName)
    , addonConfig(env.dataHome + "/fcitx5/addon/"_L1 + addonConfigFileName)
    , environmentFile(env.configHome + "/environment.d/90-zemto-tolvane-fcitx5.conf"_L1)
    , xsessionrc(env.home + "/.xsessionrc"_L1)
    , xprofile(env.home + "/.xprofile"_L1)
{
}

QStringList InstallPaths::profileFiles() const
{
    return {xsessionrc, xprofile};
}

} // namespace Fcitx5Integration
