#include "testing/processstats.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

/// The number after "Name:" in a /proc file of "Name: value [kB]" lines.
qint64 fieldOf(const QString &path, QByteArrayView name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        if (line.startsWith(name) && line.size() > name.size() && line[name.size()] == ':') {
            bool ok = false;
            const qint64 value = line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? value : -1;
        }
    }
    return -1;
}

/// utime and stime of /proc/PID/stat. The name in parentheses may hold spaces, so the fields are counted from its end:
/// they are the 14th and the 15th of the whole line.
double processorSecondsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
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

} // namespace

ProcessStats ProcessStats::of(qint64 processId)
{
    const QString folder = QString("/proc/%1").arg(processId);
    ProcessStats stats;
    stats.residentKiB = fieldOf(folder + "/status", "VmRSS");
    stats.anonymousKiB = fieldOf(folder + "/status", "RssAnon");
    stats.threads = int(fieldOf(folder + "/status", "Threads"));
    stats.proportionalKiB = fieldOf(folder + "/smaps_rollup", "Pss");
    stats.processorSeconds = processorSecondsOf(folder + "/stat");
    const QDir descriptors(folder + "/fd");
    if (descriptors.exists())
        stats.descriptors = int(descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    return stats;
}
