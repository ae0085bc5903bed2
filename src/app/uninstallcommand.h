#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// Takes remove-user-data and the data folder; gives the list of failures, empty when everything was removed.
using UninstallCleanup = std::function<QStringList(bool removeUserData, const QString &dataDir)>;

/// The "--uninstall-cleanup" action: the clean-up under the data folder's single-instance lock. An empty folder is the
/// default one, and an empty clean-up the real one. Gives 0 done, 1 failed, 2 another copy is still running.
int runUninstallCleanupCommand(bool removeUserData, const QString &dataDir, const UninstallCleanup &cleanup = {});

/// 0 and 2 as they are, anything else 1.
int clampCleanupExitCode(int code);
