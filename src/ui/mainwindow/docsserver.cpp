#include "ui/mainwindow/docsserver.h"

#include <QDir>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype longestHead = 16 * 1024;
constexpr QByteArrayView lineEnd = "\r\n";
constexpr QByteArrayView headEnd = "\r\n\r\n";
constexpr auto plainText = "text/plain; charset=utf-8";

constexpr std::pair<QLatin1StringView, const char *> contentTypes[] = {
    {"html"_L1, "text/html; charset=utf-8"},
    {"htm"_L1, "text/html; charset=utf-8"},
    {"css"_L1, "text/css; charset=utf-8"},
    {"js"_L1, "text/javascript; charset=utf-8"},
    {"mjs"_L1, "text/javascript; charset=utf-8"},
    {"json"_L1, "application/json"},
    {"png"_L1, "image/png"},
    {"jpg"_L1, "image/jpeg"},
    {"jpeg"_L1, "image/jpeg"},
    {"svg"_L1, "image/svg+xml"},
    {"gif"_L1, "image/gif"},
    {"webp"_L1, "image/webp"},
    {"ico"_L1, "image/x-icon"},
    {"woff2"_L1, "font/woff2"},
    {"woff"_L1, "font/woff"},
    {"ttf"_L1, "font/ttf"},
    {"txt"_L1, plainText},
    {"xml"_L1, "application/xml"},
    {"pdf"_L1, "application/pdf"},
};

struct Response
{
    QByteArray status;
    QByteArray contentType;
    QByteArray body;
};

QByteArray addressOf(quint16 port)
{
    return "http://127.0.0.1:" + QByteArray::number(port) + '/';
}

QByteArray upTo(const QByteArray &bytes, char end)
{
    const qsizetype position = bytes.indexOf(end);
    return position < 0 ? bytes : bytes.first(position);
}

/// With every symbolic link followed.
bool isRegularFileIn(const QString &folder, const QString &path)
{
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QFileInfo file(path);
    return !realFolder.isEmpty() && file.isFile() && file.canonicalFilePath().startsWith(realFolder + u'/');
}

Response fileResponse(const QString &root, quint16 port, const QByteArray &target)
{
    const QString path = DocsServer::resolvePath(root, target);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {"404 Not Found", plainText, "Not found.\n"};

    QByteArray body = file.readAll();
    if (path == QDir::cleanPath(root) + "/sitemap.xml"_L1)
        body = DocsServer::rewriteSitemap(body, addressOf(port));
    return {"200 OK", DocsServer::contentTypeFor(path), body};
}

} // namespace

DocsServer::DocsServer(const QString &root, QObject *parent, int idleTimeoutMs, int connectionLimit)
    : QObject(parent)
    , m_root(QDir::cleanPath(root))
    , m_idleTimeoutMs(std::max(idleTimeoutMs, 1))
    , m_connectionLimit(std::max(connectionLimit, 1))
    , m_server(this)
{
    connect(&m_server, &QTcpServer::newConnection, this, &DocsServer::acceptConnections);
}

QString DocsServer::start()
{
    if (!m_server.isListening() && !m_server.listen(QHostAddress::LocalHost))
        return {};
    return QString::fromLatin1(addressOf(serverPort()));
}

QByteArray DocsServer::respond(const QString &root, quint16 port, const QByteArray &head)
{
    const qsizetype requestLineEnd = std::max<qsizetype>(head.indexOf(lineEnd), 0);
    const QByteArrayList request = head.first(requestLineEnd).split(' ');
    const QByteArray &method = request.first();

    Response response;
    if (!hostAllowed(head.sliced(requestLineEnd), port))
        response = {"421 Misdirected Request", plainText, "Not this server.\n"};
    else if (method != "GET" && method != "HEAD")
        response = {"405 Method Not Allowed", plainText, "Method not allowed.\n"};
    else
        response = fileResponse(root, port, request.value(1));

    return "HTTP/1.1 " + response.status + "\r\nContent-Type: " + response.contentType
           + "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\nX-Content-Type-Options: nosniff"
           + "\r\nCache-Control: no-cache" + "\r\nConnection: close\r\n\r\n"
           + (method == "HEAD" ? QByteArray() : response.body);
}

QString DocsServer::resolvePath(const QString &root, const QByteArray &target)
{
    const QByteArray decoded = QByteArray::fromPercentEncoding(upTo(upTo(target, '?'), '#'));
    if (!decoded.startsWith('/') || decoded.contains('\0') || decoded.contains('\\'))
        return {};
    const QString relativePath = QString::fromUtf8(decoded);
    if (const QStringList segments = relativePath.split(u'/'); segments.contains(u".") || segments.contains(u".."))
        return {};

    QString path = QDir::cleanPath(root + relativePath);
    if (QFileInfo(path).isDir())
        path += "/index.html"_L1;
    return isRegularFileIn(root, path) ? path : QString();
}

QByteArray DocsServer::contentTypeFor(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const auto &[knownSuffix, type] : contentTypes) {
        if (suffix == knownSuffix)
            return type;
    }
    return "application/octet-stream";
}

QByteArray DocsServer::rewriteSitemap(const QByteArray &sitemap, const QByteArray &address)
{
    const QByteArray opening = "<loc>";
    const QByteArray indexFile = "index.html";

    QByteArray publishedBase;
    for (qsizetype start = sitemap.indexOf(opening); start >= 0; start = sitemap.indexOf(opening, start)) {
        start += opening.size();
        const qsizetype end = sitemap.indexOf("</loc>", start);
        if (end < 0)
            break;
        const QByteArray location = sitemap.sliced(start, end - start);
        const bool shorter = publishedBase.isEmpty() || location.size() - indexFile.size() < publishedBase.size();
        if (shorter && location.endsWith('/' + indexFile))
            publishedBase = location.chopped(indexFile.size());
        start = end;
    }
    return publishedBase.isEmpty() ? sitemap : QByteArray(sitemap).replace(opening + publishedBase, opening + address);
}

/// A web page can make its own name point at the loopback address, but cannot hide that name from us.
bool DocsServer::hostAllowed(const QByteArray &headerLines, quint16 port)
{
    const QByteArray suffix = ':' + QByteArray::number(port);
    for (const QByteArray &line : headerLines.toLower().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed() == "host") {
            const QByteArray host = line.sliced(colon + 1).trimmed();
            return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
        }
    }
    return false;
}

void DocsServer::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (m_requestBuffers.size() >= m_connectionLimit) {
            socket->disconnectFromHost();
            socket->deleteLater();
            continue;
        }
        m_requestBuffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_requestBuffers.remove(socket);
            socket->deleteLater();
        });
        // An orderly close would wait for ever on a client that does not read, and keep its place.
        QTimer::singleShot(m_idleTimeoutMs, socket, &QTcpSocket::abort);
    }
}

void DocsServer::readRequest(QTcpSocket *socket)
{
    const QByteArray received = socket->readAll();
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;

    const QByteArray request = m_requestBuffers[socket] += received;
    if (request.size() <= longestHead) {
        const qsizetype end = request.indexOf(headEnd);
        if (end < 0)
            return;
        socket->write(respond(m_root, serverPort(), request.first(end + headEnd.size())));
    }
    socket->disconnectFromHost();
}
