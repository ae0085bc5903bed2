#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/fcitxdaemon.h"
#include "testing/keyboard.h"
#include "testing/runningprogram.h"
#include "testing/swaysession.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"
#include "testing/waylandfield.h"

#include <QGuiApplication>
#include <QRegularExpression>

// The program, the real Fcitx5 daemon and the built addon in a Wayland session, with a text field of a native Wayland
// program.

namespace {

constexpr auto replaceKeys = "Ctrl+Alt+Shift+R";

PhysicalKeyboard &keyboard()
{
    return desktop().keyboard();
}

bool isConnected(const RunningProgram &program)
{
    return program.log().contains("Wayland: Fcitx5 is connected; the keyboard is heard.");
}

/// Until the addon has reported the field, and the compositor has given Fcitx5 its keyboard, which can come later, the
/// field has its keys without Fcitx5. Through the compositor the field has no program name, or with newer GTK and
/// Fcitx5 its own.
void waitForField(const RunningProgram &program, const FcitxDaemon &daemon)
{
    static const QRegularExpression report(R"(of (\?|gtkfield) caps \[)");
    if (!eventually([&] { return program.log().contains(report) && daemon.holdsTheKeyboard(); }))
        qFatal("The addon did not report the field, or Fcitx5 has not its keyboard:\n%s\n%s", qPrintable(program.log()),
               qPrintable(daemon.log()));
}

/// Keys that have had their effect on the program, and so have been through Fcitx5.
/// Types on the US keys one at a time, each once the field has told Fcitx5 of what the key before gave. Fcitx5
/// commits each letter and then waits for the field's account of its text; letters that it commits before the field has
/// answered for the last one can be lost.
void typeInField(const FcitxDaemon &daemon, const QString &keys)
{
    for (const Stroke stroke : strokesFor(keys, "us")) {
        const qsizetype sent = daemon.log().size();
        keyboard().type(stroke);
        const bool answered = eventually([&] {
            // The field's account can come before Fcitx5 has heard the key go up.
            const QString log = daemon.log();
            const qsizetype pressed = log.indexOf("IsRelease=0", sent);
            return pressed >= 0 && log.indexOf("IsRelease=1", pressed) >= 0 && log.indexOf("] DONE", pressed) >= 0;
        });
        if (!answered)
            qFatal("The field did not tell Fcitx5 of its text:\n%s", qPrintable(daemon.log().mid(sent)));
    }
}

void typeAWrongWord(const RunningProgram &program, const FcitxDaemon &daemon)
{
    typeInField(daemon, "ghbdtn ");
    if (!eventually([&] { return program.log().contains("Mismatch:"); }))
        qFatal("The program did not hear the word:\n%s", qPrintable(program.log()));
}

/// The session's primary selection, as any of its programs can read it.
QString primarySelection()
{
    ChildProcess paste("wl-paste", {"--primary", "--no-newline"});
    return paste.output();
}

/// Under another layout Fcitx5 commits the letters but passes Return on, which can overtake them, so a test selects
/// the field's text and waits for it to reach the session before the field is closed.
bool fieldHolds(const QString &text)
{
    keyboard().tap("Ctrl+A");
    if (eventually([&] { return primarySelection() == text; }))
        return true;
    qWarning().noquote() << "The field holds" << primarySelection();
    return false;
}

} // namespace

class TestWaylandRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        desktop().setLayouts({"us"});
        RunningProgram::writeSettings({{"auto_switch_layout", true}});
    }

    void wrongLayoutWordSwitchesThroughFcitx5()
    {
        const SwaySession session;
        const FcitxDaemon daemon;
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        RunningProgram program;
        VERIFY_EVENTUALLY(isConnected(program));
        QVERIFY(program.log().contains("Supported platforms: QList(\"Fcitx5\")"));

        WaylandField field;
        waitForField(program, daemon);
        typeInField(daemon, "ghbdtn ");
        QVERIFY(program.shows("Layout switched automatically"));
        QVERIFY(program.log().contains("Fcitx5 bridge: input method keyboard-ru"));
        typeInField(daemon, "ghbdtn");
        QVERIFY(fieldHolds("ghbdtn привет"));
        QCOMPARE(field.finish(), "ghbdtn привет");
    }

    void aClearedFieldStartsAFreshWord()
    {
        const SwaySession session;
        const FcitxDaemon daemon;
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        RunningProgram program;
        VERIFY_EVENTUALLY(isConnected(program));
        const WaylandField field;
        waitForField(program, daemon);
        typeInField(daemon, "lf");
        keyboard().tap("Ctrl+A");
        keyboard().tap("BackSpace");
        typeAWrongWord(program, daemon);
        QVERIFY(program.log().contains("Mismatch: 6-char word")); // Not "lghbdtn".
        QVERIFY(fieldHolds("ghbdtn "));
    }

    /// The field tells Fcitx5 of no selection; the addon finds it in the primary selection, at the cursor.
    void aSelectionIsReplacedInPlace()
    {
        RunningProgram::writeSettings({});
        const SwaySession session;
        const FcitxDaemon daemon;
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        RunningProgram program;
        VERIFY_EVENTUALLY(isConnected(program));
        WaylandField field;
        waitForField(program, daemon);
        typeAWrongWord(program, daemon);
        keyboard().tap("Ctrl+A");
        // The selection reaches Fcitx5 through the compositor, in Fcitx5's own time; a user presses the hotkey on
        // seeing it.
        COMPARE_EVENTUALLY(FcitxDaemon::primarySelection(), "ghbdtn ");
        keyboard().tap(replaceKeys);
        QVERIFY(program.shows("Converted and replaced"));
        QVERIFY(program.log().contains("Fcitx5 bridge: selection source: primary"));
        QVERIFY(fieldHolds("привет "));
        QCOMPARE(field.finish(), "привет ");
    }
};

DESKTOP_TEST_MAIN(TestWaylandRoute, QGuiApplication)

#include "tst_waylandroute.moc"
