#include "testing/waiting.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

constexpr auto checkInterval = 20ms;

} // namespace

bool eventually(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(waitingTime);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    return true;
}

void waitUntil(const char *what, const std::function<bool()> &condition)
{
    if (!eventually(condition))
        giveUpWaitingUntil(QString::fromUtf8(what));
}

void whenTrue(const QString &what, const std::function<bool()> &condition, const std::function<void()> &then)
{
    auto *check = new QTimer(QCoreApplication::instance());
    const QDeadlineTimer deadline(waitingTime);
    QObject::connect(check, &QTimer::timeout, check, [=] {
        if (!condition()) {
            if (deadline.hasExpired())
                giveUpWaitingUntil(what);
            return;
        }
        check->stop();
        check->deleteLater();
        if (then)
            then();
    });
    check->start(checkInterval);
}

void giveUpWaitingUntil(const QString &what)
{
    qFatal("Gave up waiting until %s", qPrintable(what));
}
