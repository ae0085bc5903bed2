#include "app/activationchannel.h"
#include "app/displaycheck.h"
#include "testing/environment.h"
#include "testing/files.h"
#include "testing/keyboard.h"
#include "testing/runningprogram.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using ActivationProtocol::Action;
using Wait = RunningProgram::Wait;

namespace {

constexpr auto settingsWindow = "Settings sections";

/// The tests are built as the program is.
#ifdef QT_DEBUG
constexpr bool builtForDebugging = true;
#else
constexpr bool builtForDebugging = false;
#endif

int exitCodeOf(const QStringList &arguments, const QString &program = RunningProgram::path())
{
    return ChildProcess(program, arguments).exitCode();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_home.emplace(); }
    void cleanup() { m_home.reset(); }

    void printsAndExits_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::newRow("help beats all") << "--nonsense --paths -h" << 0 << "\n  --paths                Print where";
        QTest::newRow("version") << "--nonsense --version" << 0 << "zemto Tolvane v1.0.2\n";
        QTest::newRow("paths") << "--paths --settings" << 0 << "/.local/share/zemto/Tolvane/config.json\n";
        QTest::newRow("self-test") << "--runtime-self-test" << 0 << "Runtime self-test: PASS\n";
        QTest::newRow("licences beside") << "--runtime-self-test" << 0 << "\n  licenses:       found\n";
        QTest::newRow("unknown") << "--paths --HELP" << 64 << "Unknown option: --HELP\n\nzemto Tolvane v";
        QTest::newRow("data alone") << "--remove-user-data" << 64 << "Unknown option: --remove-user-data\n";
    }

    void printsAndExits()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, output);
        ChildProcess program(RunningProgram::path(), arguments.split(' '));
        QTEST(program.exitCode(), "exitCode");
        const QString printed = program.output();
        QVERIFY2(printed.contains(output), qPrintable(printed));
        QVERIFY(!QFile::exists(RunningProgram::dataFile({})));
    }

    void refusesWithoutADisplay_data()
    {
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("platform");
        QTest::newRow("nothing") << ""
                                 << "";
        QTest::newRow("Wayland without Xwayland") << "wayland-0"
                                                  << "";
        QTest::newRow("X11 among others") << ""
                                          << "wayland;xcb";
    }

    void refusesWithoutADisplay()
    {
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, platform);
        ScopedEnvironment environment;
        if (!waylandDisplay.isEmpty())
            environment.set("WAYLAND_DISPLAY", waylandDisplay);
        if (!platform.isEmpty())
            environment.set("QT_QPA_PLATFORM", platform);

        ChildProcess program(RunningProgram::path());
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.errorOutput().contains("DISPLAY is not set"));
        QCOMPARE(program.output(), "");
        QVERIFY(!QFile::exists(RunningProgram::dataFile({})));

        // A platform of its own needs no X server.
        QCOMPARE(checkDisplay({}, {}, "offscreen"), DisplayStatus::Usable);
    }

    void refusesToStartWithout_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("message");
        QTest::newRow("data folder") << ".local/share/zemto"
                                     << "could not create its application data folder";
        QTest::newRow("activation channel") << "run/zemto-tolvane-single-instance/"
                                            << "Could not start the single-instance activation channel";
    }

    void refusesToStartWithout()
    {
        QFETCH(QString, obstacle);
        const TestDesktop screen;
        if (obstacle.endsWith('/'))
            QVERIFY(QDir().mkpath(m_home->filePath(obstacle)));
        else
            writeFile(m_home->filePath(obstacle), "in the way");

        RunningProgram program({}, Wait::No);
        QFETCH(QString, message);
        QVERIFY(program.shows("Startup error") && program.shows(message));
        program.click("OK");
        QCOMPARE(program.process().exitCode(), 255);
    }

    void saysWhenTheKeyboardCannotBeHeard()
    {
        const TestDesktop screen;
        // A Wayland session hears keys only through Fcitx5, and here the bridge has nowhere to listen.
        const ScopedEnvironment environment("XDG_SESSION_TYPE", "wayland");
        writeFile(m_home->filePath("run/zemto-tolvane"), "in the way");
        RunningProgram::writeSettings();

        RunningProgram program({}, Wait::No);
        QVERIFY(program.shows("Keyboard monitoring inactive"));
        QVERIFY(program.log().contains("Fcitx5 bridge: the socket directory is not a directory of this user"));
        QVERIFY(!program.log().contains("listener started"));
        QCOMPARE(program.terminate(), 0);
        QVERIFY(program.log().endsWith("session ended =====\n"));
    }

    void firstStartAsksForConsentAndWelcomes()
    {
        const TestDesktop screen;
        const QString copy = copyOfProgram();
        writeFile(m_home->filePath("copy/licenses/EULA.txt"), "EULA version 3\n\nThe terms.\n");
        {
            RunningProgram interrupted({}, Wait::No, copy);
            QVERIFY(interrupted.shows("I agree"));
            QCOMPARE(interrupted.terminate(), 0);
            QVERIFY(!interrupted.log().contains("not accepted") && interrupted.log().contains("session ended"));
        }
        {
            RunningProgram declined({}, Wait::No, copy);
            desktop().requestClose(desktop().waitForWindowOf(declined.process().id()));
            QCOMPARE(declined.process().exitCode(), 0);
            QVERIFY(declined.log().contains("License agreement 3 not accepted"));
            QVERIFY(!declined.log().contains("listener started"));
        }

        RunningProgram accepted({}, Wait::No, copy);
        accepted.click("I have read and agree");
        accepted.click("I agree");
        QVERIFY(accepted.shows("Welcome to zemto Tolvane"));
        QVERIFY(accepted.shows(settingsWindow));
        QCOMPARE(RunningProgram::readSettings()["eula_accepted_version"], "3");
        QVERIFY(readFile(m_home->filePath(".config/autostart/zemto-tolvane.desktop")).contains(copy.toUtf8()));
    }

    void asksForTheAgreementThatItShips()
    {
        const TestDesktop screen;
        RunningProgram program({}, Wait::No);
        QVERIFY(program.shows("EULA version " + RunningProgram::agreementVersion()));
        QVERIFY(program.shows("It comes as it is, without warranty of any kind."));
        QVERIFY(program.shows("How Tolvane handles your data"));
        program.agree();
        program.waitUntilStarted();
        QVERIFY(program.shows("Welcome to zemto Tolvane"));
        QVERIFY(!RunningProgram::agreementVersion().isEmpty());
        QCOMPARE(RunningProgram::readSettings()["eula_accepted_version"], RunningProgram::agreementVersion());
    }

    void secondStartReachesTheFirst_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("fromElsewhere");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringList() << false << "Its settings are in the tray";
        QTest::newRow("settings") << QStringList("--settings") << false << settingsWindow;
        QTest::newRow("manual") << QStringList("--open-manual") << false << "Manual not available";
        QTest::newRow("another copy") << QStringList() << true << "from another folder";
    }

    void secondStartReachesTheFirst()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, fromElsewhere);
        QFETCH(QString, shown);
        const TestDesktop screen;
        // A copy has no manual beside it.
        const QString copy = copyOfProgram();
        RunningProgram::writeSettings();
        RunningProgram first({}, Wait::UntilStarted, copy);
        QCOMPARE(exitCodeOf(arguments, fromElsewhere ? RunningProgram::path() : copy), 0);
        QVERIFY(first.shows(shown));
    }

    void startAtSignInStaysQuiet()
    {
        const TestDesktop screen;
        {
            RunningProgram first;
            QCOMPARE(exitCodeOf({"--autostart"}), 0);
            VERIFY_EVENTUALLY(first.log().contains("asked only that Tolvane be running"));
            QVERIFY(!first.log().contains("Toast["));
        }

        QLockFile deafCopy(RunningProgram::dataFile("tolvane.lock"));
        QVERIFY(deafCopy.tryLock());
        QCOMPARE(exitCodeOf({"--autostart"}), 1);
        RunningProgram byHand({}, Wait::No);
        QVERIFY(byHand.shows("Tolvane is not responding"));
        byHand.click("OK");
        QCOMPARE(byHand.process().exitCode(), 1);
    }

    void activationMessages_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("otherCopy");
        QTest::addColumn<Action>("action");
        const auto padded = [](qsizetype size) { return "activate\n" + QByteArray("/tmp\nnone").leftJustified(size); };
        QTest::newRow("blanks") << QByteArray("activate\n /tmp \n manual\n") << true << Action::OpenManual;
        QTest::newRow("no action") << QByteArray("activate\n/usr") << false << Action::ShowSettings;
        QTest::newRow("no such sender") << QByteArray("activate\n/nowhere\nrunning") << false << Action::Running;
        QTest::newRow("wrong greeting") << QByteArray("Activate\n/tmp\nmanual") << false << Action::ShowSettings;
        QTest::newRow("nothing") << QByteArray() << false << Action::ShowSettings;
        QTest::newRow("longest") << padded(65'536) << true << Action::None;
        QTest::newRow("too long") << padded(65'537) << false << Action::ShowSettings;
    }

    void activationMessages()
    {
        QFETCH(QByteArray, message);
        const QString name = m_home->filePath("socket");
        ActivationChannel channel(name, "/usr");
        QSignalSpy requests(&channel, &ActivationChannel::requested);
        QVERIFY(channel.listen());
        QCOMPARE(fileMode(name) & 0077, 0);

        QVERIFY(ActivationChannel::send(name, message));
        COMPARE_EVENTUALLY(requests.size(), 1);
        QTEST(requests[0][0].toBool(), "otherCopy");
        QTEST(requests[0][1].value<Action>(), "action");
    }

    void takesADoubleStartForOne()
    {
        const QString name = m_home->filePath("socket");
        ActivationChannel channel(name, "/usr");
        QSignalSpy requests(&channel, &ActivationChannel::requested);
        QVERIFY(channel.listen());
        const auto send = [&](Action action) {
            QVERIFY(ActivationChannel::send(name, ActivationProtocol::encodeRequest("/usr", action)));
        };

        QElapsedTimer clock;
        clock.start();
        QTest::ignoreMessage(QtInfoMsg, "Activation request coalesced with the previous one.");
        send(Action::Running);
        send(Action::OpenManual);
        COMPARE_EVENTUALLY(requests.size(), 1);
        waitUntil("the second request is well past", [&] { return clock.elapsed() > 1000; });
        send(Action::None);
        COMPARE_EVENTUALLY(requests.size(), 2);
        QCOMPARE(requests[0][1].value<Action>(), Action::Running);
        QCOMPARE(requests[1][1].value<Action>(), Action::None);
    }

    void opensTheManual()
    {
        const TestDesktop screen;
        const QString copy = copyOfProgram();
        const QString opened = m_home->filePath("opened");
        writeFile(m_home->filePath("copy/docs/index.html"), "The manual");
        writeScript(m_home->filePath("bin/xdg-open"), "echo \"$1\" >" + opened.toUtf8());
        ScopedEnvironment environment("PATH", m_home->filePath("bin:") + qEnvironmentVariable("PATH"));
        RunningProgram::writeSettings();

        QCOMPARE(exitCodeOf({"--open-manual"}, copy), 0);
        VERIFY_EVENTUALLY(readFile(opened).endsWith("/copy/docs/index.html\n"));

        environment.set("APPIMAGE", copy);
        environment.set("APPDIR", m_home->filePath("copy"));
        const RunningProgram fromImage({"--open-manual"}, Wait::UntilStarted, copy);
        VERIFY_EVENTUALLY(readFile(opened).startsWith("http://127.0.0.1:"));
    }

    void endsProperlyOrSaysSoNextTime()
    {
        const TestDesktop screen;
        QVERIFY(QDir().mkpath(m_home->filePath("tmp")));
        const ScopedEnvironment temporaryFolder("TMPDIR", m_home->filePath("tmp"));
        RunningProgram::writeSettings();
        {
            RunningProgram program({"--settings"});
            QCOMPARE(program.process().readLine(), "Opening Settings…");
            QVERIFY(program.shows(settingsWindow));
            QVERIFY(QFile::remove(RunningProgram::dataFile("config.json")));
            QCOMPARE(program.terminate(), 0);
            QVERIFY(program.log().contains("listener stopped.\n") && program.log().contains("monitoring stopped.\n"));
            QVERIFY(program.log().endsWith("session ended =====\n"));
            // Saved on the way out.
            QVERIFY(QFile::exists(RunningProgram::dataFile("config.json")));
            QVERIFY(program.log().contains(
                QString("zemto Tolvane 1.0.2 (%1); Qt %2 (built with %3); ")
                    .arg(builtForDebugging ? "debug build" : "release build", qVersion(), QT_VERSION_STR)));
            QCOMPARE(entriesOf(m_home->filePath("tmp")).filter("Tolvane"), QStringList());
        }
        {
            RunningProgram program;
            program.process().sendSignal(SIGKILL);
            program.process().exitCode();
            QVERIFY(!program.log().contains("Unclean"));
        }
        RunningProgram program;
        QVERIFY(program.shows("Unclean shutdown"));
    }

    void logsTheLossOfTheServer()
    {
        const TestDesktop forItsBus;
        XServer server;
        RunningProgram program;
        server.kill();
        QCOMPARE(program.process().exitCode(), 1);
        QVERIFY(program.log().endsWith("(X11 connection lost)\n"));
    }

    void keepsADamagedFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("asksForTheAgreementAgain");
        QTest::newRow("settings") << "config.json" << true;
        QTest::newRow("dictionary") << "learned_words.json" << false;
    }

    void keepsADamagedFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, asksForTheAgreementAgain);
        const TestDesktop screen;
        RunningProgram::writeSettings();
        writeFile(RunningProgram::dataFile(name), "{ \"cut off");
        RunningProgram program({}, Wait::No);
        if (asksForTheAgreementAgain)
            program.agree();
        program.waitUntilStarted();
        QVERIFY(program.shows("kept as " + name + ".bak"));
        QCOMPARE(readFile(RunningProgram::dataFile(name + ".bak")), "{ \"cut off");
    }

    void takenHotkeyLeadsToItsPage()
    {
        TestDesktop screen;
        constexpr uint ctrlAltShift = 0b1101;
        QVERIFY(screen.grabKey(XClient::Protocol::Core, keyCodeOf("R"), ctrlAltShift));
        RunningProgram program;
        program.click("Shortcut unavailable");
        QVERIFY(program.shows(settingsWindow));
        QCOMPARE(program.terminate(), 0);
        QCOMPARE(RunningProgram::readSettings()["last_settings_page"], 5);
    }

    void standsInForAMissingTray()
    {
        const TestDesktop screen(TestDesktop::Tray::Absent);
        RunningProgram program;
        QVERIFY(program.shows("System tray unavailable"));
        program.click("OK");
        QVERIFY(program.shows(settingsWindow));
        desktop().requestClose(desktop().waitForWindowOf(program.process().id()));
        program.click("Keep running");

        QList<quintptr> windows;
        VERIFY_EVENTUALLY(program.log().contains("stand-in window is up")
                          && program.screenText().contains("Open Settings")
                          && (windows = desktop().numbersOf(desktop().rootWindow(), "_NET_CLIENT_LIST")).size() == 1);
        desktop().activate(windows.first());
        program.click("Open Settings");
        QVERIFY(program.shows(settingsWindow));

        // The open settings window must not stand in the way.
        desktop().activate(windows.first());
        program.click("Quit Tolvane");
        QCOMPARE(program.process().exitCode(), 0);
        QVERIFY(program.log().endsWith("session ended =====\n"));
    }

private:
    QString copyOfProgram() const { return RunningProgram::copyTo(m_home->filePath("copy")); }

    std::optional<TemporaryHome> m_home;
};

QTEST_GUILESS_MAIN(TestStartup)

#include "tst_startup.moc"
