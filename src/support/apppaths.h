#pragma once

#include <QString>

/// Where the program and the user's data are. Every call looks at the environment and the disk afresh.
namespace AppPaths {

enum class Migration { NothingToDo, Moved, Failed };

/// The folder of the settings, the learned words and the log. Asking does not create it.
QString dataDirectory();
/// Creates the data folder, for its owner only.
bool ensureDataDirectory();
/// Makes one file or folder owner-only, where the file system can.
void restrictToOwner(const QString &path);

/// Where earlier versions kept their data.
QString legacyDataDirectory();
/// Moves the legacy folder into place, unless there is a data folder already. Deletes no data.
Migration migrateDataDirectory();

bool isRunningFromAppImage();
/// What to run in order to start this copy again: the package image, or else the executable.
QString executablePath();

QString bundledManualPath();
/// Whether a browser can open the manual as a file, which it cannot inside the package image.
bool hasBundledManual();

/// The licences shipped with this copy; empty if there are none.
QString installedLicensesDirectory();
QString licensesCopyDirectory(const QString &dataDirectory);
/// The file that marks a licences folder as the program's own copy, and holds the version that made it.
QString bundledVersionMarkerName();
/// The licences as other programs can open them: under the package image a copy, brought up to date by this call.
QString licensesDirectory();

/// Copies all but hidden entries, replacing files of the same name.
bool copyDirectoryRecursively(const QString &source, const QString &target);

} // namespace AppPaths
