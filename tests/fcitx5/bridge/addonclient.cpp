#include "addonclient.h"

#include "fcitx5/protocol/codec.h"
#include "testing/waiting.h"

#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

AddonClient::AddonClient(const QString &path)
{
    if (!connectTo(path))
        qFatal("Cannot connect to %s", qPrintable(path));
}

AddonClient::~AddonClient()
{
    close();
}

bool AddonClient::connectTo(const QString &path)
{
    close();
    const QByteArray encoded = path.toLocal8Bit();
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(encoded.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_ended = false;
    m_cutter.reset();
    m_received.clear();
    return true;
}

void AddonClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void AddonClient::sendRaw(const QByteArray &bytes)
{
    qsizetype sent = 0;
    // The program reads from the same event loop, so a full socket must be waited out, not blocked on.
    const bool done = eventually([&] {
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n < 0)
                return errno != EAGAIN && errno != EINTR;
            sent += n;
        }
        return true;
    });
    if (!done)
        qFatal("The program stopped reading");
}

void AddonClient::send(const char *type, Fields fields)
{
    tolvane_bridge::Message message(type);
    for (const auto &[key, value] : fields)
        message.set(key, value);
    const std::string frame = tolvane_bridge::encode(message);
    if (frame.empty())
        qFatal("Cannot encode a %s message", type);
    sendRaw(QByteArray::fromStdString(frame));
}

std::pair<tolvane_bridge::Message, tolvane_bridge::Message> AddonClient::sayHello()
{
    send("HELLO",
         {{"proto", "1"}, {"addon_version", "1.0.2"}, {"fcitx5_version", "5.0.21"}, {"soname", "libFcitx5Core.so.7"}});
    tolvane_bridge::Message mute = next();
    tolvane_bridge::Message hotkeys = next();
    return {mute, hotkeys};
}

bool AddonClient::receive()
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            m_cutter.append(chunk, size_t(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        m_ended = true;
        break;
    }
    tolvane_bridge::Message message;
    while (m_cutter.next(&message) == tolvane_bridge::FrameCutter::Result::Message)
        m_received.push_back(message);
    return !m_ended;
}

tolvane_bridge::Message AddonClient::next()
{
    if (m_fd < 0)
        return {};
    const bool arrived = eventually([this] { return receive() ? !m_received.empty() : true; });
    if (!arrived || m_received.empty())
        return {};
    tolvane_bridge::Message message = m_received.front();
    m_received.pop_front();
    return message;
}

bool AddonClient::receivesWithin(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        if (!receive() || !m_received.empty())
            return !m_received.empty();
        QThread::msleep(2);
    }
    return false;
}

bool AddonClient::waitForClose()
{
    return m_fd >= 0 && eventually([this] { return !receive(); });
}

QByteArray rawFrame(const QByteArray &payload)
{
    return lengthOnly(quint32(payload.size())) + payload;
}

QByteArray lengthOnly(quint32 length)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(length, bytes.data());
    return bytes;
}

void AddonClient::answerSurrounding(const tolvane_bridge::Message &request, const char *text, const char *cursor,
                                    const char *anchor)
{
    send("SURROUNDING", {{"req", req(request)},
                         {"ok", "1"},
                         {"source", "field"},
                         {"text", text},
                         {"cursor", cursor},
                         {"anchor", anchor}});
}

std::string req(const tolvane_bridge::Message &request)
{
    return request.get("req", {});
}
