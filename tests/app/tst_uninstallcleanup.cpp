#include "fakesystem.h"
#include "fcitx5/setup/changerecord.h"
#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/detection.h"
#include "fcitx5/setup/setupsteps.h"
#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/files.h"
#include "testing/runningprogram.h"
#include "testing/testdesktop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QTest>

using namespace Qt::StringLiterals;

class TestUninstallCleanup : public QObject
{
    Q_OBJECT

    std::optional<TemporaryHome> m_home;
    std::optional<FakeSystem> m_system;

    QString home(const QString &relativePath) const { return m_home->filePath(relativePath); }
    QString data(const QString &name) const { return RunningProgram::dataFile(name); }

    /// The addon in place, as the set-up dialog leaves it, and the program starting at login.
    void setUpAsAUserWould(bool x11Session = true)
    {
        writeFile(home(u".xprofile"_s), "export EDITOR=vi\n");
        writeFile(home(u".config/autostart/zemto-tolvane.desktop"_s), "[Desktop Entry]\nExec=tolvane --autostart\n");
        writeFile(data(u"config.json"_s), "{}");
        const Fcitx5Integration::Environment env = m_system->environment(u"KDE"_s, x11Session);
        QString error;
        QVERIFY2(Fcitx5Integration::installAddon(env, Fcitx5Integration::detect(env, false), &error),
                 qPrintable(error));
    }

    static ChildProcess runCleanup(const QStringList &options = {})
    {
        return ChildProcess(RunningProgram::path(), QStringList{u"--uninstall-cleanup"_s} + options);
    }

private Q_SLOTS:
    void init()
    {
        m_home.emplace();
        m_system.emplace();
    }
    void cleanup()
    {
        m_system.reset();
        m_home.reset();
    }

    void removesTheIntegrationAndTheAutostartEntry()
    {
        setUpAsAUserWould();
        ChildProcess program = runCleanup();
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.errorOutput().contains("Uninstall cleanup: the Fcitx5 integration is removed."_L1));
        QCOMPARE(readFile(home(u".xprofile"_s)), "export EDITOR=vi\n");
        QVERIFY(!QFile::exists(home(u".xsessionrc"_s)));
        QVERIFY(!QFile::exists(home(u".local/lib"_s)));
        QVERIFY(!QFile::exists(home(u".config/autostart/zemto-tolvane.desktop"_s)));
        QCOMPARE(entriesOf(data({})), (QStringList{u"config.json"_s}));
        QVERIFY(m_system->calls().contains(u"systemctl --user daemon-reload"_s));
    }

    void removesTheProgramsDataButNotTheUsers()
    {
        setUpAsAUserWould();
        for (const auto name : {"learned_words.json", "crash.dmp", "tolvane.log", "tolvane.1.log", "config.json.2.bak",
                                "learned_words.json.bak", "x.corrupt.bak", "licenses/.bundled-version"})
            writeFile(data(QString::fromLatin1(name)), "the program's");
        writeFile(data(u"mine.txt"_s), "the user's");
        writeFile(data(u"Config.json.bak"_s), "the user's");
        writeFile(home(u".local/share/zemto/notes.txt"_s), "the user's");

        QCOMPARE(runCleanup({u"--remove-user-data"_s}).exitCode(), 0);
        QCOMPARE(entriesOf(data({})), (QStringList{u"Config.json.bak"_s, u"mine.txt"_s}));
        QCOMPARE(readFile(home(u".local/share/zemto/notes.txt"_s)), "the user's");
        QCOMPARE(readFile(home(u".xprofile"_s)), "export EDITOR=vi\n");

        QFile::remove(data(u"mine.txt"_s));
        QFile::remove(data(u"Config.json.bak"_s));
        QCOMPARE(runCleanup({u"--remove-user-data"_s}).exitCode(), 0);
        QVERIFY(!QFile::exists(data({})));
    }

    void leavesWhatIsOutsideTheHomeAndFails()
    {
        setUpAsAUserWould();
        const QTemporaryDir outside;
        const QString file = outside.filePath(u"file"_s);
        const QString folder = outside.filePath(u"empty"_s);
        writeFile(file, "# >>> zemto Tolvane: Fcitx5 loads its bridge addon from here\n# <<< zemto Tolvane\n");
        QDir().mkpath(folder);
        const QJsonObject record = {
            {u"files"_s, QJsonArray{file, home(u"../"_s) + QDir(outside.path()).dirName() + "/file"_L1}},
            {u"dirs"_s, QJsonArray{folder}},
            {u"blocks"_s, QJsonArray{file}},
            {u"previous"_s, QJsonObject{{file, u"b3V0c2lkZQo="_s}}},
        };
        writeFile(data(u"fcitx5-integration.json"_s), QJsonDocument(record).toJson());
        const Snapshot before = snapshotOf(outside.path());

        ChildProcess program = runCleanup({u"--remove-user-data"_s});
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.errorOutput().contains(
            "could not be fully removed: \"the record of installed files names a path outside your home folder"_L1));
        QCOMPARE(snapshotOf(outside.path()), before);
        QVERIFY(!QFile::exists(home(u".local/lib/zemto-tolvane"_s)));
        QCOMPARE(readFile(home(u".xprofile"_s)), "export EDITOR=vi\n");
        QVERIFY(QFile::exists(data(u"fcitx5-integration.json"_s)));
    }

    void namesTheLayoutsThatKdeCannotGetBack()
    {
        setUpAsAUserWould();
        const QJsonObject record = {
            {u"kdeLayouts"_s,
             QJsonObject{{u"LayoutList"_s, u"us,ru"_s}, {u"VariantList"_s, u","_s}, {u"DisplayNames"_s, u","_s}}},
        };
        writeFile(data(u"fcitx5-integration.json"_s), QJsonDocument(record).toJson());
        // As Fcitx5 left it, but locked since.
        const QByteArray kxkbrc = "[Layout][$i]\nDisplayNames=\nLayoutList=us\nUse=true\nVariantList=\n";
        writeFile(home(u".config/kxkbrc"_s), kxkbrc);

        ChildProcess program = runCleanup();
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(program.errorOutput().contains("KDE's keyboard layouts us, ru could not be put back"_L1),
                 qPrintable(program.errorOutput()));
        QCOMPARE(readFile(home(u".config/kxkbrc"_s)), kxkbrc);
        QVERIFY(readFile(data(u"fcitx5-integration.json"_s)).contains("us,ru"));
    }

    /// On Wayland nothing is heard without the integration, so taking it out in the set-up window ends the program,
    /// which then no longer starts at sign-in either.
    /// What KDE had, noted when the program first looked at a KDE Wayland session, is no set-up: there is nothing to
    /// remove or to report, and it goes with the program's data.
    void aNoteOfKdeSettingsIsNoSetUp()
    {
        writeFile(home(u".config/kxkbrc"_s), "[Layout]\nLayoutList=us,ru\nUse=true\n");
        QVERIFY(Fcitx5Integration::noteKdeSettings(m_system->environment(u"KDE"_s, false)));
        QVERIFY(QFile::exists(data(u"fcitx5-integration.json"_s)));

        ChildProcess program = runCleanup();
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(!program.errorOutput().contains("Fcitx5 integration"_L1), qPrintable(program.errorOutput()));
        QCOMPARE(m_system->calls(), QStringList());
        QVERIFY(QFile::exists(data(u"fcitx5-integration.json"_s)));

        ChildProcess withData = runCleanup({u"--remove-user-data"_s});
        QCOMPARE(withData.exitCode(), 0);
        QVERIFY(!QFile::exists(data({})));
    }

    /// With the set-up window closed, the user chooses Fcitx 5 on the Virtual Keyboard page, and Fcitx5, started by
    /// KWin, leaves KDE one layout; then None again. The program sees it, so that the clean-up gives KDE's layouts
    /// back.
    void seesFcitx5ChosenAndNoneAgainWithTheWindowClosed()
    {
        const TestDesktop screen;
        const ScopedEnvironment session("XDG_SESSION_TYPE", u"wayland"_s);
        const ScopedEnvironment desktopName("XDG_CURRENT_DESKTOP", u"KDE"_s);
        const QString kxkbrc = home(u".config/kxkbrc"_s);
        const QString kwinrc = home(u".config/kwinrc"_s);
        writeFile(kxkbrc, "[Layout]\nDisplayNames=,\nLayoutList=us,ru\nUse=true\nVariantList=,\n");
        setUpAsAUserWould(false);
        RunningProgram::writeSettings();
        {
            RunningProgram program;
            QVERIFY(program.shows(u"Set up Tolvane for Wayland"_s));
            program.click(u"Close"_s);
            VERIFY_EVENTUALLY(!program.screenText().contains(u"Set up Tolvane for Wayland"_s));
            writeFile(kwinrc, "[Wayland]\nInputMethod[$e]=/usr/share/applications/org.fcitx.Fcitx5.desktop\n");
            writeFile(kxkbrc, "[Layout]\nDisplayNames=\nLayoutList=us\nUse=true\nVariantList=\n");
            VERIFY_EVENTUALLY(Fcitx5Integration::readChangeRecord(data(u"fcitx5-integration.json"_s)).kwinNamedFcitx5);
            writeFile(kwinrc, {});
            QCOMPARE(program.terminate(), 0);
        }

        ChildProcess program = runCleanup();
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(readFile(kxkbrc), "[Layout]\nDisplayNames=,\nLayoutList=us,ru\nUse=true\nVariantList=,\n");
    }

    /// A fresh account has no configuration folder until a program first saves its settings. With the set-up window
    /// closed, KDE makes the folder and writes its layouts there, and the program notes them.
    void notesKdeSettingsInAConfigurationFolderMadeAfterStart()
    {
        const TestDesktop screen;
        const ScopedEnvironment session("XDG_SESSION_TYPE", u"wayland"_s);
        const ScopedEnvironment desktopName("XDG_CURRENT_DESKTOP", u"KDE"_s);
        RunningProgram::writeSettings();
        RunningProgram program;
        QVERIFY(program.shows(u"Set up Tolvane for Wayland"_s));
        program.click(u"Close"_s);
        VERIFY_EVENTUALLY(!program.screenText().contains(u"Set up Tolvane for Wayland"_s));
        QVERIFY(!QFileInfo::exists(home(u".config"_s)));

        writeFile(home(u".config/kxkbrc"_s), "[Layout]\nDisplayNames=,\nLayoutList=us,ru\nUse=true\nVariantList=,\n");
        COMPARE_EVENTUALLY(
            Fcitx5Integration::readChangeRecord(data(u"fcitx5-integration.json"_s)).kdeLayouts.value(u"LayoutList"_s),
            QJsonValue(u"us,ru"_s));
    }

    void theSetUpWindowRemovesItAndClosesOnWayland_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("kwinStartedNone");
        QTest::addColumn<bool>("noneChosenAgain");
        QTest::addColumn<QString>("instructions"); // empty for none
        QTest::newRow("KWin chose Fcitx5 before")
            << u"KDE"_s << false << false << u"under Keyboard > Virtual Keyboard. Choose None there"_s;
        QTest::newRow("KWin started no input method before")
            << u"KDE"_s << true << false
            << u"KWin no longer starts Fcitx5: the Virtual Keyboard in System Settings is back to None"_s;
        QTest::newRow("None chosen again before the removal") << u"KDE"_s << true << true << QString();
        // KDE's files in a home that also knows GNOME: GNOME has no Virtual Keyboard page to speak of.
        QTest::newRow("on GNOME, KWin's files naming Fcitx5") << u"GNOME"_s << false << false << QString();
    }

    void theSetUpWindowRemovesItAndClosesOnWayland()
    {
        QFETCH(QString, desktop);
        QFETCH(bool, kwinStartedNone);
        QFETCH(bool, noneChosenAgain);
        QFETCH(QString, instructions);
        const TestDesktop screen;
        const ScopedEnvironment session("XDG_SESSION_TYPE", u"wayland"_s);
        const ScopedEnvironment desktopName("XDG_CURRENT_DESKTOP", desktop);
        const Fcitx5Integration::Environment env = m_system->environment(desktop, false);
        // As the set-up window's first step notes it, and the Virtual Keyboard page then changes it.
        if (kwinStartedNone)
            QVERIFY(Fcitx5Integration::noteKdeSettings(env));
        writeFile(home(u".config/kwinrc"_s),
                  noneChosenAgain ? QByteArray()
                                  : "[Wayland]\nInputMethod[$e]=/usr/share/applications/org.fcitx.Fcitx5.desktop\n");
        setUpAsAUserWould(false);
        RunningProgram::writeSettings();

        RunningProgram program;
        QVERIFY(program.shows(u"Set up Tolvane for Wayland"_s));
        program.click(u"Remove…"_s);
        QVERIFY(program.shows(u"Without it Tolvane cannot hear the keyboard on Wayland, so it also stops starting"_s));
        program.click(u"Remove"_s);
        QVERIFY(program.shows(u"Log out and back in to finish. Tolvane closes now."_s));
        if (instructions.isEmpty()) {
            const QString shown = program.screenText();
            QVERIFY(!shown.contains(u"Choose None there"_s) && !shown.contains(u"KWin no longer starts Fcitx5"_s));
        } else {
            QVERIFY(program.screenText().contains(instructions));
        }
        // For a moment after its work the program takes no click, lest one meant for the busy window land on the box;
        // the set-up window is greyed out until then.
        QVERIFY(program.enables(u"Check again"_s));
        program.click(u"OK"_s);
        QCOMPARE(program.process().exitCode(), 0);

        QVERIFY(!Fcitx5Integration::hasTraces(env));
        QCOMPARE(Fcitx5Integration::kwinStartsFcitx5(env), !kwinStartedNone);
        QVERIFY(!QFile::exists(home(u".config/environment.d/90-zemto-tolvane-fcitx5.conf"_s)));
        QVERIFY(!QFile::exists(home(u".config/autostart/zemto-tolvane.desktop"_s)));
        QVERIFY(m_system->calls().contains(u"systemctl --user daemon-reload"_s));
        QVERIFY(
            program.log().contains(u"Fcitx5 setup: the integration is removed; it takes effect at the next login."_s));
    }

    void refusesWhileAnotherCopyRuns()
    {
        setUpAsAUserWould();
        QLockFile lock(data(u"tolvane.lock"_s));
        QVERIFY(lock.tryLock());
        const Snapshot before = snapshotOf(m_home->path());
        ChildProcess program = runCleanup({u"--remove-user-data"_s});
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(program.errorOutput().contains("Uninstall cleanup refused: another copy is still running."_L1));
        QCOMPARE(snapshotOf(m_home->path()), before);
    }

    void failsWhenItCannotTakeTheLock()
    {
        setUpAsAUserWould();
        const Unprivileged user(*m_home);
        setFileMode(data({}), 0555);
        const Snapshot before = snapshotOf(m_home->path());
        ChildProcess program = runCleanup();
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(program.errorOutput().contains("Uninstall cleanup could not take its lock; QLockFile error 2"_L1),
                 qPrintable(program.errorOutput()));
        QCOMPARE(snapshotOf(m_home->path()), before);
    }
};

QTEST_GUILESS_MAIN(TestUninstallCleanup)
#include "tst_uninstallcleanup.moc"
