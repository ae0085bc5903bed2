#include "input/layoutswitcher.h"

#include "input/desktopplatform.h"
#include "support/desktopsession.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

namespace LayoutSwitcher {
namespace {

bool desktopReasserted = false;

/// A switch that has been requested.
struct Attempt
{
    /// To be called after the settle time.
    Outcome check() const;

    LayoutHandle handle;
    QString layoutCode;
};

Outcome Attempt::check() const
{
    const DesktopPlatform &platform = DesktopPlatform::instance();
    if (platform.isLayoutActive(handle)) {
        qInfo().nospace() << "Keyboard layout switched to " << layoutCode << " after " << settleMs << "ms";
        return Outcome::Switched;
    }
    if (!platform.desktopMayRevertLayout()) {
        qWarning() << "Fcitx5 did not switch to the keyboard layout" << layoutCode;
    } else if (!std::exchange(desktopReasserted, true)) {
        qWarning("The desktop reasserted its own keyboard layout after the switch; layout switching is unavailable in "
                 "this session.");
    }
    return Outcome::NotSwitched;
}

std::optional<Attempt> request(const QString &layoutCode)
{
    const QString code = layoutCode.trimmed().toLower();
    if (languageIdForLayoutCode(code) == 0) {
        qWarning() << "Cannot switch keyboard layout: unknown language code" << code;
        return std::nullopt;
    }
    DesktopPlatform &platform = DesktopPlatform::instance();
    if (!platform.isAvailable())
        return std::nullopt;

    const LayoutHandle handle = pickLayout(code, platform.installedLayouts());
    if (handle == 0) {
        qWarning() << "No installed keyboard layout provides" << code;
        return std::nullopt;
    }
    if (!platform.activateLayout(handle))
        return std::nullopt;
    return Attempt{handle, code};
}

} // namespace

void switchToAsync(const QString &layoutCode, quintptr /*targetWindow*/, QObject *context,
                   const std::function<void(Outcome)> &done)
{
    const auto report = [done](Outcome outcome) {
        if (done)
            done(outcome);
    };
    if (const std::optional<Attempt> attempt = request(layoutCode))
        QTimer::singleShot(settleMs, context, [report, attempt] { report(attempt->check()); });
    else
        report(Outcome::NotAttempted);
}

bool switchTo(const QString &layoutCode)
{
    const std::optional<Attempt> attempt = request(layoutCode);
    if (!attempt)
        return false;
    QThread::msleep(settleMs);
    return attempt->check() == Outcome::Switched;
}

void watchTargetLiveness(quintptr /*targetWindow*/, QObject * /*context*/,
                         const std::function<void(Liveness, int)> &done)
{
    if (done)
        done(Liveness::NotWatched, 0);
}

LayoutHandle pickLayout(const QString &layoutCode, const QList<LayoutHandle> &installed)
{
    const quint16 languageId = languageIdForLayoutCode(layoutCode);
    if (languageId == 0)
        return 0;

    // The Arabic layouts of all regions type the same letters; those of other languages need not.
    const quint16 mask = languageId == languageIdForLayoutCode(u"ar"_s) ? primaryLanguageMask : 0xFFFF;
    for (const LayoutHandle handle : installed) {
        if ((handle & mask) == (languageId & mask))
            return handle;
    }
    return 0;
}

bool isSwitchingOverridden()
{
    return desktopReasserted && DesktopPlatform::instance().desktopMayRevertLayout();
}

void setSwitchingOverridden(bool overridden)
{
    desktopReasserted = overridden;
}

void clearSwitchingOverridden()
{
    setSwitchingOverridden(false);
}

QString sessionKey()
{
    return sessionKeyFor(qgetenv("XDG_SESSION_TYPE"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_CURRENT_DESKTOP"));
}

QString sessionKeyFor(const QByteArray &sessionType, const QByteArray &waylandDisplay, const QByteArray &currentDesktop)
{
    if (sessionLooksLikeWayland(sessionType, waylandDisplay))
        return {};
    return "x11:"_L1 + QString::fromUtf8(currentDesktop).trimmed().toLower();
}

} // namespace LayoutSwitcher
