#include "ui/kit/desktopcolorscheme.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QStyleHints>

using namespace Qt::StringLiterals;

namespace {

constexpr auto portalService = "org.freedesktop.portal.Desktop"_L1;
constexpr auto portalPath = "/org/freedesktop/portal/desktop"_L1;
constexpr auto portalInterface = "org.freedesktop.portal.Settings"_L1;
constexpr auto schemeGroup = "org.freedesktop.appearance"_L1;
constexpr auto schemeKey = "color-scheme"_L1;

constexpr uint prefersDark = 1;
constexpr uint prefersLight = 2;

} // namespace

DesktopColorScheme *DesktopColorScheme::instance()
{
    static QPointer<DesktopColorScheme> scheme;
    if (!scheme && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        scheme = new DesktopColorScheme(QCoreApplication::instance());
    return scheme;
}

DesktopColorScheme::DesktopColorScheme(QObject *parent)
    : QObject(parent)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const QStyleHints *hints = QGuiApplication::styleHints();
    m_light = hints->colorScheme() == Qt::ColorScheme::Light;
    connect(hints, &QStyleHints::colorSchemeChanged, this,
            [this](Qt::ColorScheme scheme) { setLight(scheme == Qt::ColorScheme::Light); });
    // Without a platform theme for this desktop, Qt does not ask the portal.
    if (hints->colorScheme() == Qt::ColorScheme::Unknown)
        followPortal();
#else
    const QPalette palette = QGuiApplication::palette();
    m_lightByDefault = palette.color(QPalette::Window).lightness() > palette.color(QPalette::WindowText).lightness();
    m_light = m_lightByDefault;
    followPortal();
#endif
}

void DesktopColorScheme::followPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, portalInterface, u"SettingChanged"_s, this,
                SLOT(onPortalSetting(QString, QString, QDBusVariant)));

    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, u"Read"_s);
    read << QString(schemeGroup) << QString(schemeKey);
    auto *call = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call] {
        if (const QDBusPendingReply<QDBusVariant> reply = *call; reply.isValid())
            onPortalSetting(schemeGroup, schemeKey, reply.value());
        call->deleteLater();
    });
}

void DesktopColorScheme::onPortalSetting(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != schemeGroup || key != schemeKey)
        return;
    // Read() wraps the value twice, the signal once.
    QVariant number = value.variant();
    if (number.metaType() == QMetaType::fromType<QDBusVariant>())
        number = number.value<QDBusVariant>().variant();
    const uint preference = number.toUInt();
    setLight(preference == prefersLight || (preference != prefersDark && m_lightByDefault));
}

void DesktopColorScheme::setLight(bool light)
{
    if (std::exchange(m_light, light) != light)
        Q_EMIT changed();
}
