#include "fcitx5/setup/uninstallcleanup.h"

#include "fcitx5/setup/changerecord.h"
#include "fcitx5/setup/removal.h"
#include "fcitx5/setup/setupsteps.h"
#include "support/apppaths.h"
#include "support/autostart.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView fixedDataFiles[] = {
    "config.json"_L1,
    "learned_words.json"_L1,
    "crash.dmp"_L1,
    "tolvane.log"_L1,
};

/// Rotated logs, and the backups of the settings, the dictionary and the record of the Fcitx5 set-up.
QStringList dataFilePatterns()
{
    return {u"tolvane.*.log"_s, u"config.json*.bak"_s, u"learned_words.json*.bak"_s, u"*.corrupt.bak"_s,
            Fcitx5Integration::changeRecordFileName + "*.bak"_L1};
}

void removeDataFile(const QString &path, UninstallCleanupResult &result)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (QFile::remove(path))
        ++result.removedCount;
    else
        result.failures.append(path);
}

} // namespace

UninstallCleanupResult runUninstallCleanup(bool removeUserData, const QString &dataDir)
{
    const QString dir = dataDir.isEmpty() ? AppPaths::dataDirectory() : dataDir;
    UninstallCleanupResult result;

    Fcitx5Integration::Environment env = Fcitx5Integration::Environment::current();
    env.recordPath = QDir(dir).filePath(Fcitx5Integration::changeRecordFileName);
    removeFcitx5Integration(env, &result.failures);

    if (removeUserData) {
        const UninstallCleanupResult data = ::removeUserData(dir);
        result.removedCount = data.removedCount;
        result.failures.append(data.failures);
    }

    if (Autostart::isEnabled()) {
        result.autostartRemoved = Autostart::setEnabled(false);
        if (!result.autostartRemoved)
            result.failures.append(u"autostart registry entry"_s);
    } else {
        result.autostartRemoved = true;
    }
    return result;
}

bool removeFcitx5Integration(const Fcitx5Integration::Environment &env, QStringList *failures)
{
    if (!Fcitx5Integration::hasTraces(env))
        return true;
    QString error;
    const bool removed = Fcitx5Integration::removeIntegration(env, &error);
    if (env.run)
        env.run(u"systemctl"_s, {u"--user"_s, u"daemon-reload"_s});
    if (removed) {
        qInfo("Uninstall cleanup: the Fcitx5 integration is removed.");
        return true;
    }
    qWarning() << "Uninstall cleanup: the Fcitx5 integration could not be fully removed:" << error;
    if (failures != nullptr)
        failures->append(u"Fcitx5 integration: "_s + error);
    return false;
}

UninstallCleanupResult removeUserData(const QString &dataDir)
{
    UninstallCleanupResult result;
    const QDir dir(dataDir);
    for (const QLatin1StringView name : fixedDataFiles)
        removeDataFile(dir.filePath(name), result);
    const QStringList matching = dir.entryList(
        dataFilePatterns(), QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive, QDir::Unsorted);
    for (const QString &name : matching)
        removeDataFile(dir.filePath(name), result);
    // A record that holds nothing but the note of KDE's settings is no set-up to remove, and is the program's data.
    if (const QString record = dir.filePath(Fcitx5Integration::changeRecordFileName);
        QFileInfo::exists(record) && !Fcitx5Integration::isDamagedChangeRecord(record)
        && !Fcitx5Integration::readChangeRecord(record).holdsChanges())
        removeDataFile(record, result);

    const QString licenses = AppPaths::licensesCopyDirectory(dataDir);
    if (QFileInfo::exists(licenses + u'/' + AppPaths::bundledVersionMarkerName())) {
        if (QDir(licenses).removeRecursively())
            ++result.removedCount;
        else
            result.failures.append(licenses);
    }
    removeFolderIfEmpty(dataDir);
    return result;
}

void removeFolderIfEmpty(const QString &folder)
{
    const QFileInfo info(QDir::cleanPath(folder));
    QDir(info.absolutePath()).rmdir(info.fileName());
}
