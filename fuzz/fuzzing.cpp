#include "fuzzing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

QTemporaryDir *home = nullptr;

void discard(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

namespace Fuzzing {

QString folder()
{
    return home->path();
}

QString freshFolder(const QString &name)
{
    QDir folder(home->filePath(name));
    if (folder.exists() && !folder.removeRecursively())
        fail("the previous input's files could be removed", __FILE__, __LINE__);
    if (!folder.mkpath(u"."_s))
        fail("the folder could be made", __FILE__, __LINE__);
    return folder.path();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("the input could be written to a file", __FILE__, __LINE__);
}

QList<QByteArray> split(const QByteArray &input, QByteArrayView separator)
{
    QList<QByteArray> parts;
    qsizetype start = 0;
    for (qsizetype end = input.indexOf(separator); end >= 0; end = input.indexOf(separator, start)) {
        parts.append(input.sliced(start, end - start));
        start = end + separator.size();
    }
    parts.append(input.sliced(start));
    return parts;
}

void fail(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: expected %s\n", file, line, condition);
    std::abort();
}

} // namespace Fuzzing

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Kept for the whole run: the application and the folder outlive every input, and the folder goes at exit.
    home = new QTemporaryDir(QDir::tempPath() + "/tolvane-fuzz-XXXXXX"_L1);
    if (!home->isValid())
        Fuzzing::fail("a temporary folder", __FILE__, __LINE__);
    std::atexit([] { delete home; });
    const QString runtime = home->filePath(u"runtime"_s);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home->filePath(u".config"_s).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home->filePath(u".local/share"_s).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home->filePath(u".cache"_s).toLocal8Bit());
    qputenv("XDG_STATE_HOME", home->filePath(u".local/state"_s).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");

    qInstallMessageHandler(discard);
    new QCoreApplication(*argc, *argv);
    return 0;
}
