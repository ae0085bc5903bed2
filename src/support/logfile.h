#pragma once

#include <QElapsedTimer>
#include <QFile>

/// The file behind the session log: buffered, owner-only, and rotated so that it cannot fill the disk.
///
/// Failures are not reported; lines that cannot be written are dropped. Not thread-safe.
class LogFile
{
public:
    enum class Urgency { Now, Batched };

    static QString pathIn(const QString &directory);

    bool open(const QString &directory);
    bool isOpen() const { return m_file.isOpen(); }
    void close();

    void append(const QString &line, Urgency urgency);

    /// Appends what is pending and then the line through the C library alone, which still works inside exit() and
    /// when the file could not be reopened. Closes the file.
    void closeWithLine(const char *line);

private:
    bool openFile(QIODevice::OpenMode mode = QIODevice::Append);
    void flush();
    void makeRoom();
    bool rotate() const;

    QString m_directory;
    QByteArray m_nativePath;
    QFile m_file;
    QByteArray m_pending;
    QElapsedTimer m_sinceLastWrite;
    bool m_rotationFailed = false;
};
