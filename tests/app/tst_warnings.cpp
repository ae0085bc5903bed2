#include "testing/environment.h"
#include "testing/files.h"
#include "testing/runningprogram.h"
#include "testing/soundserver.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"
#include "testing/waiting.h"

#include <QJsonArray>
#include <QTest>

#include <thread>

namespace {

PhysicalKeyboard &keyboard()
{
    return desktop().keyboard();
}

/// Keys are handled in order, so once this word has its card, no earlier one is still to bring any.
bool lastWordIsHeard(RunningProgram &program)
{
    keyboard().type("почему ", "ru");
    return program.shows("почему");
}

} // namespace

class TestWarnings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_home.emplace();
        m_desktop.emplace();
        desktop().setLayouts({"us", "ru"});
    }

    void cleanup()
    {
        m_desktop.reset();
        m_home.reset();
    }

    void cardCorrectsAndSwitches_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("language");
        QTest::newRow("Greek") << "gr"
                               << "καλημέρα"
                               << "Greek";
        QTest::newRow("Russian") << "ru"
                                 << "привет"
                                 << "Russian";
        QTest::newRow("Ukrainian") << "uk"
                                   << "привіт"
                                   << "Ukrainian";
        QTest::newRow("Hebrew") << "he"
                                << "שלום"
                                << "Hebrew";
        QTest::newRow("Arabic") << "ar"
                                << "مرحبا"
                                << "Arabic";
        QTest::newRow("German") << "de"
                                << "zeitung"
                                << "German";
        QTest::newRow("French") << "fr"
                                << "quelque"
                                << "French";
    }

    void cardCorrectsAndSwitches()
    {
        QFETCH(QString, layout);
        QFETCH(QString, word);
        QFETCH(QString, language);
        desktop().setLayouts({"us", layout});
        RunningProgram program;
        TextField field;

        keyboard().type(word + ' ', layout);
        QVERIFY(program.shows('\n' + word + '\n'));
        program.click("Wrong keyboard layout?");
        QVERIFY(program.shows("Now typing in " + language));
        QCOMPARE(desktop().activeLayout(), 1);

        keyboard().type(word, layout);
        QCOMPARE(field.finish().section(' ', 1), word);
    }

    void switchesByItselfAndLearnsForTheLayoutTypedOn()
    {
        desktop().setLayouts({"us", "de", "ru"});
        RunningProgram::writeSettings({{"auto_switch_layout", true}});
        {
            RunningProgram program;
            TextField field;
            keyboard().type("zeitung ", "de");
            QVERIFY(program.shows("Layout switched automatically"));
            program.click("Not a mistake");
            QVERIFY(program.shows("Tolvane will stop warning about it."));
            keyboard().type("zwei", "de");
            QCOMPARE(field.finish(), "yeitung zwei");
        }

        desktop().lockLayout(0);
        RunningProgram restarted;
        const TextField field;
        keyboard().type("yeitung ");
        keyboard().type("почему ", "ru");
        QVERIFY(restarted.shows("Now typing in Russian"));
        QCOMPARE(restarted.log().count("Mismatch:"), 1);
    }

    void notAMistakeEndsTheWarnings()
    {
        RunningProgram program;
        const TextField field;
        keyboard().tap("Ctrl+Alt+Shift+N");
        QVERIFY(program.shows("No active warning"));

        keyboard().type("ghbdtn ");
        QVERIFY(program.shows("привет"));
        keyboard().tap("Ctrl+Alt+Shift+N");
        QVERIFY(program.shows("Tolvane will stop warning about it."));

        // The first key takes that card away, and another window gives the detector a fresh start.
        keyboard().tap("Shift");
        COMPARE_EVENTUALLY(program.screenText().contains("Learned"), false);
        const TextField other;
        keyboard().type("ghbdtn ");
        QVERIFY(lastWordIsHeard(program));
        QCOMPARE(program.log().count("Mismatch:"), 2);
    }

    void warningEndsWhenTheUserMovesOn()
    {
        RunningProgram program;
        const TextField field;
        keyboard().type("ghbdtn ");
        QVERIFY(program.shows("привет"));

        const TextField other;
        VERIFY_EVENTUALLY(!program.screenText().contains("привет"));
        keyboard().tap("Ctrl+Alt+Shift+N");
        QVERIFY(program.shows("No active warning"));
    }

    void desktopThatTakesSwitchesBackIsRemembered()
    {
        const ScopedEnvironment session("XDG_CURRENT_DESKTOP", "Stubborn");
        {
            RunningProgram program;
            const TextField field;
            keyboard().type("ghbdtn ");
            // A thread, since the program looks after a fixed time and the event loop here may be busy.
            std::jthread stubbornDesktop([](const std::stop_token &stop) {
                XClient client;
                while (!stop.stop_requested())
                    client.lockLayout(0);
            });
            program.click("Wrong keyboard layout?");
            QVERIFY(program.shows("Layout switch failed"));
        }
        QCOMPARE(RunningProgram::readSettings()["layout_switching_overridden_in"], "x11:stubborn");

        RunningProgram restarted;
        const TextField field;
        keyboard().type("ghbdtn ");
        QVERIFY(restarted.shows("Click to dismiss"));
    }

    void soundReachesTheServer()
    {
        const SoundServer server;
        const QString recording = m_home->filePath("recording");
        const ChildProcess recorder("parec", {"--raw", "--latency-msec=20", "--device=@DEFAULT_MONITOR@", recording});
        const auto heardSomething = [&] {
            const QByteArray samples = readFile(recording);
            return samples.count('\0') < samples.size();
        };
        RunningProgram program;
        const TextField field;
        VERIFY_EVENTUALLY(!readFile(recording).isEmpty());
        QVERIFY(!heardSomething());

        keyboard().type("ghbdtn ");
        VERIFY_EVENTUALLY(heardSomething());
    }

    void hearsNothingWhilePaused()
    {
        RunningProgram program;
        const TextField field;
        keyboard().tap("Ctrl+Alt+Shift+P");
        VERIFY_EVENTUALLY(program.log().contains("listener stopped"));
        keyboard().type("ghbdtn ");

        keyboard().tap("Ctrl+Alt+Shift+P");
        QVERIFY(program.shows("Detection resumed"));
        QVERIFY(lastWordIsHeard(program));
        QCOMPARE(program.log().count("Mismatch:"), 1);
    }

    void hearsNothingInAnExcludedApplication()
    {
        RunningProgram::writeSettings({{"excluded_apps", QJsonArray{QJsonObject{{"exe", TextField::exeName}}}}});
        RunningProgram program;
        TextField field;
        VERIFY_EVENTUALLY(program.log().contains("listener stopped"));
        keyboard().type("ghbdtn ");
        QCOMPARE(field.finish(), "ghbdtn ");

        VERIFY_EVENTUALLY(program.log().count("X11 keyboard listener started") == 2);
        QVERIFY(lastWordIsHeard(program));
        QCOMPARE(program.log().count("Mismatch:"), 1);
    }

private:
    std::optional<TemporaryHome> m_home;
    std::optional<TestDesktop> m_desktop;
};

QTEST_GUILESS_MAIN(TestWarnings)

#include "tst_warnings.moc"
