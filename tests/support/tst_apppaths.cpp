#include "support/apppaths.h"
#include "support/product.h"
#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/files.h"

#include <QDir>
#include <QTest>

using AppPaths::Migration;

namespace {

/// What a copy of the probe at this path says: image or not, manual or not, and the licences folder.
QStringList pathsSeenBy(const QString &program)
{
    if (!QFile::exists(program)) {
        QDir().mkpath(QFileInfo(program).path());
        QFile::copy(PROBE_PATH, program);
    }
    return ChildProcess(program, {"paths"}).output().split('\n').mid(0, 3);
}

} // namespace

class TestAppPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(Product::organization);
        QCoreApplication::setApplicationName(Product::displayName);
    }

    void dataFolderIsPrivate()
    {
        const TemporaryHome home;
        QVERIFY(AppPaths::ensureDataDirectory());
        QCOMPARE(fileMode(home.filePath(".local/share/zemto/Tolvane")), 0700);

        const TemporaryHome blockedHome;
        writeFile(blockedHome.filePath(".local/share/zemto"), "a file in the way");
        QVERIFY(!AppPaths::ensureDataDirectory());
    }

    void legacyFolderMovesOnce()
    {
        const TemporaryHome home;
        const QString vendorFolder = home.filePath(".local/share/zemto");
        const QString legacyFile = vendorFolder + "/zemto Tolvane/zemto/Tolvane/config.json";
        QCOMPARE(AppPaths::migrateDataDirectory(), Migration::NothingToDo);

        writeFile(legacyFile, "first");
        QCOMPARE(AppPaths::migrateDataDirectory(), Migration::Moved);
        QCOMPARE(entriesOf(vendorFolder), {"Tolvane"});

        writeFile(legacyFile, "second");
        QCOMPARE(AppPaths::migrateDataDirectory(), Migration::NothingToDo);
        QCOMPARE(readFile(vendorFolder + "/Tolvane/config.json"), "first");
        QCOMPARE(readFile(legacyFile), "second");
    }

    void failedMoveLosesNothing()
    {
        const TemporaryHome home;
        const Unprivileged user(home);
        const QString legacyFile = AppPaths::legacyDataDirectory() + "/config.json";
        writeFile(legacyFile, "settings");

        setFileMode(home.filePath(".local/share/zemto"), 0500);
        const Migration result = AppPaths::migrateDataDirectory();
        setFileMode(home.filePath(".local/share/zemto"), 0700);

        QCOMPARE(result, Migration::Failed);
        QCOMPARE(readFile(legacyFile), "settings");
    }

    void findsWhatLiesBesideTheProgram()
    {
        const TemporaryHome home;
        const QString program = home.filePath("usr/bin/program");
        QCOMPARE(pathsSeenBy(program), QStringList({"plain", "no manual", ""}));

        writeFile(home.filePath("usr/bin/docs/index.html"), "");
        writeFile(home.filePath("usr/share/zemto-tolvane/licenses/EULA.txt"), "");
        QCOMPARE(pathsSeenBy(program),
                 QStringList({"plain", "manual", home.filePath("usr/share/zemto-tolvane/licenses")}));

        // Started from inside some other package image, the program is still not running from one.
        ScopedEnvironment environment("APPIMAGE", "/opt/other.AppImage");
        environment.set("APPDIR", "/tmp/.mount_other");
        writeFile(home.filePath("usr/bin/licenses/EULA.txt"), "");
        QCOMPARE(pathsSeenBy(program), QStringList({"plain", "manual", home.filePath("usr/bin/licenses")}));
    }

    void packageImageShowsACopyOfItsLicences()
    {
        const TemporaryHome home;
        ScopedEnvironment environment("APPIMAGE", "/opt/Tolvane.AppImage");
        environment.set("APPDIR", home.filePath("mount/"));
        const QString program = home.filePath("mount/bin/program");
        const QString copy = AppPaths::dataDirectory() + "/licenses";
        writeFile(home.filePath("mount/bin/docs/index.html"), "");
        writeFile(home.filePath("mount/bin/licenses/SBOM.spdx.json"), "{}");
        writeFile(home.filePath("mount/bin/licenses/third-party/font.txt"), "terms");

        QCOMPARE(pathsSeenBy(program), QStringList({"image", "no manual", copy}));
        QCOMPARE(readFile(copy + "/third-party/font.txt"), "terms");
        QCOMPARE(readFile(copy + "/.bundled-version"), Product::version);
        QCOMPARE(fileMode(copy), 0700);

        writeFile(copy + "/stale.txt", "");
        pathsSeenBy(program);
        QVERIFY(QFile::exists(copy + "/stale.txt"));

        writeFile(copy + "/.bundled-version", "0.9");
        pathsSeenBy(program);
        QCOMPARE(entriesOf(copy), QStringList({".bundled-version", "SBOM.spdx.json", "third-party"}));
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
