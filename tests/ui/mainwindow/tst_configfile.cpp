#include "testing/environment.h"
#include "testing/files.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"
#include "ui/mainwindow/configfile.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTest>

namespace {

QJsonObject stored()
{
    return QJsonDocument::fromJson(readFile(ConfigFile::configPath())).object();
}

QStringList titlesOf(const QList<ConfigFile::Problem> &problems)
{
    QStringList titles;
    for (const ConfigFile::Problem &problem : problems)
        titles.append(problem.title);
    return titles;
}

} // namespace

class TestConfigFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartPlacesTheCardsAtThePanel()
    {
        const TemporaryHome home;
        // Deeper than the tray at the bottom.
        const quintptr panel = desktop().createTopPanel(48);
        const auto screenTop = [] { return QGuiApplication::primaryScreen()->availableGeometry().top(); };
        waitUntil("the screen keeps room for the panel", [&] { return screenTop() == 48; });

        ConfigFile config;
        QVERIFY(config.isFirstRun());
        QCOMPARE(titlesOf(config.problems()), QStringList());
        QCOMPARE(config.settings().toastPosition(), "top");
        QCOMPARE(stored()["toast_position"], "bottom");
        QCOMPARE(stored()["toast_seconds"], 5);

        QVERIFY(config.saveConfig());
        QCOMPARE(stored()["toast_position"], "top");
        QVERIFY(!ConfigFile().isFirstRun());

        desktop().destroyWindow(panel);
        waitUntil("the panel has gone", [&] { return screenTop() == 0; });
    }

    void leavesAFileAloneThatItCannotRead()
    {
        const TemporaryHome home;
        QVERIFY(QDir().mkpath(ConfigFile::configPath()));

        ConfigFile config;
        QVERIFY(!config.isFirstRun());
        QCOMPARE(titlesOf(config.problems()), QStringList("Settings could not be read"));
        QString error;
        QVERIFY(!config.saveConfig(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(ConfigFile::configPath()).isDir());
    }

    void saysWhenNothingIsKept()
    {
        const TemporaryHome home;
        const FullDisk fullDisk;
        const ConfigFile config;
        QVERIFY(config.isFirstRun());
        QCOMPARE(titlesOf(config.problems()), QStringList("Settings are not being saved"));
    }
};

DESKTOP_TEST_MAIN(TestConfigFile, QGuiApplication)

#include "tst_configfile.moc"
