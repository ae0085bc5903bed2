#include "logfollower.h"

#include <QFile>

#include <sys/stat.h>

namespace {

constexpr int keptGenerations = 5;
/// "yyyy-MM-dd HH:mm:ss.zzz " before the level.
constexpr qsizetype timeStampLength = 24;

ino_t inodeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

LogFollower::LogFollower(const QString &folder, const QStringList &texts)
    : m_folder(folder)
    , m_inode(inodeOf(pathOf(0)))
    , m_offset(QFile(pathOf(0)).size())
{
    for (const QString &text : texts)
        m_counts.insert(text, 0);
}

QString LogFollower::pathOf(int generation) const
{
    return generation == 0 ? m_folder + "/tolvane.log" : QString("%1/tolvane.%2.log").arg(m_folder).arg(generation);
}

void LogFollower::poll()
{
    const ino_t current = inodeOf(pathOf(0));
    if (current != m_inode && m_inode != 0) {
        for (int generation = 1; generation <= keptGenerations; ++generation) {
            if (inodeOf(pathOf(generation)) == m_inode) {
                readFrom(pathOf(generation), true);
                break;
            }
        }
        ++m_rotations;
        m_offset = 0;
        m_partial.clear();
    }
    m_inode = current;
    readFrom(pathOf(0), false);
}

void LogFollower::readFrom(const QString &path, bool toTheEnd)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_offset))
        return;
    QByteArray bytes = m_partial + file.readAll();
    m_offset += bytes.size() - m_partial.size();
    const qsizetype end = toTheEnd ? bytes.size() : bytes.lastIndexOf('\n') + 1;
    m_partial = bytes.mid(end);
    bytes.truncate(end);
    for (const QByteArray &line : bytes.split('\n')) {
        if (!line.isEmpty())
            take(line);
    }
}

void LogFollower::take(const QByteArray &bytes)
{
    const QString line = QString::fromUtf8(bytes);
    for (auto [text, count] : m_counts.asKeyValueRange()) {
        if (line.contains(text))
            ++count;
    }
    const QString rest = line.mid(timeStampLength);
    if (rest.startsWith("[WARN ]") || rest.startsWith("[ERROR]") || rest.startsWith("[FATAL]"))
        ++m_complaints[rest];
}

int LogFollower::count(const QString &text)
{
    if (!m_counts.contains(text))
        qFatal("The log is not followed for \"%s\"", qPrintable(text));
    poll();
    return m_counts.value(text);
}
