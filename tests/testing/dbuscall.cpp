#include "testing/dbuscall.h"

#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QTimer>

QDBusMessage callWithin(const QDBusConnection &bus, const QDBusMessage &message, std::chrono::milliseconds answerTime)
{
    QDBusConnection connection(bus);
    const QDBusPendingCall pending = connection.asyncCall(message, int(answerTime.count()));
    QDBusPendingCallWatcher watcher(pending);
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(answerTime, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return watcher.isFinished() ? watcher.reply() : QDBusMessage();
}
