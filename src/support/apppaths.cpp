#include "support/apppaths.h"

#include "support/product.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace AppPaths {
namespace {

constexpr auto dataSubfolder = "/zemto/Tolvane"_L1;

QString besideProgram(QLatin1StringView relativePath)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' + relativePath);
}

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QByteArray versionBytes()
{
    return {Product::version.data(), Product::version.size()};
}

bool isCurrentLicensesCopy(const QDir &copy)
{
    QFile marker(copy.filePath(bundledVersionMarkerName()));
    return marker.open(QIODevice::ReadOnly) && marker.readAll() == versionBytes() && copy.exists(u"SBOM.spdx.json"_s);
}

} // namespace

QString dataDirectory()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + dataSubfolder);
}

bool ensureDataDirectory()
{
    const QString directory = dataDirectory();
    if (!QDir().mkpath(directory))
        return false;
    restrictToOwner(directory);
    return true;
}

void restrictToOwner(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    permissions.setFlag(QFile::ExeOwner, info.isDir());
    if (!QFile::setPermissions(path, permissions))
        qDebug("Owner-only permissions are not supported for this path.");
}

QString legacyDataDirectory()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return location.isEmpty() ? QString() : QDir::cleanPath(location + dataSubfolder);
}

Migration migrateDataDirectory()
{
    const QString legacy = legacyDataDirectory();
    const QString current = dataDirectory();
    if (legacy.isEmpty() || legacy == current || !QFileInfo::exists(legacy) || QFileInfo::exists(current))
        return Migration::NothingToDo;
    if (!QDir().mkpath(parentOf(current)) || !QDir().rename(legacy, current))
        return Migration::Failed;

    QString emptied = parentOf(legacy);
    while (QDir().rmdir(emptied))
        emptied = parentOf(emptied);
    return Migration::Moved;
}

bool isRunningFromAppImage()
{
    const QString appDir = qEnvironmentVariable("APPDIR");
    return !appDir.isEmpty() && !qEnvironmentVariableIsEmpty("APPIMAGE")
           && QCoreApplication::applicationDirPath().startsWith(QDir::cleanPath(appDir));
}

QString executablePath()
{
    const QString image = qEnvironmentVariable("APPIMAGE");
    return image.isEmpty() ? QCoreApplication::applicationFilePath() : image;
}

QString bundledManualPath()
{
    return besideProgram("docs/index.html"_L1);
}

bool hasBundledManual()
{
    return QFileInfo::exists(bundledManualPath()) && !isRunningFromAppImage();
}

QString installedLicensesDirectory()
{
    for (const auto relativePath : {"licenses"_L1, "../share/zemto-tolvane/licenses"_L1}) {
        const QString candidate = besideProgram(relativePath);
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return {};
}

QString licensesCopyDirectory(const QString &dataDirectory)
{
    return QDir::cleanPath(dataDirectory + "/licenses"_L1);
}

QString bundledVersionMarkerName()
{
    return u".bundled-version"_s;
}

QString licensesDirectory()
{
    const QString installed = installedLicensesDirectory();
    if (installed.isEmpty() || !isRunningFromAppImage())
        return installed;

    QDir copy(licensesCopyDirectory(dataDirectory()));
    if (isCurrentLicensesCopy(copy))
        return copy.path();

    copy.removeRecursively();
    if (!copyDirectoryRecursively(installed, copy.path()))
        return installed;
    restrictToOwner(copy.path());

    // Without its marker the copy is merely made again next time.
    QFile marker(copy.filePath(bundledVersionMarkerName()));
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        marker.write(versionBytes());
    return copy.path();
}

bool copyDirectoryRecursively(const QString &source, const QString &target)
{
    const QDir sourceFolder(source);
    if (!sourceFolder.exists() || !QDir().mkpath(target))
        return false;

    const QFileInfoList entries = sourceFolder.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    return std::ranges::all_of(entries, [&target](const QFileInfo &entry) {
        const QString copy = target + u'/' + entry.fileName();
        if (entry.isDir())
            return copyDirectoryRecursively(entry.filePath(), copy);
        return (!QFile::exists(copy) || QFile::remove(copy)) && QFile::copy(entry.filePath(), copy);
    });
}

} // namespace AppPaths
