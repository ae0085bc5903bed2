#pragma once

#include <QObject>

class QDBusVariant;

/// Whether the desktop is light or dark. Where Qt cannot tell, the settings portal is asked, without waiting for it.
/// Until it answers, and if it has no preference, the desktop is dark; but before Qt 6.5 its own palette decides.
class DesktopColorScheme : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE(<QDBusVariant>)

public:
    /// Null without a GUI application. The first call must come before the application's palette is replaced.
    static DesktopColorScheme *instance();

    bool isLight() const { return m_light; }

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onPortalSetting(const QString &group, const QString &key, const QDBusVariant &value);

private:
    explicit DesktopColorScheme(QObject *parent);

    void followPortal();
    void setLight(bool light);

    bool m_lightByDefault = false;
    bool m_light = false;
};
