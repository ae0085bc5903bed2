#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/runningprogram.h"
#include "testing/swaysession.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"
#include "testing/waiting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <optional>

namespace {

constexpr auto x11Heading = "Set up Fcitx5 for Tolvane";
constexpr auto waylandHeading = "Set up Tolvane for Wayland";
constexpr auto settingsWindow = "Settings sections";
constexpr auto openedOnX11 = "X11: Fcitx5 runs without Tolvane's addon; setup step";
constexpr auto declinedOnX11 =
    "X11: Fcitx5 runs without Tolvane's addon; the setup was declined (\"Not now\"), so it is in the tray menu only.";
/// The program gives Fcitx5 this long after its start before it offers the set-up.
constexpr qint64 startupGraceMs = 7000;
/// What a coarse timer may be early by.
constexpr qint64 coarseSlackMs = 500;

/// The program's windows that have had the keyboard, in turn, as the log reports them.
QStringList windowsWithTheKeyboard(const RunningProgram &program)
{
    static const QRegularExpression report("Wayland: Tolvane window with the keyboard: (\\w+)");
    QStringList windows;
    for (const QRegularExpressionMatch &match : report.globalMatch(program.log()))
        windows.append(match.captured(1));
    return windows;
}

} // namespace

/// When the built program opens the Fcitx5 set-up by itself, and when it does not.
class TestSetupOffers : public QObject
{
    Q_OBJECT

    std::optional<TemporaryHome> m_home;
    std::optional<TestDesktop> m_desktop;
    std::optional<ChildProcess> m_fcitx5;

    /// The real daemon, as a desktop would start it, but without the program's addon (or any other).
    void startFcitx5() { m_fcitx5.emplace("fcitx5", QStringList{"--disable", "all"}); }

private Q_SLOTS:
    void init()
    {
        m_home.emplace();
        m_desktop.emplace();
    }

    void cleanup()
    {
        m_fcitx5.reset();
        m_desktop.reset();
        m_home.reset();
    }

    void x11OffersOnceFcitx5HasHadItsTime()
    {
        startFcitx5();
        RunningProgram::writeSettings({{"fcitx5_setup_declined", false}});
        {
            QElapsedTimer sinceStart;
            sinceStart.start();
            RunningProgram program;
            {
                // It comes while the user types in another program, and leaves the keys there.
                TextField field;
                VERIFY_EVENTUALLY(program.log().contains(openedOnX11));
                QVERIFY(sinceStart.elapsed() >= startupGraceMs - coarseSlackMs);
                QString typed;
                auto typeAWord = [&, word = 0]() mutable {
                    const QString text = QString::number(word++) + ' ';
                    desktop().keyboard().type(text);
                    typed += text;
                };
                VERIFY_EVENTUALLY((typeAWord(), program.screenText().contains(x11Heading)));
                for (int after = 0; after < 10; ++after)
                    typeAWord();
                QCOMPARE(desktop().focusedWindow(), field.window());
                QCOMPARE(field.finish(), typed);
            }

            program.click("Not now");
            VERIFY_EVENTUALLY(RunningProgram::readSettings()["fcitx5_setup_declined"].toBool());
            QVERIFY(!program.screenText().contains(x11Heading));
            QCOMPARE(program.terminate(), 0);
        }

        // Declined: from now on only the log says so.
        RunningProgram again;
        VERIFY_EVENTUALLY(again.log().contains(declinedOnX11));
        QVERIFY(!again.log().contains(openedOnX11));
        QVERIFY(!again.screenText().contains(x11Heading));
    }

    void anOfferWaitsForTheSettingsWindow()
    {
        startFcitx5();
        RunningProgram::writeSettings({{"fcitx5_setup_declined", false}});
        RunningProgram program({"--settings"});
        QVERIFY(program.shows(settingsWindow));
        VERIFY_EVENTUALLY(program.log().contains(openedOnX11));
        // The program answers the reader only once the offer is over; a read that finds the program busy is empty.
        QString screen;
        VERIFY_EVENTUALLY((screen = program.screenText()).contains(settingsWindow));
        QVERIFY(!screen.contains(x11Heading));

        program.click("Close");
        QVERIFY(program.shows(x11Heading));
        QVERIFY(program.screenText().contains("Not now"));
        QVERIFY(!program.screenText().contains(settingsWindow));
    }

    void waylandOpensTheSetUpAtOnce()
    {
        // The X server is no Xwayland, but the program takes the session's word for it and listens through Fcitx5.
        const ScopedEnvironment session("XDG_SESSION_TYPE", "wayland");
        const ScopedEnvironment desktopName("XDG_CURRENT_DESKTOP", "KDE");
        RunningProgram program;
        QVERIFY(program.shows(waylandHeading));
        QVERIFY(program.log().contains("Wayland: setup incomplete at start; setup step"));
        // Not opened on X11: nothing to decline.
        QVERIFY(!program.screenText().contains("Not now"));
        QCOMPARE(program.terminate(), 0);
    }

    /// The welcome opens the settings window, but on Wayland the set-up is what makes the keyboard heard.
    void aFirstStartOnWaylandOpensTheSetUpAboveTheSettings()
    {
        const SwaySession session;
        // Sway stands in for KDE Plasma, where the set-up applies.
        const ScopedEnvironment desktopName("XDG_CURRENT_DESKTOP", "KDE");
        // No settings yet, and no agreement to accept: the welcome is the first thing the user sees. The addon lies
        // beside the copy, as beside an installed program.
        const QString copy = RunningProgram::copyTo(m_home->filePath("copy"));
        const QString addon = QFileInfo(RunningProgram::path()).dir().filePath("fcitx5");
        QVERIFY(QFile::link(addon, m_home->filePath("copy/fcitx5")));
        RunningProgram program({}, RunningProgram::Wait::UntilStarted, copy);
        QVERIFY(program.shows("Welcome to zemto Tolvane"));
        QVERIFY(program.shows(waylandHeading));
        QVERIFY(program.screenText().contains(settingsWindow));
        VERIFY_EVENTUALLY(windowsWithTheKeyboard(program).contains("WaylandSetupDialog"));
        QCOMPARE(program.terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSetupOffers)

#include "tst_setupoffers.moc"
