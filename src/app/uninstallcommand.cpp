#include "app/uninstallcommand.h"

#include "fcitx5/setup/uninstallcleanup.h"
#include "support/apppaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto lockWait = 3000ms;
constexpr int cleanupDone = 0;
constexpr int cleanupFailed = 1;
constexpr int anotherCopyRuns = 2;

} // namespace

int runUninstallCleanupCommand(bool removeUserData, const QString &dataDir, const UninstallCleanup &cleanup)
{
    const QString folder = dataDir.isEmpty() ? AppPaths::dataDirectory() : dataDir;
    const QString lockPath = QDir(folder).filePath(u"tolvane.lock"_s);

    // However old it is, only the death of its holder frees the lock.
    QLockFile lock(lockPath);
    lock.setStaleLockTime(0);
    if (QFileInfo(folder).isDir() && !lock.tryLock(int(std::chrono::milliseconds(lockWait).count()))) {
        if (lock.error() == QLockFile::LockFailedError) {
            qWarning("Uninstall cleanup refused: another copy is still running.");
            return anotherCopyRuns;
        }
        qWarning() << "Uninstall cleanup could not take its lock; QLockFile error" << int(lock.error());
        return cleanupFailed;
    }

    const QStringList failures =
        cleanup ? cleanup(removeUserData, folder) : runUninstallCleanup(removeUserData, folder).failures;

    lock.unlock();
    if (removeUserData) {
        QFile::remove(lockPath);
        removeFolderIfEmpty(folder);
    }
    return failures.isEmpty() ? cleanupDone : cleanupFailed;
}

int clampCleanupExitCode(int code)
{
    return code == cleanupDone || code == anotherCopyRuns ? code : cleanupFailed;
}
