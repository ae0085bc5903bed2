#include "testing/files.h"
#include "testing/waiting.h"
#include "ui/mainwindow/docsserver.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

constexpr int connectionLimit = 32;
constexpr int neverIdleMs = 600'000;

/// In a request, PORT stands for that of the server.
class Client : public QTcpSocket
{
public:
    Client(const DocsServer &server, QByteArray request)
    {
        connectToHost(QHostAddress::LocalHost, server.serverPort());
        waitForConnected();
        write(request.replace("PORT", QByteArray::number(server.serverPort())));
    }

    QByteArray response()
    {
        waitUntil("the server has closed the connection", [this] { return state() == UnconnectedState; });
        return readAll();
    }
};

QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n";
}

} // namespace

class TestDocsServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        writeFile(m_folder.filePath("docs/index.html"), "front");
        writeFile(m_folder.filePath("docs/guide/index.html"), "guide");
        writeFile(m_folder.filePath("docs/bare/ä b.PNG"), "picture");
        writeFile(m_folder.filePath("docs/large"), QByteArray(64 * 1024 * 1024, 'x'));
        writeFile(m_folder.filePath("docs/sitemap.xml"),
                  "<loc>https://x.example/m/guide/index.html</loc><loc>https://x.example/m/index.html</loc>");
        writeFile(m_folder.filePath("docs-private/index.html"), "secret");
        QVERIFY(QFile::link("../docs-private", m_folder.filePath("docs/out")));
        QVERIFY(QFile::link("guide/index.html", m_folder.filePath("docs/within.html")));
        QVERIFY(QFile::link("../docs-private/index.html", m_folder.filePath("docs/secret.html")));
        QCOMPARE(::mkfifo(qPrintable(m_folder.filePath("docs/pipe")), 0600), 0);
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("part");
        const auto row = [](const char *name, const QByteArray &request, const QByteArray &part) {
            QTest::newRow(name) << request << part;
        };
        row("front page", get("/"),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 5\r\nX-Content-Type-Options: "
            "nosniff\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\nfront$");
        row("head", "HEAD / HTTP/1.1\r\nhOsT:  LOCALHOST:PORT\r\n\r\n", "Length: 5\r\n.*close\r\n\r\n$");
        row("folder", get("/guide/?a=..#b"), "guide$");
        row("escapes", get("/bare/%C3%A4%20b.PNG"), "image/png.*picture$");
        row("link within", get("/within.html"), "guide$");
        row("site map", get("/sitemap.xml"), "<loc>http://127.0.0.1:\\d+/guide/index.html</loc><loc>http://127");

        row("foreign host", "POST / HTTP/1.1\r\nHost: x.example:PORT\r\nHost: localhost:PORT\r\n\r\n", "^HTTP/1.1 421");
        row("other port", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "^HTTP/1.1 421");
        row("host in the body", "GET / HTTP/1.1\r\n\r\nHost: localhost:PORT\r\n\r\n", "^HTTP/1.1 421");
        row("method", "POST / HTTP/1.1\r\nHost: localhost:PORT\r\n\r\n", "^HTTP/1.1 405");
        for (const char *target : {"/../docs-private/", "/%2e%2e/docs-private/", "/guide/../", "/index.html%00", "/%5C",
                                   "index.html", "/bare/", "/out/", "/out/index.html", "/secret.html", "/pipe"}) {
            row(target, get(target), "^HTTP/1.1 404");
        }
        row("oversized", get('/' + QByteArray(16'384, 'a')), "^$");
    }

    void answers()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, part);
        DocsServer server(m_folder.filePath("docs"), nullptr, neverIdleMs, connectionLimit);
        QCOMPARE(server.start(), server.start());

        const QByteArray response = Client(server, request).response();
        const QRegularExpression expected(part, QRegularExpression::DotMatchesEverythingOption);
        QVERIFY2(expected.match(response).hasMatch(), response);
        QVERIFY(Client(server, get("/")).response().endsWith("front"));
    }

    void turnsAwayTooManyAndGoesOn()
    {
        DocsServer server(m_folder.filePath("docs"), nullptr, neverIdleMs, connectionLimit);
        server.start();
        std::list<Client> slow;
        for (int i = 0; i < connectionLimit; ++i) {
            slow.emplace_back(server, "GET / HTTP/1.1\r\n");
            QCoreApplication::processEvents();
        }
        QCOMPARE(Client(server, get("/")).response(), "");

        slow.back().write("Host: localhost:" + QByteArray::number(server.serverPort()) + "\r\n\r\n");
        QVERIFY(slow.back().response().endsWith("front"));
        QVERIFY(Client(server, get("/")).response().endsWith("front"));
    }

    void dropsAClientThatDoesNotRead()
    {
        DocsServer server(m_folder.filePath("docs"), nullptr, 300, 1);
        server.start();
        Client deaf(server, get("/large"));
        deaf.setReadBufferSize(1);
        VERIFY_EVENTUALLY(Client(server, get("/")).response().endsWith("front"));
    }

private:
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(TestDocsServer)

#include "tst_docsserver.moc"
