#include "testing/testdesktop.h"
#include "ui/kit/desktopcolorscheme.h"
#include "ui/kit/desktopnotification.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QThread>

namespace {

/// Owns a name on the bus through a connection and a thread of its own, so that it answers a blocking call too.
class Service : public QDBusVirtualObject
{
public:
    Service(const QString &name, const QString &path, const QVariant &answer)
        : m_name(name)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
        , m_answer(answer)
    {
        moveToThread(&m_thread);
        m_thread.start();
        if (!m_bus.registerVirtualObject(path, this) || !m_bus.registerService(name))
            qFatal("Cannot offer %s", qPrintable(name));
    }

    ~Service() override
    {
        m_bus.unregisterService(m_name);
        m_thread.quit();
        if (!m_thread.wait(QDeadlineTimer(waitingTime)))
            giveUpWaitingUntil(m_name + " stops answering");
        QDBusConnection::disconnectFromBus(m_name);
    }

    void send(const QDBusMessage &message) { m_bus.send(message); }

    QDBusMessage lastCall() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_lastCall;
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &call, const QDBusConnection &bus) override
    {
        const QMutexLocker lock(&m_mutex);
        m_lastCall = call;
        return bus.send(call.createReply(m_answer));
    }

private:
    QString m_name;
    QDBusConnection m_bus;
    QVariant m_answer;
    QThread m_thread;
    mutable QMutex m_mutex;
    QDBusMessage m_lastCall;
};

QVariant wrapped(const QVariant &value)
{
    return QVariant::fromValue(QDBusVariant(value));
}

} // namespace

class TestDesktopServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notificationReachesTheService()
    {
        QVERIFY(!notifyDesktop("Nobody", "listens"));

        const Service service("org.freedesktop.Notifications", "/org/freedesktop/Notifications", 1U);
        QVERIFY(notifyDesktop("Summary", "Body"));

        const QDBusMessage call = service.lastCall();
        QCOMPARE(call.interface() + '.' + call.member(), "org.freedesktop.Notifications.Notify");
        QCOMPARE(call.signature(), "susssasa{sv}i");
        QCOMPARE(call.arguments().first(6),
                 QVariantList({"zemto Tolvane", 0U, "zemto-tolvane", "Summary", "Body", QStringList()}));
        const auto hints = qdbus_cast<QVariantMap>(call.arguments().at(6));
        QVERIFY(hints.size() == 1 && hints["urgency"].typeId() == QMetaType::UChar && hints["urgency"] == 2);
        QCOMPARE(call.arguments().at(7), -1);
    }

    void systemThemeFollowsTheDesktop()
    {
        constexpr uint noPreference = 0;
        constexpr uint dark = 1;
        constexpr uint light = 2;
        const QString path = "/org/freedesktop/portal/desktop";
        Service portal("org.freedesktop.portal.Desktop", path, wrapped(wrapped(dark)));
        const auto announce = [&](const char *key, uint value) {
            portal.send(QDBusMessage::createSignal(path, "org.freedesktop.portal.Settings", "SettingChanged")
                        << "org.freedesktop.appearance" << key << wrapped(value));
        };
        const auto system = [] { return Theme::paletteFor(Theme::Mode::System); };

        // The desktop's own palette is light, whatever ours is by now.
        const auto byDefault = QT_VERSION < QT_VERSION_CHECK(6, 5, 0) ? Theme::Palette::Light : Theme::Palette::Dark;
        Theme::apply(qApp, Theme::Palette::Dark);
        QCOMPARE(system(), byDefault);
        COMPARE_EVENTUALLY(portal.lastCall().arguments(), QVariantList({"org.freedesktop.appearance", "color-scheme"}));
        COMPARE_EVENTUALLY(system(), Theme::Palette::Dark);

        announce("color-scheme", light);
        COMPARE_EVENTUALLY(system(), Theme::Palette::Light);
        const QSignalSpy changes(DesktopColorScheme::instance(), &DesktopColorScheme::changed);
        announce("contrast", dark);
        announce("color-scheme", light);
        announce("color-scheme", dark);
        announce("color-scheme", noPreference);
        COMPARE_EVENTUALLY(changes.size(), byDefault == Theme::Palette::Light ? 2 : 1);
        QCOMPARE(system(), byDefault);
    }
};

DESKTOP_TEST_MAIN(TestDesktopServices, QApplication)
#include "tst_desktopservices.moc"
