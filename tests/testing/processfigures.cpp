#include "testing/processfigures.h"

#include "testing/files.h"

#include <QDir>

#include <unistd.h>

namespace {

QString procPath(qint64 processId, const char *name)
{
    return QStringLiteral("/proc/%1/%2").arg(processId).arg(QLatin1StringView(name));
}

/// The number on the line that begins with \a key, in a file of lines such as "VmRSS:    1234 kB".
qint64 kibibytesOn(const QByteArray &text, const QByteArray &key)
{
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(key)) {
            bool ok = false;
            const qint64 value = line.mid(key.size()).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? value : -1;
        }
    }
    return -1;
}

} // namespace

qint64 residentKiB(qint64 processId)
{
    return kibibytesOn(readFile(procPath(processId, "status")), "VmRSS:");
}

qint64 proportionalKiB(qint64 processId)
{
    return kibibytesOn(readFile(procPath(processId, "smaps_rollup")), "Pss:");
}

double processorSeconds(qint64 processId)
{
    // The name in parentheses may hold spaces, so the fields are counted from its end: utime and stime are the 14th
    // and the 15th of the whole line.
    const QByteArray stat = readFile(procPath(processId, "stat"));
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    constexpr qsizetype userField = 14 - 3;
    constexpr qsizetype kernelField = 15 - 3;
    if (fields.size() <= kernelField)
        return -1;
    const double ticks = double(fields[userField].toLongLong() + fields[kernelField].toLongLong());
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

int descriptorCount(qint64 processId)
{
    const QDir folder(procPath(processId, "fd"));
    if (!folder.exists())
        return -1;
    return int(folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}
