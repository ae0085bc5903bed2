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

/// Whether the program has the combination for itself, as another client learns by trying to take it.
bool programHoldsPauseKeys()
{
    return !XClient().grabKey(XClient::Protocol::XInput2, keyCodeOf("p"), ctrlAltShift);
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
        VERIFY_EVENTUALLY(programHoldsPauseKeys());
        for (int page = 0; page < 5; ++page)
            keyboard().tap("Page_Down");
        program.click("Learn shortcut");
        VERIFY_EVENTUALLY(!programHoldsPauseKeys());

        keyboard().tap(pauseKeys);
        QVERIFY(program.shows("Cancel"));
        QVERIFY2(!program.log().contains("Detection paused="), qPrintable(program.log()));

        keyboard().tap("Tab");
        VERIFY_EVENTUALLY(programHoldsPauseKeys());
        keyboard().tap(pauseKeys);
        VERIFY_EVENTUALLY(program.log().contains("Detection paused= true"));

        program.click("Save");
        VERIFY_EVENTUALLY(RunningProgram::readSettings()["hotkey_learn"] == "Ctrl+Alt+Shift+P");
    }
};

DESKTOP_TEST_MAIN(TestShortcutCapture, QCoreApplication)

#include "tst_shortcutcapture.moc"
