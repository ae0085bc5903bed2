#include "testing/keyboard.h"
#include "testing/runningprogram.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"

#include <QCoreApplication>
#include <QTest>

namespace {

constexpr auto pauseKeys = "Ctrl+Alt+Shift+p";
constexpr uint ctrlAltShift = 0b1101;

PhysicalKeyboard &keyboard()
{
    return desktop().keyboard();
}

/// Whether the program has the combination for itself, as another client learns by trying to take it. A try that
/// succeeds holds the keys for a moment, and the program's own attempt to take them meanwhile would fail: ask only
/// once the program says that it took them.
bool programHoldsPauseKeys()
{
    return !XClient().grabKey(XClient::Protocol::XInput2, keyCodeOf("p"), ctrlAltShift);
}

/// How often the program has taken the pause hotkey, by its own account.
int pauseKeysTaken(const RunningProgram &program)
{
    return int(program.log().count("Global hotkey registered; id= 6\n"));
}

} // namespace

/// The running program's global hotkeys while its settings window records a shortcut, pressed on the keyboard.
class TestShortcutCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hotkeysStaySilentWhileABoxRecords()
    {
        RunningProgram::writeSettings();
        RunningProgram program({"--settings"});
        desktop().waitForWindowOf(program.process().id());
        VERIFY_EVENTUALLY(pauseKeysTaken(program) == 1);
        QVERIFY(programHoldsPauseKeys());
        for (int page = 0; page < 5; ++page)
            keyboard().tap("Page_Down");
        program.click("Learn shortcut");
        VERIFY_EVENTUALLY(!programHoldsPauseKeys());

        keyboard().tap(pauseKeys);
        QVERIFY(program.shows("Cancel"));
        QVERIFY2(!program.log().contains("Detection paused="), qPrintable(program.log()));

        // Leaving the box also has the program try the recorded keys, which holds them for a moment as well.
        keyboard().tap("Tab");
        VERIFY_EVENTUALLY(pauseKeysTaken(program) == 2);
        QVERIFY(programHoldsPauseKeys());
        keyboard().tap(pauseKeys);
        VERIFY_EVENTUALLY(program.log().contains("Detection paused= true"));

        program.click("Save");
        VERIFY_EVENTUALLY(RunningProgram::readSettings()["hotkey_learn"] == "Ctrl+Alt+Shift+P");
    }
};

DESKTOP_TEST_MAIN(TestShortcutCapture, QCoreApplication)

#include "tst_shortcutcapture.moc"
