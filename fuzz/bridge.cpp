// What an addon may send the program once it has said HELLO. The harness connects to a real bridge socket, sends a
// HELLO and then every part of the input, cut at the byte 0x1E, as one frame. The placeholders $W, $R, $S, $P and $G
// stand for the ids of the switch, replace, surrounding, primary and group requests the program has just made, so
// that replies can match them. The bridge must take every stream, drop the connection at the first fault, never
// pass on a key of a field that the addon called sensitive, tell of a moved caret only after a key that typed
// nothing, and a selection cut from a field's text lies in that text.

#include "fuzzing.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/bridge/fcitx5selection.h"
#include "fcitx5/protocol/codec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>

#include <cerrno>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto deadline = 10s;

struct Harness
{
    Fcitx5Bridge bridge;
    QString socketPath = Fuzzing::folder() + "/runtime/zemto-tolvane/bridge.sock"_L1;
    bool connected = false;
    QList<std::pair<quint64, QString>> keys; ///< Passed on.

    Harness()
    {
        bridge.setPeerCheck([](qint64) { return true; });
        bridge.ownProgram = u"tolvane"_s;
        if (!bridge.listen(socketPath))
            Fuzzing::fail("the bridge listens", __FILE__, __LINE__);
        QObject::connect(&bridge, &Fcitx5Bridge::connectionChanged, [this](bool on) { connected = on; });
        QObject::connect(&bridge, &Fcitx5Bridge::surroundingReceived,
                         [](uint, bool, const QString &text, int cursor, int anchor) {
                             const QString selection = selectionFromSurrounding(text, cursor, anchor);
                             FUZZ_CHECK(selection.isEmpty() || text.contains(selection));
                         });
        QObject::connect(&bridge, &Fcitx5Bridge::keyReceived,
                         [this](qulonglong context, const QString &text, const QString &, bool) {
                             keys.append({context, text});
                         });
        // Only for a key passed on just before it.
        QObject::connect(&bridge, &Fcitx5Bridge::caretMoved, [this](qulonglong context) {
            FUZZ_CHECK(!keys.isEmpty() && keys.last().first == context && keys.last().second.isEmpty());
        });
    }

    template<typename Condition>
    void waitFor(Condition condition)
    {
        const QDeadlineTimer timer(deadline);
        while (!condition()) {
            FUZZ_CHECK(!timer.hasExpired());
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
    }
};

int connectTo(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = path.toLocal8Bit();
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        Fuzzing::fail("a connection to the bridge", __FILE__, __LINE__);
    return fd;
}

QByteArray frameOf(const QByteArray &payload)
{
    const auto length = quint32(payload.size());
    const char prefix[] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    return QByteArray(prefix, sizeof prefix) + payload;
}

struct SentKey
{
    quint64 context;
    QString text;
    bool sensitive; ///< As the messages before it describe its context.
};

/// Follows the messages as the bridge reads them, up to the first that breaks the connection, and notes each key.
class Model
{
public:
    void take(const QByteArray &payload)
    {
        tolvane_bridge::Message message;
        m_broken = m_broken || payload.isEmpty() || payload.size() > qsizetype(tolvane_bridge::kMaxPayloadBytes)
                   || !tolvane_bridge::decodePayload(payload.constData(), size_t(payload.size()), &message);
        if (m_broken)
            return;
        const std::uint64_t context = tolvane_bridge::parseContextId(message.get("ctx"));
        if (message.type == tolvane_bridge::kFocus) {
            const std::vector<std::string> caps = tolvane_bridge::splitList(message.get("caps"));
            const bool isSensitive =
                std::ranges::any_of(caps, [](const std::string &c) { return c == "password" || c == "sensitive"; });
            if (isSensitive)
                m_sensitive.insert(context);
            else
                m_sensitive.remove(context);
        } else if (message.type == tolvane_bridge::kKey) {
            keys.append({context, QString::fromStdString(message.get("text")), m_sensitive.contains(context)});
        }
    }

    QList<SentKey> keys;

private:
    QSet<quint64> m_sensitive;
    bool m_broken = false;
};

/// Whether every key passed on was sent, in order, for a field that was not sensitive.
bool onlyOrdinaryKeys(const QList<std::pair<quint64, QString>> &passed, const QList<SentKey> &sent)
{
    qsizetype next = 0;
    for (const auto &[context, text] : passed) {
        while (next < sent.size() && (sent[next].sensitive || sent[next].context != context || sent[next].text != text))
            ++next;
        if (next++ == sent.size())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Harness harness;
    harness.keys.clear();
    Model model;

    const int fd = connectTo(harness.socketPath);
    const QByteArray hello = "HELLO\nproto=1\naddon_version=1.0.2\nfcitx5_version=5.0.21\nsoname=libFcitx5Core.so.7";
    FUZZ_CHECK(::send(fd, frameOf(hello).constData(), size_t(frameOf(hello).size()), MSG_NOSIGNAL) > 0);
    harness.waitFor([] { return harness.connected; });

    const QList<std::pair<QByteArray, uint>> requests = {
        {"$W", harness.bridge.switchInputMethod(1, u"keyboard-us"_s)},
        {"$R", harness.bridge.replaceSelection(1, u"ghbdtn"_s, u"привет"_s)},
        {"$S", harness.bridge.requestSurrounding(1)},
        {"$P", harness.bridge.requestPrimary(1)},
        {"$G", harness.bridge.setGroup({u"keyboard-us"_s, u"keyboard-ru"_s}, true)},
    };
    QByteArray stream;
    for (QByteArray payload : Fuzzing::split(Fuzzing::bytes(data, size), "\x1e")) {
        for (const auto &[placeholder, id] : requests)
            payload.replace(placeholder, QByteArray::number(id));
        model.take(payload);
        stream += frameOf(payload);
    }
    for (qsizetype sent = 0; sent < stream.size();) {
        const ssize_t n =
            ::send(fd, stream.constData() + sent, size_t(stream.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break; // The bridge has dropped the connection.
        if (n > 0)
            sent += n;
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ::shutdown(fd, SHUT_WR);
    harness.waitFor([] { return !harness.connected; });
    ::close(fd);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    FUZZ_CHECK(onlyOrdinaryKeys(harness.keys, model.keys));
    FUZZ_CHECK(harness.bridge.currentContext() == 0 && harness.bridge.allInputMethods().isEmpty());
    return 0;
}
