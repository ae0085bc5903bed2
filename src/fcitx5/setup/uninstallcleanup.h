#pragma once

#include "fcitx5/setup/environment.h"

#include <QString>
#include <QStringList>

/// What the uninstall clean-up could not remove.
struct UninstallCleanupResult
{
    bool autostartRemoved = false; ///< No autostart entry is left.
    int removedCount = 0;          ///< Data files and folders removed.
    QStringList failures;          ///< One text for each thing whose removal failed, in the order met.
};

/// Takes out of the user's account what the program put there: the Fcitx5 integration that the record of this data
/// folder names (an empty folder: the default one), the autostart entry and, when asked, the program's data files.
/// Leaves the lock file alone, which its caller holds.
UninstallCleanupResult runUninstallCleanup(bool removeUserData, const QString &dataDir);

/// True when nothing of the integration is left, or all of it was removed; otherwise appends one failure.
bool removeFcitx5Integration(const Fcitx5Integration::Environment &env, QStringList *failures = nullptr);

/// Deletes the settings, learned words, logs and their backups, and the program's own licences copy. Files of any
/// other name stay, and so does the folder while it holds them.
UninstallCleanupResult removeUserData(const QString &dataDir);

/// Removes the folder only when it is empty; reports nothing.
void removeFolderIfEmpty(const QString &folder);
