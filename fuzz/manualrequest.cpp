// The head of a request to the manual's server, from any program on the machine. Every head gets a well-formed
// answer, and nothing outside the manual's folder is ever served, whatever the target says.

#include "fuzzing.h"

#include "ui/mainwindow/docsserver.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

constexpr quint16 port = 41234;
constexpr qsizetype longestHead = 16 * 1024;
const QByteArray secret = "outside the manual";

/// A small manual, with a file beside it and links that lead out of it.
QString makeManual()
{
    const QString base = Fuzzing::freshFolder(u"site"_s);
    const QString root = base + "/docs"_L1;
    QDir().mkpath(root + "/guide"_L1);
    QDir().mkpath(root + "/empty"_L1);
    Fuzzing::writeFile(root + "/index.html"_L1, "<h1>Manual</h1>");
    Fuzzing::writeFile(root + "/guide/index.html"_L1, "<h1>Guide</h1>");
    Fuzzing::writeFile(root + "/style.css"_L1, "body {}");
    Fuzzing::writeFile(root + "/sitemap.xml"_L1, "<urlset><url><loc>https://example.org/manual/index.html</loc></url>"
                                                 "<url><loc>https://example.org/manual/guide/index.html</loc></url>"
                                                 "</urlset>");
    Fuzzing::writeFile(base + "/secret.txt"_L1, secret);
    Fuzzing::writeFile(base + "/docs-secret.txt"_L1, secret);
    QFile::link(base + "/secret.txt"_L1, root + "/link.txt"_L1);
    QFile::link(base, root + "/up"_L1);
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString root = makeManual();

    // The server answers the head once it ends with a blank line, and never looks at a longer one.
    QByteArray head = Fuzzing::bytes(data, size);
    if (const qsizetype end = head.indexOf("\r\n\r\n"); end >= 0)
        head.truncate(end);
    head += "\r\n\r\n";
    if (head.size() > longestHead)
        return 0;

    const QByteArray response = DocsServer::respond(root, port, head);
    FUZZ_CHECK(response.startsWith("HTTP/1.1 "));
    FUZZ_CHECK(!response.contains(secret));
    const qsizetype bodyStart = response.indexOf("\r\n\r\n") + 4;
    FUZZ_CHECK(bodyStart >= 4);
    const QByteArray method = head.first(head.indexOf("\r\n")).split(' ').first();
    const QByteArray length = "\r\nContent-Length: " + QByteArray::number(response.size() - bodyStart) + "\r\n";
    if (method != "HEAD")
        FUZZ_CHECK(response.first(bodyStart).contains(length));

    const QString path = DocsServer::resolvePath(root, Fuzzing::bytes(data, size));
    FUZZ_CHECK(path.isEmpty() || path.startsWith(root + u'/'));
    DocsServer::rewriteSitemap(Fuzzing::bytes(data, size), "http://127.0.0.1:41234/");
    return 0;
}
