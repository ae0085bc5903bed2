#include "support/userfile.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

using namespace Qt::StringLiterals;

JsonFile readJsonFile(const QString &path)
{
    using enum JsonFile::Status;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {file.exists() ? Unreadable : Missing, {}};

    const QByteArray bytes = file.read(maxJsonFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {Unreadable, {}};
    if (bytes.size() > maxJsonFileBytes)
        return {TooLarge, {}};

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return {NotAnObject, {}};
    return {Ok, document.object()};
}

WriteResult writeAtomically(const QString &path, const QByteArray &bytes)
{
    using enum WriteResult::Status;

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return {OpenFailed, file.errorString()};

    // commit() overlooks a failure of its own flush, and on a full disk would put a truncated file in place.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString errorText = file.errorString();
        file.cancelWriting();
        return {WriteFailed, errorText};
    }
    if (!file.commit())
        return {CommitFailed, file.errorString()};
    return {};
}

QString moveAsideWithBackups(const QString &path, int keep)
{
    const auto backup = [&path](int number) -> QString {
        return path + (number == 1 ? u".bak"_s : u".%1.bak"_s.arg(number));
    };
    const auto replace = [](const QString &source, const QString &target) {
        QFile::remove(target);
        return QFile::rename(source, target);
    };

    keep = std::max(keep, 1);
    QFile::remove(backup(keep));
    for (int number = keep; number >= 2; --number) {
        if (QFile::exists(backup(number - 1)))
            replace(backup(number - 1), backup(number));
    }
    return replace(path, backup(1)) ? backup(1) : QString();
}
