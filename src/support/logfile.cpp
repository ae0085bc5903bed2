#include "support/logfile.h"

#include "support/apppaths.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype batchBytes = 8 * 1024;
constexpr qint64 batchMs = 1000;
constexpr qint64 rotateAtBytes = 1024 * 1024;
constexpr qint64 truncateAtBytes = 2 * rotateAtBytes;
constexpr int rotatedCopies = 5;

} // namespace

QString LogFile::pathIn(const QString &directory)
{
    return directory + "/tolvane.log"_L1;
}

bool LogFile::open(const QString &directory)
{
    m_directory = directory;
    m_nativePath = QFile::encodeName(pathIn(directory));
    m_pending.clear();
    m_rotationFailed = false;
    m_sinceLastWrite.start();
    return openFile();
}

void LogFile::close()
{
    flush();
    m_file.close();
}

void LogFile::append(const QString &line, Urgency urgency)
{
    if (!isOpen())
        return;
    m_pending += line.toUtf8();
    if (urgency == Urgency::Now || m_pending.size() >= batchBytes || m_sinceLastWrite.elapsed() >= batchMs)
        flush();
}

void LogFile::closeWithLine(const char *line)
{
    if (std::FILE *file = std::fopen(m_nativePath.constData(), "abe")) {
        std::fwrite(m_pending.constData(), 1, m_pending.size(), file);
        std::fputs(line, file);
        std::fclose(file);
    }
    m_pending.clear();
    m_file.close();
}

bool LogFile::openFile(QIODevice::OpenMode mode)
{
    m_file.setFileName(pathIn(m_directory));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Text | mode))
        return false;
    AppPaths::restrictToOwner(m_file.fileName());
    return true;
}

void LogFile::flush()
{
    if (m_pending.isEmpty() || !isOpen())
        return;
    const QByteArray lines = std::exchange(m_pending, {});
    makeRoom();
    if (!isOpen())
        return;
    m_file.write(lines);
    m_file.flush();
    m_sinceLastWrite.start();
}

void LogFile::makeRoom()
{
    if (!m_rotationFailed && m_file.size() >= rotateAtBytes) {
        m_file.close();
        m_rotationFailed = !rotate();
        if (!openFile())
            return;
    }
    if (m_rotationFailed && m_file.size() >= truncateAtBytes) {
        m_file.close();
        if (!openFile(QIODevice::Truncate))
            return;
        m_file.close();
        m_rotationFailed = false;
        openFile();
    }
}

bool LogFile::rotate() const
{
    const auto copy = [this](int number) { return u"%1/tolvane.%2.log"_s.arg(m_directory, QString::number(number)); };

    QFile::remove(copy(rotatedCopies));
    for (int number = rotatedCopies; number >= 2; --number) {
        if (QFile::exists(copy(number - 1)))
            QFile::rename(copy(number - 1), copy(number));
    }
    return QFile::rename(pathIn(m_directory), copy(1));
}
