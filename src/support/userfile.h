#pragma once

#include <QJsonObject>
#include <QString>

// Reading, replacing and setting aside the files that hold the user's data, without ever losing one.

/// The largest JSON file that is read.
inline constexpr qsizetype maxJsonFileBytes = 1024 * 1024;

/// How many unusable versions of a file are kept.
inline constexpr int backupsKept = 5;

struct JsonFile
{
    enum class Status { Ok, Missing, Unreadable, TooLarge, NotAnObject };

    Status status = Status::Missing;
    QJsonObject object; ///< Empty unless the status is Ok.
};

/// Reads a file that should hold one JSON object. Changes nothing on disk.
JsonFile readJsonFile(const QString &path);

struct WriteResult
{
    enum class Status { Written, OpenFailed, WriteFailed, CommitFailed };

    Status status = Status::Written;
    QString errorText;
};

/// Replaces the file in one step: whatever happens, it holds either all of its old bytes or all of the new ones.
[[nodiscard]] WriteResult writeAtomically(const QString &path, const QByteArray &bytes);

/// Renames the file to "<path>.bak", after moving earlier backups on to "<path>.2.bak" ... "<path>.<keep>.bak".
/// Returns the new path, or an empty text if the file could not be moved.
QString moveAsideWithBackups(const QString &path, int keep);
