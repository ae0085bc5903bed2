#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <sys/types.h>

/// Reads the program's log as it grows, across its rotations, and counts the lines that hold given texts.
///
/// A rotation renames the file away and starts a new one; the follower finishes the old one under its new name
/// first, so no line is missed as long as it is polled before five rotations have passed.
class LogFollower
{
public:
    /// Starts at the present end of the log in \a folder, counting the lines that hold any of the \a texts.
    LogFollower(const QString &folder, const QStringList &texts);

    /// Takes in what has been written since the last call.
    void poll();

    /// Lines since the start that contain \a text, one of those given at the start.
    int count(const QString &text);
    /// Warnings, errors and worse, without their time stamps, each with how often it came.
    const QHash<QString, int> &complaints() const { return m_complaints; }
    int rotations() const { return m_rotations; }

private:
    QString pathOf(int generation) const;
    void readFrom(const QString &path, bool toTheEnd);
    void take(const QByteArray &line);

    QString m_folder;
    ino_t m_inode = 0;
    qint64 m_offset = 0;
    QByteArray m_partial;
    int m_rotations = 0;
    QHash<QString, int> m_counts;
    QHash<QString, int> m_complaints;
};
