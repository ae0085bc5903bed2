#include "support/posixsignalbridge.h"

#include "support/sessionlog.h"

#include <QDebug>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>

namespace {

/// The write end of the installed bridge, which is all that the signal handler may touch.
std::atomic<int> wakeUpFd = -1;
static_assert(decltype(wakeUpFd)::is_always_lock_free);

bool makeNonBlockingAndCloseOnExec(const FileDescriptor &fd)
{
    return ::fcntl(fd.get(), F_SETFL, O_NONBLOCK) == 0 && ::fcntl(fd.get(), F_SETFD, FD_CLOEXEC) == 0;
}

} // namespace

PosixSignalBridge::PosixSignalBridge(QObject *parent)
    : QObject(parent)
{
}

PosixSignalBridge::~PosixSignalBridge()
{
    if (m_writeEnd.isValid())
        uninstall();
}

bool PosixSignalBridge::install()
{
    if (wakeUpFd != -1 || !openSocketPair())
        return false;

    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd.get(), QSocketNotifier::Read, this);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PosixSignalBridge::drain);

    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        if (!installHandler(signalNumber)) {
            qWarning() << "Signal bridge: could not install the handler for" << signalNumber;
            uninstall();
            return false;
        }
    }
    return true;
}

void PosixSignalBridge::handleSignal(int /*signalNumber*/)
{
    const int savedErrno = errno;
    const char byte = 1;
    // If the socket is full, a wake-up is on its way anyhow.
    [[maybe_unused]] const ssize_t written = ::write(wakeUpFd, &byte, sizeof byte);
    errno = savedErrno;
}

bool PosixSignalBridge::openSocketPair()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return false;
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    if (!makeNonBlockingAndCloseOnExec(readEnd) || !makeNonBlockingAndCloseOnExec(writeEnd)) {
        qWarning("Signal bridge: could not configure the socket pair.");
        return false;
    }
    m_readEnd = std::move(readEnd);
    m_writeEnd = std::move(writeEnd);
    wakeUpFd = m_writeEnd.get();
    return true;
}

bool PosixSignalBridge::installHandler(int signalNumber)
{
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);

    SavedAction saved = {signalNumber, {}};
    if (::sigaction(signalNumber, &action, &saved.action) != 0)
        return false;
    m_savedActions.push_back(saved);
    return true;
}

void PosixSignalBridge::uninstall()
{
    for (const SavedAction &saved : m_savedActions)
        ::sigaction(saved.signalNumber, &saved.action, nullptr);
    m_savedActions.clear();
    wakeUpFd = -1;
    m_notifier.reset();
    m_writeEnd = {};
    m_readEnd = {};
}

void PosixSignalBridge::drain()
{
    char bytes[64];
    while (::read(m_readEnd.get(), bytes, sizeof bytes) > 0) {
    }
    SessionLog::logTerminationRequest();
    Q_EMIT terminationRequested();
}
