// What the program sends the addon, as the addon's connection reads it from a real socket: the same messages as the
// frame rule gives, in order, handed to a handler that answers each, and a closed connection at the first bad frame.

#include "fuzzing.h"

#include "addon/connection.h"
#include "framereference.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tolvane_bridge;

namespace {

/// The program's end: a listening socket in the private folder.
class Listener
{
public:
    Listener()
        : m_path((Fuzzing::folder() + QStringLiteral("/addon.sock")).toStdString())
        , m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, m_path.data(), m_path.size());
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_fd, 4) != 0)
            Fuzzing::fail("a socket to listen on", __FILE__, __LINE__);
    }

    const std::string &path() const { return m_path; }
    int accept() const { return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); }

private:
    std::string m_path;
    int m_fd;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const Listener listener;
    const std::string stream(reinterpret_cast<const char *>(data), size);

    Connection connection;
    FUZZ_CHECK(connection.connect(listener.path()));
    const int program = listener.accept();
    FUZZ_CHECK(program >= 0);

    std::vector<Message> received;
    const auto handler = [&](const Message &message) {
        received.push_back(message);
        connection.send(message);
    };
    bool open = true;
    for (std::size_t sent = 0; sent < stream.size() && open;) {
        const ssize_t n = ::send(program, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        sent += std::size_t(std::max<ssize_t>(n, 0));
        open = connection.read(handler);
    }
    ::close(program);
    while (open)
        open = connection.read(handler);
    FUZZ_CHECK(!connection.isOpen());

    const FrameReference::Outcome expected = FrameReference::read(stream);
    FUZZ_CHECK(FrameReference::sameMessages(received, expected.messages));
    return 0;
}
