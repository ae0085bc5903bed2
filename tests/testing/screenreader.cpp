#include "testing/screenreader.h"

#include "testing/dbuscall.h"
#include "testing/waiting.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>

namespace {

constexpr auto connectionName = "screenreader";
constexpr auto rootPath = "/org/a11y/atspi/accessible/root";
constexpr auto busService = "org.freedesktop.DBus";
constexpr auto busPath = "/org/freedesktop/DBus";
constexpr uint showingState = 1U << 25;
constexpr uint enabledState = 1U << 8;
/// A text view of more than one line, whose text is what it shows.
constexpr uint multiLineState = 1U << 17;
/// A program that is alive answers in far less; one that is not is asked again by the caller's wait.
constexpr auto answerTime = std::chrono::seconds(5);

} // namespace

ScreenReader::ScreenReader()
    : m_address(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"))
    , m_bus(QDBusConnection::connectToBus(m_address, connectionName))
{
    moveToThread(&m_answeringThread);
    m_answeringThread.start();
    if (!m_bus.registerVirtualObject("/org/a11y/bus", this) || !m_bus.registerService("org.a11y.Bus"))
        qFatal("Cannot stand in for the accessibility bus");
}

ScreenReader::~ScreenReader()
{
    m_bus.unregisterService("org.a11y.Bus");
    m_bus.unregisterObject("/org/a11y/bus");
    m_answeringThread.quit();
    if (!m_answeringThread.wait(QDeadlineTimer(waitingTime)))
        giveUpWaitingUntil("the screen reader's thread ends");
    QDBusConnection::disconnectFromBus(connectionName);
}

QList<ScreenReader::Item> ScreenReader::read(qint64 processId)
{
    QList<Item> items;
    if (const QString service = serviceOf(processId); !service.isEmpty())
        readChildren(service, rootPath, items);
    return items;
}

/// Programs are told that the session bus is the accessibility bus as well.
bool ScreenReader::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    return message.member() == "GetAddress" && connection.send(message.createReply(m_address));
}

QVariant ScreenReader::call(const QString &service, const QString &path, const QString &method,
                            const QVariantList &arguments)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, method.section('.', 0, -2), method.section('.', -1));
    message.setArguments(arguments);
    const QDBusMessage reply = callWithin(m_bus, message, answerTime);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
}

QString ScreenReader::serviceOf(qint64 processId)
{
    for (const QString &name : call(busService, busPath, "org.freedesktop.DBus.ListNames").toStringList()) {
        const QVariant id = call(busService, busPath, "org.freedesktop.DBus.GetConnectionUnixProcessID", {name});
        if (id.isValid() && id.toLongLong() == processId
            && call(name, rootPath, "org.a11y.atspi.Accessible.GetRole").isValid()) {
            return name;
        }
    }
    return {};
}

void ScreenReader::readChildren(const QString &service, const QString &path, QList<Item> &items)
{
    const QVariant reply = call(service, path, "org.a11y.atspi.Accessible.GetChildren");
    if (!reply.isValid())
        return;
    for (const auto &[owner, object] : qdbus_cast<QList<std::pair<QString, QDBusObjectPath>>>(reply)) {
        const QString child = object.path();
        const uint state = qdbus_cast<QList<uint>>(call(service, child, "org.a11y.atspi.Accessible.GetState")).value(0);
        if (!(state & showingState))
            continue;
        const QVariant name =
            call(service, child, "org.freedesktop.DBus.Properties.Get", {"org.a11y.atspi.Accessible", "Name"});
        QStringList texts(name.value<QDBusVariant>().variant().toString());
        // What a text view says is its text, whatever it is named; one without a name is known by its text alone.
        if (texts.first().isEmpty() || (state & multiLineState))
            texts.append(call(service, child, "org.a11y.atspi.Text.GetText", {0, -1}).toString());
        texts.removeAll(QString());
        if (!texts.isEmpty()) {
            const auto geometry = qdbus_cast<QRect>(call(service, child, "org.a11y.atspi.Component.GetExtents", {0U}));
            for (const QString &text : std::as_const(texts))
                items.append({text, geometry, (state & enabledState) != 0});
        }
        readChildren(service, child, items);
    }
}
