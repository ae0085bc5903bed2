#include "input/imestatewatcher.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto pollInterval = 750ms;

} // namespace

bool hasCjkLayout(const QStringList &layoutCodes)
{
    return layoutCodes.contains("zh"_L1) || layoutCodes.contains("ja"_L1) || layoutCodes.contains("ko"_L1);
}

bool queryImeState(quintptr /*window*/, bool *open, bool *native)
{
    if (open)
        *open = false;
    if (native)
        *native = false;
    return false;
}

void requestImeOff(quintptr /*window*/, QObject * /*context*/, const std::function<void(bool)> &done)
{
    if (done)
        done(false);
}

ImeStateWatcher::ImeStateWatcher(QObject *parent)
    : QObject(parent)
    , m_pollTimer(this)
{
    queryImeState(0, &m_open, &m_native);
    connect(&m_pollTimer, &QTimer::timeout, this, &ImeStateWatcher::pollNow);
}

void ImeStateWatcher::announce()
{
    Q_EMIT imeStateChanged(m_open, m_native);
}

void ImeStateWatcher::pollNow()
{
    bool open = false;
    bool native = false;
    queryImeState(0, &open, &native);
    setState(open, native);
}

void ImeStateWatcher::setCjkPresent(bool present)
{
    if (!present) {
        m_pollTimer.stop();
        setState(false, false);
    } else if (!m_pollTimer.isActive()) {
        m_pollTimer.start(pollInterval);
        pollNow();
    }
}

void ImeStateWatcher::setState(bool open, bool native)
{
    if (open == m_open && native == m_native)
        return;
    m_open = open;
    m_native = native;
    announce();
}
