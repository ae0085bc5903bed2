#pragma once

#include <QHash>
#include <QTcpServer>

/// Serves the manual's folder to the user's browser, which cannot read inside the package image.
///
/// Only on the loopback interface, only to requests that name it, only regular files that lie in the folder, and one
/// response to a connection.
class DocsServer : public QObject
{
    Q_OBJECT

public:
    /// A connection is closed after \a idleTimeoutMs whatever it does. Those over the limit are closed at once.
    DocsServer(const QString &root, QObject *parent, int idleTimeoutMs, int connectionLimit);

    /// Listens, unless it does already, and gives the address. Empty on failure.
    QString start();
    /// 0 while it does not listen.
    quint16 serverPort() const { return m_server.serverPort(); }

    /// The whole response to the head of a request, for a server on this port.
    static QByteArray respond(const QString &root, quint16 port, const QByteArray &head);
    /// Empty for a target that is refused.
    static QString resolvePath(const QString &root, const QByteArray &target);
    static QByteArray contentTypeFor(const QString &path);
    /// Puts \a address in the place of the one under which the site was published.
    static QByteArray rewriteSitemap(const QByteArray &sitemap, const QByteArray &address);
    static bool hostAllowed(const QByteArray &headerLines, quint16 port);

private:
    void acceptConnections();
    void readRequest(QTcpSocket *socket);

    const QString m_root;
    const int m_idleTimeoutMs;
    const int m_connectionLimit;
    QHash<QTcpSocket *, QByteArray> m_requestBuffers; ///< One for each open connection.
    QTcpServer m_server;                              ///< Last, since its sockets take their buffers away as they go.
};
