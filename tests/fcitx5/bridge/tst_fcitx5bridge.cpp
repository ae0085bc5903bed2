#include "addonclient.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/protocol/codec.h"
#include "testing/environment.h"
#include "testing/files.h"
#include "testing/waiting.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using tolvane_bridge::Message;

namespace {

/// The test process stands in for the user's fcitx5; the real check is tried on its own.
bool anyPeer(qint64 /*pid*/)
{
    return true;
}

int boundSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, QFile::encodeName(path).constData());
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        qFatal("Cannot bind %s", qPrintable(path));
    return fd;
}

std::string field(const Message &message, const char *key)
{
    return message.get(key, {});
}

/// Frames that an addon might send, by mistake or otherwise.
QByteArray payloadOfSize(qsizetype size)
{
    QByteArray payload = "HELLO\nproto=1\npad=";
    payload.append(size - payload.size(), 'x');
    return payload;
}

} // namespace

class TestFcitx5Bridge : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<Fcitx5Bridge> m_bridge;

    QString socketFolder() const { return m_home->filePath("run/zemto-tolvane"); }

    Fcitx5Bridge &listening()
    {
        m_bridge = std::make_unique<Fcitx5Bridge>();
        m_bridge->setPeerCheck(anyPeer);
        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 bridge: listening for the addon");
        if (!m_bridge->listen(Fcitx5Bridge::socketPath()))
            qFatal("The bridge does not listen");
        return *m_bridge;
    }

    /// A connection that has said HELLO, with the program's two answers read.
    std::unique_ptr<AddonClient> connected()
    {
        auto client = std::make_unique<AddonClient>(Fcitx5Bridge::socketPath());
        client->sayHello();
        waitUntil("the bridge takes the HELLO", [this] { return m_bridge->isConnected(); });
        return client;
    }

private Q_SLOTS:
    void init() { m_home = std::make_unique<TemporaryHome>(); }

    void cleanup()
    {
        m_bridge.reset();
        m_home.reset();
    }

    void socketIsPrivate()
    {
        QDir().mkdir(socketFolder());
        setFileMode(socketFolder(), 0755);
        listening();
        const QString path = Fcitx5Bridge::socketPath();
        QCOMPARE(path, m_home->filePath("run/zemto-tolvane/bridge.sock"));
        QCOMPARE(fileMode(socketFolder()), 0700);
        QCOMPARE(fileMode(path), 0600);

        m_bridge->stopListening();
        QVERIFY(!m_bridge->isListening() && !QFile::exists(path));
    }

    void refusesAFolderThatIsNotPrivate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another user's") << "foreign";
        QTest::newRow("a link to a folder") << "link";
        QTest::newRow("a file") << "file";
    }

    void refusesAFolderThatIsNotPrivate()
    {
        QFETCH(QString, kind);
        if (kind == "foreign") {
            QDir().mkdir(socketFolder());
            QVERIFY(::chown(QFile::encodeName(socketFolder()), 65534, 65534) == 0);
        } else if (kind == "link") {
            QDir().mkdir(m_home->filePath("elsewhere"));
            QVERIFY(QFile::link(m_home->filePath("elsewhere"), socketFolder()));
        } else {
            writeFile(socketFolder(), "");
        }
        Fcitx5Bridge bridge;
        QTest::ignoreMessage(QtWarningMsg, "Fcitx5 bridge: the socket directory is not a directory of this user");
        QVERIFY(!bridge.listen(Fcitx5Bridge::socketPath()) && !bridge.isListening());
    }

    void refusesWhatItCannotUse()
    {
        Fcitx5Bridge bridge;
        {
            const ScopedEnvironment environment("XDG_RUNTIME_DIR", "");
            QCOMPARE(Fcitx5Bridge::socketPath(), "");
            QTest::ignoreMessage(QtWarningMsg, "Fcitx5 bridge: no runtime directory to put the socket in");
            QVERIFY(!bridge.listen(Fcitx5Bridge::socketPath()));
        }

        // sun_path holds 108 bytes with the terminating zero.
        const QString folder = m_home->filePath("f");
        const QString longest = folder + '/' + QString(107 - folder.size() - 1, 'a');
        QCOMPARE(longest.size(), 107);
        QTest::ignoreMessage(QtWarningMsg, "Fcitx5 bridge: the socket path is too long");
        QVERIFY(!bridge.listen(longest + 'a'));
        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 bridge: listening for the addon");
        QVERIFY(bridge.listen(longest));
        bridge.stopListening();

        const QString path = Fcitx5Bridge::socketPath();
        writeFile(path, "a file of the user's");
        QTest::ignoreMessage(QtWarningMsg, "Fcitx5 bridge: something other than a socket is at the socket path");
        QVERIFY(!bridge.listen(path));
        QCOMPARE(readFile(path), "a file of the user's");
    }

    void replacesAStaleSocketButLeavesAnother()
    {
        const QString path = Fcitx5Bridge::socketPath();
        QDir().mkdir(socketFolder());
        const int stale = boundSocket(path); // As a crashed run leaves it.
        ::close(stale);
        listening();
        AddonClient client(path);
        QVERIFY(client.isOpen());

        // Another process puts its own socket at the path: stopping must not take it away.
        QVERIFY(::unlink(QFile::encodeName(path)) == 0);
        const int other = boundSocket(path);
        m_bridge->stopListening();
        QVERIFY(QFile::exists(path));
        ::close(other);
    }

    void watchdogListensAgain()
    {
        listening();
        const QSignalSpy changes(m_bridge.get(), &Fcitx5Bridge::connectionChanged);
        const std::unique_ptr<AddonClient> client = connected();
        QVERIFY(QFile::remove(Fcitx5Bridge::socketPath()));

        QTest::ignoreMessage(QtWarningMsg,
                             "Fcitx5 bridge: the socket was removed or replaced by another process; listening again");
        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 bridge: listening for the addon");
        QVERIFY(client->waitForClose());
        QCOMPARE(QList<QVariantList>(changes), QList<QVariantList>({{true}, {false}}));
        VERIFY_EVENTUALLY(QFile::exists(Fcitx5Bridge::socketPath()));
        const std::unique_ptr<AddonClient> again = connected();
        QVERIFY(m_bridge->isConnected());
    }

    void refusesAProcessThatIsNotFcitx5()
    {
        listening();
        m_bridge->setPeerCheck(isFcitx5Process); // The test program is no fcitx5.
        // One warning a minute, however many there are.
        QTest::ignoreMessage(QtWarningMsg, "Fcitx5 bridge: refused a connection that is not this user's fcitx5");
        QTest::failOnWarning(QRegularExpression("refused"));
        for (int attempt = 0; attempt < 3; ++attempt) {
            AddonClient client(Fcitx5Bridge::socketPath());
            client.send("HELLO", {{"proto", "1"}});
            QVERIFY(client.waitForClose());
        }
        QVERIFY(!m_bridge->isConnected());
    }

    void refusesAnotherUser()
    {
        listening();
        // Even if the folder and the socket were opened to everyone, the user id would still be checked.
        for (const QString &folder : {m_home->path(), m_home->filePath("run"), socketFolder()})
            setFileMode(folder, 0755);
        setFileMode(Fcitx5Bridge::socketPath(), 0666);
        QTest::ignoreMessage(QtWarningMsg, "Fcitx5 bridge: refused a connection that is not this user's fcitx5");
        const QByteArray path = QFile::encodeName(Fcitx5Bridge::socketPath());
        const int patienceMs = int(std::chrono::milliseconds(waitingTime).count());
        int ends[2];
        QVERIFY(::pipe(ends) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // Only what is safe after fork in a process with threads.
            if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
                ::_exit(3);
            char byte = 0;
            if (::write(ends[1], "c", 1) != 1)
                ::_exit(5);
            // Not for good: a child left behind would hold the test's output open.
            pollfd closed = {fd, POLLIN, 0};
            if (::poll(&closed, 1, patienceMs) != 1)
                ::_exit(6);
            ::_exit(::read(fd, &byte, 1) == 0 ? 0 : 4); // 0: the program closed it.
        }
        ::close(ends[1]);
        pollfd connected = {ends[0], POLLIN, 0};
        QVERIFY2(eventually([&] { return ::poll(&connected, 1, 0) == 1; }), "Gave up waiting until the child connects");
        char byte = 0;
        QCOMPARE(::read(ends[0], &byte, 1), 1);
        ::close(ends[0]);
        int status = -1;
        VERIFY_EVENTUALLY(::waitpid(child, &status, WNOHANG) == child);
        QVERIFY(WIFEXITED(status));
        QVERIFY2(WEXITSTATUS(status) != 6, "Gave up waiting until the program closes the connection");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void recognisesFcitx5()
    {
        if (::geteuid() != 0)
            QSKIP("Only root can make a file that root owns");
        const QString fake = m_home->filePath("bin/fcitx5");
        QDir().mkpath(m_home->filePath("bin"));
        QVERIFY(QFile::copy("/bin/sleep", fake));
        setFileMode(fake, 0755);
        QProcess process;
        process.start(fake, {"60"});
        QVERIFY(process.waitForStarted());
        QVERIFY(isFcitx5Process(process.processId()));

        setFileMode(fake, 0775);
        QVERIFY(!isFcitx5Process(process.processId()));
        setFileMode(fake, 0757);
        QVERIFY(!isFcitx5Process(process.processId()));
        setFileMode(fake, 0755);
        QVERIFY(::chown(QFile::encodeName(fake), 65534, 0) == 0);
        QVERIFY(!isFcitx5Process(process.processId()));
        QVERIFY(::chown(QFile::encodeName(fake), 0, 0) == 0);

        // An upgrade replaces the file under a running daemon.
        QVERIFY(QFile::remove(fake));
        QVERIFY(isFcitx5Process(process.processId()));
        QVERIFY(!isFcitx5Process(QCoreApplication::applicationPid()));
        QVERIFY(!isFcitx5Process(0) && !isFcitx5Process(-1));
        process.kill();
        process.waitForFinished();
    }

    void cutsFramesHoweverTheyArrive()
    {
        listening();
        const QSignalSpy changes(m_bridge.get(), &Fcitx5Bridge::connectionChanged);
        const QSignalSpy hotkeys(m_bridge.get(), &Fcitx5Bridge::hotkeyPressed);
        AddonClient client(Fcitx5Bridge::socketPath());
        const QByteArray hello = rawFrame("HELLO\nproto=1");
        for (const char byte : hello) {
            client.sendRaw(QByteArray(1, byte));
            QCoreApplication::processEvents();
        }
        QCOMPARE(field(client.next(), "on"), "0");
        client.next();
        QCOMPARE(changes.size(), 1);

        client.sendRaw(rawFrame("HOTKEY\nid=1") + rawFrame("HOTKEY\nid=2") + rawFrame("HOTKEY\nid=3"));
        COMPARE_EVENTUALLY(QList<QVariantList>(hotkeys), QList<QVariantList>({{1}, {2}, {3}}));
    }

    void takesTheLargestFrame()
    {
        listening();
        AddonClient client(Fcitx5Bridge::socketPath());
        client.sendRaw(rawFrame(payloadOfSize(65536)));
        QCOMPARE(client.next().type, "MUTE");
        QVERIFY(m_bridge->isConnected());
    }

    void endsTheConnectionOnABrokenFrame_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("afterHello");
        QTest::addColumn<QString>("reason");

        const QString malformed = "the addon sent a malformed frame";
        QTest::newRow("length 0") << lengthOnly(0) << true << malformed;
        QTest::newRow("length 65537") << lengthOnly(65537) << true << malformed;
        QTest::newRow("length 65537 before HELLO") << rawFrame(payloadOfSize(65537)) << false << malformed;
        QTest::newRow("not UTF-8") << rawFrame("KEY\ntext=\xC0\x80") << true << malformed;
        QTest::newRow("empty line") << rawFrame("KEY\n\nctx=1") << true << malformed;
        QTest::newRow("bad escape") << rawFrame("KEY\ntext=\\t") << true << malformed;

        const QString early = "the addon spoke before its HELLO";
        QTest::newRow("FOCUS before HELLO") << rawFrame("FOCUS\nctx=1") << false << early;
        QTest::newRow("unknown type before HELLO") << rawFrame("WHATEVER") << false << early;

        const QString version = "the addon speaks another protocol version";
        QTest::newRow("proto 2") << rawFrame("HELLO\nproto=2") << false << version;
        QTest::newRow("proto empty") << rawFrame("HELLO\nproto=") << false << version;
        QTest::newRow("proto 1a") << rawFrame("HELLO\nproto=1a") << false << version;
        QTest::newRow("no proto") << rawFrame("HELLO") << false << version;
    }

    void endsTheConnectionOnABrokenFrame()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, afterHello);
        QFETCH(QString, reason);
        listening();
        const QSignalSpy changes(m_bridge.get(), &Fcitx5Bridge::connectionChanged);
        std::unique_ptr<AddonClient> client;
        if (afterHello)
            client = connected();
        else
            client = std::make_unique<AddonClient>(Fcitx5Bridge::socketPath());

        QTest::ignoreMessage(QtInfoMsg, qPrintable("Fcitx5 bridge: disconnected - " + reason));
        client->sendRaw(bytes);
        QVERIFY(client->waitForClose());
        QCOMPARE(changes.size(), afterHello ? 2 : 0);
        QVERIFY(!m_bridge->isConnected() && m_bridge->isListening());

        // Only that connection ends.
        const std::unique_ptr<AddonClient> next = connected();
        QVERIFY(m_bridge->isConnected());
    }

    void acceptsALeadingZeroInTheVersion()
    {
        listening();
        AddonClient client(Fcitx5Bridge::socketPath());
        client.send("HELLO", {{"proto", "01"}});
        QCOMPARE(client.next().type, "MUTE");
    }

    void newConnectionReplacesTheOld()
    {
        listening();
        const QSignalSpy changes(m_bridge.get(), &Fcitx5Bridge::connectionChanged);
        const std::unique_ptr<AddonClient> first = connected();
        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 bridge: disconnected - replaced by a new connection");
        AddonClient second(Fcitx5Bridge::socketPath());
        QVERIFY(first->waitForClose());
        QCOMPARE(QList<QVariantList>(changes), QList<QVariantList>({{true}, {false}}));
        second.sayHello();
        COMPARE_EVENTUALLY(changes.size(), 3);
    }

    void aReceiverMayStopListeningWhenReplaced()
    {
        listening();
        const std::unique_ptr<AddonClient> first = connected();
        connect(m_bridge.get(), &Fcitx5Bridge::connectionChanged, this, [this](bool connected) {
            if (!connected)
                m_bridge->stopListening();
        });
        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 bridge: disconnected - replaced by a new connection");
        AddonClient second(Fcitx5Bridge::socketPath());
        QVERIFY(first->waitForClose());
        QVERIFY(second.waitForClose());
        QVERIFY(!m_bridge->isListening() && !m_bridge->isConnected());
    }

    void tellsEveryConnectionTheState()
    {
        listening();
        m_bridge->setMuted(true);
        m_bridge->setHotkeys({{3, 46, 0xD}, {5, 30, 0x4}});
        const QSignalSpy changes(m_bridge.get(), &Fcitx5Bridge::connectionChanged);
        AddonClient client(Fcitx5Bridge::socketPath());
        const auto [mute, hotkeys] = client.sayHello();
        QCOMPARE(mute.type, "MUTE");
        QCOMPARE(field(mute, "on"), "1");
        QCOMPARE(hotkeys.type, "HOTKEYS");
        QCOMPARE(field(hotkeys, "list"), "3:46:13,5:30:4");
        QCOMPARE(changes.size(), 1);

        // A second HELLO changes nothing.
        client.send("HELLO", {{"proto", "1"}});
        QVERIFY(!client.receivesWithin(100));

        m_bridge->setMuted(false);
        QCOMPARE(field(client.next(), "on"), "0");
        m_bridge->setHotkeys({});
        const Message cleared = client.next();
        QCOMPARE(cleared.type, "HOTKEYS");
        QCOMPARE(field(cleared, "list"), "");
    }

    void dropsAnAddonThatStopsReading()
    {
        listening();
        const std::unique_ptr<AddonClient> client = connected();
        client->send("FOCUS", {{"ctx", "1"}, {"program", "editor"}});
        const QString text(15000, u'ж'); // 60 kB a request, in UTF-8.
        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 bridge: disconnected - the addon stopped reading");
        VERIFY_EVENTUALLY(m_bridge->replaceSelection(1, text, text) == 0);
        QVERIFY(!m_bridge->isConnected());
    }

    void keepsTheConnectionForWhatCannotBeEncoded()
    {
        listening();
        const std::unique_ptr<AddonClient> client = connected();
        const QString tooLong(40000, u'ж');
        QCOMPARE(m_bridge->replaceSelection(1, tooLong, tooLong), 0U);
        QVERIFY(m_bridge->isConnected());
        const uint id = m_bridge->requestSurrounding(1);
        QVERIFY(id != 0);
        const Message request = client->next();
        QCOMPARE(request.type, "GET_SURROUNDING");
        QCOMPARE(field(request, "req"), std::to_string(id));
    }
};

QTEST_GUILESS_MAIN(TestFcitx5Bridge)
#include "tst_fcitx5bridge.moc"
