#include "ui/kit/desktopnotification.h"

#include "support/product.h"

#include <QDBusConnection>
#include <QDBusMessage>

using namespace Qt::StringLiterals;

namespace {

constexpr int timeoutMs = 3000;

constexpr uint replacesNothing = 0;
constexpr uchar criticalUrgency = 2;
constexpr int defaultExpiry = -1;

} // namespace

bool notifyDesktop(const QString &summary, const QString &body)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;

    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                                       u"org.freedesktop.Notifications"_s, u"Notify"_s);
    const QStringList actions;
    const QVariantMap hints = {{u"urgency"_s, QVariant::fromValue(criticalUrgency)}};
    call << QString(Product::displayName) << replacesNothing << u"zemto-tolvane"_s << summary << body << actions
         << hints << defaultExpiry;
    return bus.call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}
