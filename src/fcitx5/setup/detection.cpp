#include "fcitx5/setup/detection.h"

#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/kdesettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace Fcitx5Integration {
namespace {

constexpr QByteArrayView addonDirsAssignment = "FCITX_ADDON_DIRS=";

int coreVersionIn(const QString &folder)
{
    static const QRegularExpression pattern(uR"(^libFcitx5Core\.so\.(\d+)$)"_s);
    int highest = 0;
    const QStringList names =
        QDir(folder).entryList({u"libFcitx5Core.so.*"_s}, QDir::Files | QDir::System, QDir::Unsorted);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    return highest;
}

QString systemAddonFolder(const Environment &env)
{
    for (const QString &folder : libraryFolders()) {
        const QString addonFolder = folder + "/fcitx5"_L1;
        if (!QDir(env.systemRoot + addonFolder).entryList({u"lib*.so"_s}, QDir::Files).isEmpty())
            return addonFolder;
    }
    return {};
}

int xkbSourceCount(const QString &sources)
{
    int count = 0;
    for (QRegularExpressionMatchIterator matches = xkbSourcePattern().globalMatch(sources); matches.hasNext();
         matches.next())
        ++count;
    return count;
}

bool ibusUnitInstalled(const Environment &env)
{
    for (const auto folder : {"/usr/lib/systemd/user/"_L1, "/lib/systemd/user/"_L1}) {
        if (QFileInfo::exists(env.systemRoot + folder + ibusUnitName))
            return true;
    }
    return false;
}

void probeGnome(const Environment &env, Status &status)
{
    probeImConfig(env, status);
    status.ibusUnitPresent = ibusUnitInstalled(env);
    const QFileInfo mask(ibusUnitMaskPath(env));
    status.ibusUnitMasked = mask.isSymLink() && mask.symLinkTarget() == "/dev/null"_L1;
    status.fcitx5Autostart = QFileInfo::exists(fcitx5AutostartPath(env))
                             || QFileInfo::exists(env.systemRoot + "/etc/xdg/autostart/"_L1 + fcitx5DesktopFileName);
    status.ibusPid = processId(env, u"ibus-daemon"_s);
    status.layoutsHandedOver = xkbSourceCount(gsettingsSources(env, gnomeInputSourcesSchema)) <= 1;
    status.fcitx5Chosen = (!status.imConfigPresent || status.imConfigSelectsFcitx5)
                          && (!status.ibusUnitPresent || status.ibusUnitMasked) && status.fcitx5Autostart
                          && status.layoutsHandedOver;
}

void probeX11(const Environment &env, Status &status)
{
    probeImConfig(env, status);
    // Without a choice of the user's own, a running Fcitx5 was chosen for the whole system.
    const QFileInfo xinputrc(xinputrcPath(env));
    if (!status.imConfigSelectsFcitx5 && !xinputrc.exists() && !xinputrc.isSymLink())
        status.imConfigSelectsFcitx5 = status.fcitx5Pid != 0;
    if (status.desktop == Desktop::Cinnamon)
        status.layoutsHandedOver = xkbSourceCount(gsettingsSources(env, cinnamonInputSourcesSchema)) <= 1;
    status.fcitx5Chosen = status.imConfigPresent && status.imConfigSelectsFcitx5 && status.layoutsHandedOver;
}

struct Loader
{
    bool present = false;
    QString text;
};

Loader readLoader(const Environment &env, const InstallPaths &paths)
{
    Loader loader;
    if (env.x11Session) {
        loader.text = markedBlock(readFileBytes(paths.xsessionrc));
        loader.present = !loader.text.isEmpty();
        for (const QString &file : paths.profileFiles()) {
            if (markedBlock(readFileBytes(file)).isEmpty())
                loader.text.clear();
        }
    } else {
        loader.text = QString::fromUtf8(readFileBytes(paths.environmentFile));
        loader.present = QFileInfo(paths.environmentFile).isFile();
    }
    return loader;
}

bool addonIsCurrent(const Environment &env, const InstallPaths &paths, const Status &status, const Loader &loader)
{
    const LineSyntax syntax = env.x11Session ? LineSyntax::Shell : LineSyntax::EnvironmentFile;
    return status.addonInstalled && status.addonShipped
           && sameFileContent(paths.addonLibrary, shippedAddonPath(env, status.fcitx5CoreVersion))
           && sameFileContent(paths.addonConfig, env.addonSourceDir + u'/' + addonConfigFileName)
           && loader.text.contains(addonDirsLine(paths, status.fcitx5AddonDir, syntax));
}

void probeRunningFcitx5(const Environment &env, const InstallPaths &paths, Status &status)
{
    if (status.fcitx5Pid == 0)
        return;
    const QString folder = u"%1/%2"_s.arg(env.procRoot).arg(status.fcitx5Pid);
    for (const QByteArrayView entry : readFileBytes(folder + "/environ"_L1).split('\0')) {
        if (!entry.startsWith(addonDirsAssignment))
            continue;
        const QStringList parts = QString::fromLocal8Bit(entry.sliced(addonDirsAssignment.size())).split(u':');
        status.fcitx5SeesAddonDir = parts.contains(paths.addonDir);
    }
    status.addonLoaded = readFileBytes(folder + "/maps"_L1).contains(paths.addonLibrary.toLocal8Bit());
}

} // namespace

QStringList libraryFolders()
{
    QStringList folders;
#ifdef TOLVANE_LIBRARY_ARCHITECTURE
    if (constexpr QLatin1StringView architecture(TOLVANE_LIBRARY_ARCHITECTURE); !architecture.isEmpty())
        folders.append("/usr/lib/"_L1 + architecture);
#endif
    for (const QString &folder : {u"/usr/lib/x86_64-linux-gnu"_s, u"/usr/lib64"_s, u"/usr/lib"_s}) {
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

void probeImConfig(const Environment &env, Status &status)
{
    status.imConfigPresent = QFileInfo(env.systemRoot + "/usr/bin/im-config"_L1).isFile();
    const QStringList lines = QString::fromUtf8(readFileBytes(xinputrcPath(env))).split(u'\n');
    status.imConfigSelectsFcitx5 = std::ranges::any_of(lines, isRunImFcitx5Line);
}

Status detect(const Environment &env, bool bridgeConnected)
{
    Status status;
    status.desktop = classifyDesktop(env.currentDesktop);
    status.bridgeConnected = bridgeConnected;

    for (const QString &folder : libraryFolders())
        status.fcitx5CoreVersion = std::max(status.fcitx5CoreVersion, coreVersionIn(env.systemRoot + folder));
    status.fcitx5AddonDir = systemAddonFolder(env);
    status.fcitx5Installed = QFileInfo(env.systemRoot + "/usr/bin/fcitx5"_L1).isFile() && status.fcitx5CoreVersion > 0
                             && !status.fcitx5AddonDir.isEmpty();
    status.x11Session = env.x11Session;
    // Once, as it reads every process of the user's.
    status.fcitx5Pid = processId(env, u"fcitx5"_s);

    if (status.desktop == Desktop::Gnome)
        probeGnome(env, status);
    else if (!env.x11Session)
        status.fcitx5Chosen = kwinStartsFcitx5(env);
    else
        probeX11(env, status);

    status.addonShipped = !env.addonSourceDir.isEmpty() && status.fcitx5CoreVersion >= 1
                          && QFileInfo(shippedAddonPath(env, status.fcitx5CoreVersion)).isFile();

    const InstallPaths paths(env);
    const Loader loader = readLoader(env, paths);
    status.addonInstalled =
        QFileInfo(paths.addonLibrary).isFile() && QFileInfo(paths.addonConfig).isFile() && loader.present;
    status.addonCurrent = addonIsCurrent(env, paths, status, loader);
    probeRunningFcitx5(env, paths, status);
    return status;
}

bool Status::isSupported() const
{
    if (x11Session)
        return desktop == Desktop::Gnome || imConfigPresent;
    return desktop == Desktop::Kde || desktop == Desktop::Gnome;
}

Step Status::step() const
{
    if (!isSupported())
        return Step::NotApplicable;
    if (!fcitx5Installed)
        return Step::InstallFcitx5;
    if (!addonShipped)
        return Step::NoAddonForFcitx5;
    if (!fcitx5Chosen)
        return Step::ChooseFcitx5;
    if (!addonInstalled || !addonCurrent)
        return Step::InstallAddon;
    if (fcitx5Pid == 0 || !fcitx5SeesAddonDir || !addonLoaded)
        return Step::LogInAgain;
    if (desktop == Desktop::Gnome && ibusPid != 0)
        return Step::LogInAgain;
    return bridgeConnected ? Step::Ready : Step::WaitForConnection;
}

bool Status::isSetUp() const
{
    const Step next = step();
    return next == Step::LogInAgain || next == Step::WaitForConnection || next == Step::Ready;
}

int Status::nextStepNumber() const
{
    if (!isSupported())
        return 0;
    const bool loadedAlone =
        fcitx5Pid != 0 && fcitx5SeesAddonDir && addonLoaded && !(desktop == Desktop::Gnome && ibusPid != 0);
    // Whether each of the window's rows up to the connection is done, in the window's order.
    const std::array done = {fcitx5Installed, fcitx5Chosen, addonInstalled && addonCurrent, loadedAlone,
                             bridgeConnected};
    return int(std::ranges::find(done, false) - done.begin()) + 1;
}

int Status::x11Offer(Desktop desktop, bool declined, bool offered) const
{
    if (declined)
        return 0;
    if (fcitx5Pid != 0)
        return 1;
    return desktop == Desktop::Cinnamon && !offered ? 2 : 0;
}

QString statusText(const Status &status)
{
    const auto yesNo = [](bool value) { return value ? u"yes"_s : u"no"_s; };
    return u"fcitx5 running %1, sees the addon folder %2, addon loaded %3, ibus running %4"_s.arg(
        yesNo(status.fcitx5Pid != 0), yesNo(status.fcitx5SeesAddonDir), yesNo(status.addonLoaded),
        yesNo(status.ibusPid != 0));
}

} // namespace Fcitx5Integration
