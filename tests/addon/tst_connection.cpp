#include "addon/connection.h"

#include "fcitx5/protocol/codec.h"
#include "fcitx5/protocol/socketpath.h"
#include "testing/environment.h"

#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tolvane_bridge;

namespace {

/// A listening socket and the one connection it accepted, driven by hand.
class Listener
{
public:
    explicit Listener(const QString &path)
        : m_path(path.toStdString())
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, m_path.c_str(), sizeof(address.sun_path));
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || ::listen(m_fd, 4) != 0)
            qFatal("Cannot listen at %s", m_path.c_str());
        ::chmod(m_path.c_str(), 0777);
    }
    ~Listener()
    {
        if (m_client >= 0)
            ::close(m_client);
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    Q_DISABLE_COPY_MOVE(Listener)

    void accept() { m_client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC); }
    void write(const std::string &bytes) const
    {
        QCOMPARE(::send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    void hangUp()
    {
        ::close(m_client);
        m_client = -1;
    }
    /// Everything the client has sent so far.
    std::string readAll() const
    {
        std::string all;
        char chunk[4096];
        ssize_t received;
        while ((received = ::recv(m_client, chunk, sizeof(chunk), MSG_DONTWAIT)) > 0)
            all.append(chunk, std::size_t(received));
        return all;
    }

private:
    std::string m_path;
    int m_fd = -1;
    int m_client = -1;
};

std::string lengthPrefix(std::uint32_t length)
{
    return {char(length >> 24), char((length >> 16) & 0xFF), char((length >> 8) & 0xFF), char(length & 0xFF)};
}

/// Reads until the connection has nothing more, and gives the types it handed out.
QByteArrayList readTypes(Connection *connection, bool *open)
{
    QByteArrayList types;
    *open = connection->read([&](const Message &message) { types.append(QByteArray::fromStdString(message.type)); });
    return types;
}

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_home.emplace();
        m_path = m_home->filePath("run/bridge.sock");
    }

    void cleanup() { m_home.reset(); }

    void connectsOnlyWhereItCan()
    {
        Connection connection;
        QVERIFY(!connection.connect(""));
        QVERIFY(!connection.connect(m_path.toStdString()));
        QVERIFY(!connection.isOpen());
        QVERIFY(!connection.send(Message(kBlur)));
        QVERIFY(!connection.flush());
        QVERIFY(!connection.read([](const Message &) {}));

        // 108 bytes do not fit the socket address with its zero; 107 do.
        const QString folder = m_home->filePath("run/");
        const QString longest = folder + QString(int(kMaxSocketPathBytes) - int(folder.size()), 'x');
        const Listener listener(longest);
        QVERIFY(connection.connect(longest.toStdString()));
        QVERIFY(!connection.connect((longest + "y").toStdString()));
        QVERIFY(!connection.isOpen());
    }

    void refusesAPeerOfAnotherUser()
    {
        if (::geteuid() != 0)
            QSKIP("Only root can listen as one user and connect as another");
        const Listener listener(m_path);
        const Unprivileged asNobody(*m_home);
        Connection connection;
        QVERIFY(!connection.connect(m_path.toStdString()));
    }

    void handsOutWholeFramesInOrder()
    {
        Listener listener(m_path);
        Connection connection;
        QVERIFY(connection.connect(m_path.toStdString()));
        listener.accept();
        bool open = false;

        const std::string mute = encode(Message(kMute).set("on", "1"));
        const std::string request = encode(Message(kGetPrimary).set("req", "7").set("ctx", "1"));
        listener.write(mute + request.substr(0, 3));
        QCOMPARE(readTypes(&connection, &open), QByteArrayList({"MUTE"}));
        listener.write(request.substr(3, 10));
        QCOMPARE(readTypes(&connection, &open), QByteArrayList());
        listener.write(request.substr(13) + mute);
        QCOMPARE(readTypes(&connection, &open), QByteArrayList({"GET_PRIMARY", "MUTE"}));
        QVERIFY(open);

        // The handler may close the connection; the rest of that read is not handed out.
        listener.write(mute + mute);
        int handed = 0;
        QVERIFY(!connection.read([&](const Message &) {
            ++handed;
            connection.close();
        }));
        QCOMPARE(handed, 1);
    }

    void aBadFrameClosesTheConnection_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("length 0") << QByteArray::fromStdString(lengthPrefix(0));
        QTest::newRow("length 65537") << QByteArray::fromStdString(lengthPrefix(kMaxPayloadBytes + 1));
        QTest::newRow("malformed payload") << QByteArray::fromStdString(lengthPrefix(4) + "mute");
    }

    void aBadFrameClosesTheConnection()
    {
        QFETCH(QByteArray, bad);
        Listener listener(m_path);
        Connection connection;
        QVERIFY(connection.connect(m_path.toStdString()));
        listener.accept();
        listener.write(encode(Message(kMute).set("on", "0")) + bad.toStdString() + encode(Message(kMute)));
        bool open = true;
        QCOMPARE(readTypes(&connection, &open), QByteArrayList({"MUTE"}));
        QVERIFY(!open);
        QVERIFY(!connection.isOpen());

        // A fresh connection starts clean.
        QVERIFY(connection.connect(m_path.toStdString()));
        listener.accept();
        listener.write(encode(Message(kMute)));
        QCOMPARE(readTypes(&connection, &open), QByteArrayList({"MUTE"}));
    }

    void theEndOfTheStreamClosesIt()
    {
        Listener listener(m_path);
        Connection connection;
        QVERIFY(connection.connect(m_path.toStdString()));
        listener.accept();
        listener.hangUp();
        bool open = true;
        readTypes(&connection, &open);
        QVERIFY(!open);
        QVERIFY(!connection.send(Message(kBlur)));
    }

    void aMessageTooLargeToSendLeavesTheConnectionOpen()
    {
        Listener listener(m_path);
        Connection connection;
        QVERIFY(connection.connect(m_path.toStdString()));
        listener.accept();
        QVERIFY(!connection.send(Message(kSurrounding).set("text", std::string(kMaxPayloadBytes, 'x'))));
        QVERIFY(!connection.send(Message(kKey).set("text", "\xFF")));
        QVERIFY(connection.isOpen());
        QVERIFY(!connection.hasQueuedOutput());

        QVERIFY(connection.send(Message(kBlur).set("ctx", "1")));
        QCOMPARE(QByteArray::fromStdString(listener.readAll()),
                 QByteArray::fromStdString(encode(Message(kBlur).set("ctx", "1"))));
    }

    void aPeerThatStopsReadingIsDropped()
    {
        Listener listener(m_path);
        Connection connection;
        QVERIFY(connection.connect(m_path.toStdString()));
        listener.accept();
        const Message large = Message(kKey).set("text", std::string(60000, 'x'));
        std::size_t sent = 0;
        while (connection.send(large)) {
            sent += encode(large).size();
            QVERIFY2(sent < 64 * Connection::maxQueuedBytes, "The queue grows without bound");
        }
        QVERIFY(!connection.isOpen());
        QVERIFY(sent > Connection::maxQueuedBytes);
    }

private:
    std::optional<TemporaryHome> m_home;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
