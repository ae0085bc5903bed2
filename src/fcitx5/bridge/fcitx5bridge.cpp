// The transport half of the bridge: the socket, its watchdog, the peer check, frames in and out.

#include "fcitx5/bridge/fcitx5bridge.h"

#include "fcitx5/bridge/fcitx5bridgeclient.h"
#include "fcitx5/protocol/codec.h"
#include "fcitx5/protocol/framecutter.h"
#include "fcitx5/protocol/socketpath.h"
#include "support/applicationnames.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr auto watchdogInterval = 10s;
constexpr int listenBacklog = 4;
/// The whole of sun_path, which is how the addon addresses it too.
constexpr socklen_t socketAddressLength = sizeof(sockaddr_un);
constexpr qsizetype outputLimit = 1024 * 1024;
constexpr size_t readChunk = 4096;
constexpr qint64 refusalReportIntervalMs = 60000;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

/// Monotonic, from the first refusal of the process on.
qint64 refusalClockMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

bool fileIdentity(const QByteArray &path, dev_t *device, ino_t *inode)
{
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0)
        return false;
    *device = status.st_dev;
    *inode = status.st_ino;
    return true;
}

/// A folder of this user's, and no symbolic link to one, with nobody else let in.
bool makePrivateFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        qWarning().noquote() << "Fcitx5 bridge: cannot create the socket directory:" << systemError();
        return false;
    }
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
        qWarning("Fcitx5 bridge: the socket directory is not a directory of this user");
        return false;
    }
    if ((status.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        qWarning().noquote() << "Fcitx5 bridge: cannot make the socket directory private:" << systemError();
        return false;
    }
    return true;
}

} // namespace

Fcitx5BridgeClient::Fcitx5BridgeClient(int socket, QObject *parent)
    : QObject(parent)
    , fd(socket)
    , readNotifier(new QSocketNotifier(socket, QSocketNotifier::Read))
    , writeNotifier(new QSocketNotifier(socket, QSocketNotifier::Write))
{
    writeNotifier->setEnabled(false);
}

Fcitx5BridgeClient::~Fcitx5BridgeClient()
{
    delete readNotifier;
    delete writeNotifier;
    ::close(fd);
}

Fcitx5Bridge::Fcitx5Bridge(QObject *parent)
    : QObject(parent)
    , m_watchdog(new QTimer(this))
    , m_input(std::make_unique<tolvane_bridge::FrameCutter>())
    , m_peerCheck(isFcitx5Process)
{
    m_watchdog->setInterval(watchdogInterval);
    // A coarse timer may fire late, and a socket that is gone must be back within the interval.
    m_watchdog->setTimerType(Qt::PreciseTimer);
    connect(m_watchdog, &QTimer::timeout, this, &Fcitx5Bridge::checkSocketFile);
}

Fcitx5Bridge::~Fcitx5Bridge()
{
    stopListening();
}

QString Fcitx5Bridge::socketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + "/zemto-tolvane/bridge.sock"_L1;
}

void Fcitx5Bridge::setPeerCheck(std::function<bool(qint64 pid)> check)
{
    m_peerCheck = std::move(check);
}

bool Fcitx5Bridge::listen(const QString &path)
{
    stopListening();
    if (path.isEmpty()) {
        qWarning("Fcitx5 bridge: no runtime directory to put the socket in");
        return false;
    }
    if (!makePrivateFolder(QFileInfo(path).absolutePath()))
        return false;

    const QByteArray encoded = QFile::encodeName(path);
    if (size_t(encoded.size()) > tolvane_bridge::kMaxSocketPathBytes) {
        qWarning("Fcitx5 bridge: the socket path is too long");
        return false;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));

    struct stat existing = {};
    if (::lstat(encoded.constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            qWarning("Fcitx5 bridge: something other than a socket is at the socket path");
            return false;
        }
        // A socket left by an earlier run; no one can be listening on it but another copy, which the lock excludes.
        ::unlink(encoded.constData());
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        qWarning().noquote() << "Fcitx5 bridge: socket() failed:" << systemError();
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), socketAddressLength) != 0
        || ::chmod(encoded.constData(), 0600) != 0 || ::listen(fd, listenBacklog) != 0) {
        qWarning().noquote() << "Fcitx5 bridge: cannot listen:" << systemError();
        ::close(fd);
        ::unlink(encoded.constData());
        return false;
    }

    m_listenFd = fd;
    m_listenPath = path;
    if (!fileIdentity(encoded, &m_socketDevice, &m_socketInode)) {
        m_socketDevice = 0;
        m_socketInode = 0;
    }
    m_watchdog->start();
    m_acceptNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &Fcitx5Bridge::acceptConnections);
    qInfo("Fcitx5 bridge: listening for the addon");
    return true;
}

void Fcitx5Bridge::stopListening()
{
    m_watchdog->stop();
    dropClient(nullptr);
    delete m_acceptNotifier;
    m_acceptNotifier = nullptr;
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        dev_t device = 0;
        ino_t inode = 0;
        const QByteArray path = QFile::encodeName(m_listenPath);
        if (fileIdentity(path, &device, &inode) && device == m_socketDevice && inode == m_socketInode)
            ::unlink(path.constData());
    }
    m_listenPath.clear();
    m_socketDevice = 0;
    m_socketInode = 0;
}

void Fcitx5Bridge::checkSocketFile()
{
    if (m_listenFd < 0)
        return;
    dev_t device = 0;
    ino_t inode = 0;
    if (fileIdentity(QFile::encodeName(m_listenPath), &device, &inode) && device == m_socketDevice
        && inode == m_socketInode)
        return;
    qWarning("Fcitx5 bridge: the socket was removed or replaced by another process; listening again");
    const QString path = m_listenPath;
    listen(path);
}

void Fcitx5Bridge::acceptConnections()
{
    while (m_listenFd >= 0) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (!acceptPeer(fd)) {
            ::close(fd);
            reportRefusal();
            continue;
        }
        if (m_client) {
            dropClient("replaced by a new connection");
            // A receiver of the drop may have stopped listening, and a bridge that does not listen has no client.
            if (m_listenFd < 0) {
                ::close(fd);
                return;
            }
        }
        m_client = new Fcitx5BridgeClient(fd, this);
        m_clientFd = fd;
        m_input->reset();
        m_output.clear();
        connect(m_client->readNotifier, &QSocketNotifier::activated, this, &Fcitx5Bridge::readAvailable);
        connect(m_client->writeNotifier, &QSocketNotifier::activated, this, &Fcitx5Bridge::flushOutput);
    }
}

bool Fcitx5Bridge::acceptPeer(int fd)
{
    ucred peer = {};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
        return false;
    return peer.uid == ::getuid() && m_peerCheck && m_peerCheck(peer.pid);
}

void Fcitx5Bridge::reportRefusal()
{
    const qint64 now = refusalClockMs();
    if (m_lastRefusalReport >= 0 && now - m_lastRefusalReport < refusalReportIntervalMs) {
        ++m_refusalsSinceReport;
        return;
    }
    if (m_refusalsSinceReport > 0) {
        qWarning() << "Fcitx5 bridge: refused a connection that is not this user's fcitx5 (and" << m_refusalsSinceReport
                   << "more since the last report)";
    } else {
        qWarning("Fcitx5 bridge: refused a connection that is not this user's fcitx5");
    }
    m_lastRefusalReport = now;
    m_refusalsSinceReport = 0;
}

void Fcitx5Bridge::readAvailable()
{
    if (m_clientFd < 0)
        return;
    // One largest frame, then back to the event loop, which reports the socket again while bytes wait.
    auto budget = qint64(tolvane_bridge::kMaxFrameBytes);
    while (budget > 0 && m_client) {
        char chunk[readChunk];
        const ssize_t received = ::recv(m_clientFd, chunk, sizeof chunk, 0);
        if (received == 0) {
            dropClient("the addon closed the connection");
            return;
        }
        if (received < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                dropClient("the connection failed");
            return;
        }
        m_input->append(chunk, size_t(received));
        tolvane_bridge::Message message;
        while (m_client) {
            const tolvane_bridge::FrameCutter::Result result = m_input->next(&message);
            if (result == tolvane_bridge::FrameCutter::Result::NeedMore)
                break;
            if (result == tolvane_bridge::FrameCutter::Result::Broken) {
                dropClient("the addon sent a malformed frame");
                return;
            }
            handleMessage(message);
        }
        budget = std::max<qint64>(0, budget - received);
    }
}

bool Fcitx5Bridge::sendFrame(const QByteArray &frame)
{
    if (!m_client || frame.isEmpty())
        return false;
    m_output.append(frame);
    if (m_output.size() > outputLimit) {
        dropClient("the addon stopped reading");
        return false;
    }
    flushOutput();
    return m_client != nullptr;
}

void Fcitx5Bridge::flushOutput()
{
    while (m_client && !m_output.isEmpty()) {
        const ssize_t sent = ::send(m_clientFd, m_output.constData(), size_t(m_output.size()), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            dropClient("the connection failed");
            return;
        }
        m_output.remove(0, qsizetype(sent));
    }
    if (m_client)
        m_client->writeNotifier->setEnabled(!m_output.isEmpty());
}

void Fcitx5Bridge::dropClient(const char *reason)
{
    if (!m_client)
        return;
    ::shutdown(m_clientFd, SHUT_RDWR);
    m_client->readNotifier->setEnabled(false);
    m_client->writeNotifier->setEnabled(false);
    m_client->deleteLater();
    m_client = nullptr;
    m_clientFd = -1;
    m_output.clear();
    m_input->reset();
    const bool wasConnected = std::exchange(m_helloDone, false);
    resetSession();
    if (reason)
        qInfo().noquote() << "Fcitx5 bridge: disconnected -" << QString::fromLatin1(reason);
    if (wasConnected)
        Q_EMIT connectionChanged(false);
}

bool isFcitx5Process(qint64 pid)
{
    if (pid <= 0)
        return false;
    const QString link = u"/proc/%1/exe"_s.arg(pid);
    if (exeNameFromLinkTarget(QFile::symLinkTarget(link)) != "fcitx5"_L1)
        return false;
    struct stat status = {};
    if (::stat(QFile::encodeName(link).constData(), &status) != 0)
        return false;
    return status.st_uid == 0 && (status.st_mode & 022) == 0;
}
