#include "fakesystem.h"
#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/files.h"
#include "testing/kwinsession.h"
#include "testing/runningprogram.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

namespace {

PhysicalKeyboard &keyboard()
{
    return desktop().keyboard();
}

/// A GTK entry on Wayland, which reaches Fcitx5 through the compositor, and prints its text when it closes.
class WaylandField
{
public:
    WaylandField()
        : m_environment("GDK_BACKEND", "wayland")
        , m_process("zenity", {"--entry"})
    {
    }

    QString finish()
    {
        keyboard().tap("Return");
        return m_process.output().chopped(1);
    }

private:
    ScopedEnvironment m_environment;
    ChildProcess m_process;
};

constexpr auto fieldFocus = "Fcitx5 bridge: focus on";
constexpr auto english = "Keyboard layout switched to \"us\"";
constexpr auto russian = "Keyboard layout switched to \"ru\"";

constexpr auto boxFocus = "Wayland: Tolvane window with the keyboard: QDialog";

/// KWin places a window before it gives it the keyboard; until then the program may not know where its box is.
void answerBox(RunningProgram &program, qsizetype boxesSoFar, const QString &button)
{
    waitUntil("the box has the keyboard", [&] { return program.log().count(boxFocus) >= boxesSoFar; });
    program.click(button);
}

/// KDE's tool for its settings files, of Plasma 6 or 5.
QString settingsWriter()
{
    const QString tool = QStandardPaths::findExecutable("kwriteconfig6");
    return tool.isEmpty() ? QStandardPaths::findExecutable("kwriteconfig5") : tool;
}

/// What the page writes.
void chooseFcitx5OnTheVirtualKeyboardPage()
{
    runProgram(settingsWriter(), {"--file", "kwinrc", "--group", "Wayland", "--key", "InputMethod",
                                  "/usr/share/applications/org.fcitx.Fcitx5.desktop"});
}

/// The tray's strip along the top of the session's screen holds the program's icon, its only orange thing.
QPoint trayIcon(const KWinSession &session)
{
    constexpr int trayHeight = 28;
    const QPoint origin = session.onDesktop({0, 0});
    QRect icon;
    waitUntil("the tray shows the icon", [&] {
        const QImage screen = desktop().screenshot();
        QRect orange;
        for (int y = origin.y(); y < origin.y() + trayHeight; ++y) {
            for (int x = origin.x(); x < screen.width(); ++x) {
                const QColor colour = screen.pixelColor(x, y);
                if (colour.hsvSaturation() > 120 && colour.hsvHue() > 15 && colour.hsvHue() < 50)
                    orange |= QRect(x, y, 1, 1);
            }
        }
        return orange.isValid() && std::exchange(icon, orange) == orange;
    });
    return icon.center();
}

/// Its menu, opened on the test desktop: Pause detection, then Wayland setup, in a menu that the reader does not see.
void openSetUpFromTheTray(const KWinSession &session, const QString &desktopDisplay)
{
    constexpr int lowestMenuHeight = 100;
    constexpr QPoint secondItem(60, 52);
    const QPoint icon = trayIcon(session);
    const ScopedEnvironment display("DISPLAY", desktopDisplay);
    const QImage before = desktop().screenshot();
    runProgram("xdotool", {"mousemove", QString::number(icon.x()), QString::number(icon.y()), "click", "3"});
    QRect menu;
    waitUntil("the tray menu is open", [&] {
        QRect changed;
        const QImage after = desktop().screenshot();
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
            }
        }
        return changed.height() > lowestMenuHeight && std::exchange(menu, changed) == changed;
    });
    desktop().click(menu.topLeft() + secondItem);
}

} // namespace

class TestKWinRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString reason = KWinSession::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        if (settingsWriter().isEmpty())
            QSKIP("KDE's kwriteconfig6 or kwriteconfig5 is not installed");
    }

    void setUpUseAndRemove()
    {
        const QString home = qEnvironmentVariable("HOME");
        const QString kxkbrc = qEnvironmentVariable("XDG_CONFIG_HOME") + "/kxkbrc";
        writeFile(kxkbrc, "[Layout]\nLayoutList=us,ru\nUse=true\nVariantList=,\n");
        RunningProgram::writeSettings({});
        const Snapshot before = snapshotOf(home);
        const QString desktopDisplay = qEnvironmentVariable("DISPLAY");
        KWinSession session;
        const ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
        const ScopedEnvironment name("XDG_CURRENT_DESKTOP", "KDE");
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        {
            RunningProgram program;
            QVERIFY(program.shows("Set up Tolvane for Wayland"));
            const qsizetype boxes = program.log().count(boxFocus);
            program.click("Open settings");
            QVERIFY(program.shows("Settings did not open"));
            answerBox(program, boxes + 1, "OK");
            chooseFcitx5OnTheVirtualKeyboardPage();
            program.click("Check again");
            QVERIFY(program.shows("Fcitx 5 is the Virtual Keyboard in System Settings."));
            program.click("Install");
            QVERIFY(program.shows("Installed. It is loaded at your next login."));
            QCOMPARE(program.terminate(), 0);
        }
        session.logInAgain();
        RunningProgram program;
        VERIFY_EVENTUALLY(program.log().contains("Wayland: Fcitx5 is connected; the keyboard is heard."));
        openSetUpFromTheTray(session, desktopDisplay);
        QVERIFY(program.shows("Click into one."));
        {
            WaylandField field;
            QVERIFY(program.shows("Use these"));
            program.click("Use these");
            QVERIFY(program.shows("Fcitx5 has 2 keyboard layouts to switch between."));
            const qsizetype focusCount = program.log().count(fieldFocus);
            program.click("Close");
            VERIFY_EVENTUALLY(program.log().count(fieldFocus) > focusCount);

            // The "You typed" panel switches, and so does the strip along the foot of the card.
            keyboard().type("ghbdtn ");
            QVERIFY(program.shows("привет"));
            program.click("ghbdtn");
            VERIFY_EVENTUALLY(program.log().count(russian) > 0);
            keyboard().type("hello ");
            QVERIFY(program.shows("руддщ"));
            const qsizetype englishCount = program.log().count(english);
            program.click("Click the card to switch to");
            if (!eventually([&] { return program.log().count(english) > englishCount; }))
                QFAIL(qPrintable(program.log().right(3000)));
            keyboard().type("hello");
            QCOMPARE(field.finish(), "ghbdtn руддщ hello");
        }

        openSetUpFromTheTray(session, desktopDisplay);
        const qsizetype boxes = program.log().count(boxFocus);
        program.click("Remove…");
        answerBox(program, boxes + 1, "Remove");
        QVERIFY(program.shows("Log out and back in to finish. Tolvane closes now."));
        // The program closes once the box is answered; a click on that box does not always reach it here, so the
        // test ends the program instead.
        QCOMPARE(program.terminate(), 0);
        // Its settings and log stay, as with any program; nothing else of it does, and KDE has its layouts back.
        QVERIFY(!QFile::exists(RunningProgram::dataFile("fcitx5-integration.json")));
        const QString dataFolder = QDir(home).relativeFilePath(RunningProgram::dataFile({}));
        QStringList left;
        const Snapshot after = snapshotOf(home);
        for (auto file = after.cbegin(); file != after.cend(); ++file) {
            const bool ours = file.key().contains("zemto", Qt::CaseInsensitive) && !file.key().startsWith(dataFolder);
            if (ours && before.value(file.key()) != file.value())
                left.append(file.key());
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
        QVERIFY2(readFile(kxkbrc).contains("\nLayoutList=us,ru\n"), readFile(kxkbrc).constData());
    }
};

DESKTOP_TEST_MAIN(TestKWinRoute, QGuiApplication)

#include "tst_kwinroute.moc"
