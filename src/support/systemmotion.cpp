#include "support/systemmotion.h"

#include "support/hostlaunch.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

using namespace Qt::StringLiterals;

namespace SystemMotion {
namespace {

constexpr int cacheLifetimeMs = 10'000;
constexpr int queryTimeoutMs = 500;

int overrideValue = -1;
bool cachedAnswer = true;
QElapsedTimer sinceLastQuery;

bool kdeWantsAnimations()
{
    const QString path = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, u"kdeglobals"_s);
    if (path.isEmpty())
        return true;
    const QSettings globals(path, QSettings::IniFormat);
    bool isNumber = false;
    const double factor = globals.value(u"KDE/AnimationDurationFactor"_s).toString().trimmed().toDouble(&isNumber);
    return !isNumber || std::isnan(factor) || factor > 0;
}

bool gsettingIsFalse(const QString &schema, const QString &key)
{
    const QString gsettings = QStandardPaths::findExecutable(u"gsettings"_s);
    if (gsettings.isEmpty())
        return false;

    return HostLaunch::withHostEnvironment([&] {
        QProcess process;
        process.start(gsettings, {u"get"_s, schema, key});
        if (!process.waitForFinished(queryTimeoutMs)) {
            process.kill();
            process.waitForFinished(queryTimeoutMs);
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
               && process.readAllStandardOutput().trimmed() == "false";
    });
}

} // namespace

bool animationsEnabled()
{
    if (overrideValue >= 0)
        return overrideValue != 0;
    if (!sinceLastQuery.isValid() || sinceLastQuery.hasExpired(cacheLifetimeMs)) {
        cachedAnswer = askTheSystem();
        sinceLastQuery.start();
    }
    return cachedAnswer;
}

void setOverride(int value)
{
    overrideValue = value;
}

bool askTheSystem()
{
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    if (desktop.contains("KDE"_L1))
        return kdeWantsAnimations();
    if (desktop.contains("CINNAMON"_L1)) {
        return !gsettingIsFalse(u"org.cinnamon"_s, u"desktop-effects-workspace"_s)
               && !gsettingIsFalse(u"org.cinnamon.desktop.interface"_s, u"enable-animations"_s);
    }
    return !gsettingIsFalse(u"org.gnome.desktop.interface"_s, u"enable-animations"_s);
}

} // namespace SystemMotion
