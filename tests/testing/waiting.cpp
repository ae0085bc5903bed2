#include "testing/waiting.h"

#include <QDeadlineTimer>
#include <QThread>

using namespace std::chrono_literals;

bool eventually(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(30s);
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
        qFatal("Gave up waiting until %s", what);
}
