#include "testing/environment.h"
#include "testing/fcitxdaemon.h"
#include "testing/files.h"
#include "testing/runningprogram.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

#include <csignal>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The program, the real Fcitx5 daemon and the built addon together on an X11 desktop. This process is another
// application, with a text field that reaches Fcitx5 through Qt's fcitx module.

namespace {

constexpr auto replaceKeys = "Ctrl+Alt+Shift+R";
constexpr auto pauseKeys = "Ctrl+Alt+Shift+P";
constexpr auto connectedLine = "Fcitx5 bridge: addon";

PhysicalKeyboard &keyboard()
{
    return desktop().keyboard();
}

class Field : public QLineEdit
{
public:
    enum class Kind { Text, Password };

    explicit Field(const QString &text = {}, Kind kind = Kind::Text)
        : QLineEdit(text)
    {
        if (kind == Kind::Password) {
            // Qt's line edit hides a password from input methods altogether; a field of another toolkit need not.
            setEchoMode(Password);
            setAttribute(Qt::WA_InputMethodEnabled);
        }
        resize(400, 60);
        show();
        desktop().activate(winId());
        activateWindow();
        setFocus();
        waitUntil("the field has the focus", [this] { return hasFocus() && desktop().focusedWindow() == winId(); });
    }

    /// Types on the keyboard what gives \a keys on that layout, and waits until the field shows the text after what
    /// it held. The keys go one at a time, each once the field shows what the one before gave: a newer Fcitx5 on a
    /// busy machine may reorder a burst that no hand could type, all the more when it ends the new field's focus in
    /// the middle of it (see FcitxDaemon::focusesFieldOf). So each key, a dead key of that layout too, must give a
    /// character on the layout that the field shows.
    void typeAndWait(const QString &keys, const QString &shown, const QString &layoutCode = "us")
    {
        const QString before = text();
        const auto typed = [&] { return text().mid(before.size()); };
        qsizetype reached = 0;
        for (const Stroke stroke : strokesFor(keys, layoutCode)) {
            keyboard().type(stroke);
            if (!eventually([&] {
                    return text().startsWith(before) && typed().size() > reached && shown.startsWith(typed());
                })) {
                qFatal("The field shows \"%s\" after \"%s\" was typed", qPrintable(text()), qPrintable(keys));
            }
            reached = typed().size();
        }
        if (text() != before + shown)
            qFatal("The field shows \"%s\" after \"%s\" was typed", qPrintable(text()), qPrintable(keys));
    }
};

int focusReports(const RunningProgram &program, const QString &owner)
{
    return int(program.log().count(QString("of %1 caps [").arg(owner)));
}

/// Until Fcitx5 has told the program of the field, the toolkit hands the field its keys without asking Fcitx5. The
/// toolkit begins the focus only once it has the field's context, but Fcitx5 may end it again at once (see
/// FcitxDaemon::focusesFieldOf), before it knows what the field offers; the field gets it back with its next key, as a
/// user would find.
void waitForFocusReport(const RunningProgram &program, int before, const QString &owner = "tst_fcitx5route")
{
    if (!eventually([&] { return focusReports(program, owner) > before; }))
        qFatal("The addon did not report the field:\n%s", qPrintable(program.log()));
}

/// A field of this process that the addon has reported to the program.
std::unique_ptr<Field> reportedField(const RunningProgram &program, const QString &text = {})
{
    const int before = focusReports(program, "tst_fcitx5route");
    auto field = std::make_unique<Field>(text);
    waitForFocusReport(program, before);
    return field;
}

int connections(const RunningProgram &program)
{
    return int(program.log().count(connectedLine));
}

bool isConnected(const RunningProgram &program)
{
    const QString log = program.log();
    return log.lastIndexOf(connectedLine) > log.lastIndexOf("Fcitx5 bridge: disconnected");
}

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

class TestFcitx5Route : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        desktop().setLayouts({"us", "ru"});
        RunningProgram::writeSettings({{"log_debug", true}});
    }

    void wrongLayoutWordSwitchesThroughFcitx5()
    {
        const FcitxDaemon daemon;
        RunningProgram program;
        VERIFY_EVENTUALLY(isConnected(program));
        const std::unique_ptr<Field> field = reportedField(program);

        field->typeAndWait("ghbdtn ", "ghbdtn ");
        QVERIFY(program.shows("привет"));
        program.click("Wrong keyboard layout?");
        QVERIFY(program.shows("Now typing in Russian"));
        QCOMPARE(desktop().activeLayout(), 0); // Fcitx5 switched, not the X server.
        QVERIFY(program.log().contains("Fcitx5 bridge: input method keyboard-ru"));

        field->typeAndWait("ghbdtn", "привет");
    }

    /// After a key or a click that moves the caret or changes the text without typing, the next word is judged on its
    /// own; keys that do neither leave the word as it was.
    void aWordBeginsWhereTheCaretWent_data()
    {
        QTest::addColumn<bool>("throughFcitx5");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");   ///< Tapped one after another; "click" clicks into the field's left end.
        QTest::addColumn<QString>("shown");  ///< The field's text after them.
        QTest::addColumn<int>("cursor");     ///< And its cursor.
        QTest::addColumn<QString>("after");  ///< Typed then.
        QTest::addColumn<QString>("judged"); ///< The word that the card names.
        for (const bool throughFcitx5 : {false, true}) {
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", throughFcitx5 ? "Fcitx5" : "X11", name) << throughFcitx5;
            };
            row("select all and BackSpace") << "lf"
                                            << "Ctrl+A BackSpace"
                                            << "" << 0 << "ghbdtn "
                                            << "ghbdtn";
            row("arrows") << "lf"
                          << "Left Left"
                          << "lf" << 0 << "ghbdtn "
                          << "ghbdtn";
            row("Home") << "ujl"
                        << "Home"
                        << "ujl" << 0 << "ghbdtn "
                        << "ghbdtn";
            row("Ctrl+V") << "lf"
                          << "Ctrl+V"
                          << "lfand " << 6 << "ghbdtn "
                          << "ghbdtn";
            // The X server tells of the click, and Fcitx5 of the keys before it, which may still be on their way: only
            // the keys typed after a click are sure to come after it.
            if (!throughFcitx5) {
                row("a click into the field") << "lf"
                                              << "click"
                                              << "lf" << 0 << "ghbdtn "
                                              << "ghbdtn";
            }
            // They go to the next field and back, or indent; this field, alone in its window, keeps the caret.
            for (const char *keys : {"Tab", "Shift+Tab"}) {
                row(keys) << "the" << keys << "the" << 3 << "ghbdtn "
                          << "ghbdtn";
            }
            row("Shift alone") << "gh"
                               << "Shift"
                               << "gh" << 2 << "bdtn "
                               << "ghbdtn";
            row("Control alone") << "gh"
                                 << "Ctrl"
                                 << "gh" << 2 << "bdtn "
                                 << "ghbdtn";
            row("Alt alone") << "gh"
                             << "Alt"
                             << "gh" << 2 << "bdtn "
                             << "ghbdtn";
            // Fcitx5 and GNOME switch the layout with Super+Space.
            row("Super of the layout switch") << "gh"
                                              << "Meta"
                                              << "gh" << 2 << "bdtn "
                                              << "ghbdtn";
            row("the hotkeys' modifiers") << "gh"
                                          << "Ctrl+Alt+Shift"
                                          << "gh" << 2 << "bdtn "
                                          << "ghbdtn";
        }
    }

    void aWordBeginsWhereTheCaretWent()
    {
        QFETCH(bool, throughFcitx5);
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(int, cursor);
        QFETCH(QString, after);
        QFETCH(QString, judged);
        QGuiApplication::clipboard()->setText("and ");
        std::optional<FcitxDaemon> daemon;
        if (throughFcitx5)
            daemon.emplace();
        RunningProgram program;
        if (throughFcitx5)
            VERIFY_EVENTUALLY(isConnected(program));
        const std::unique_ptr<Field> field = throughFcitx5 ? reportedField(program) : std::make_unique<Field>();

        field->typeAndWait(before, before);
        for (const QString &key : keys.split(' ')) {
            if (key == "click")
                desktop().click(field->mapToGlobal(QPoint(1, field->height() / 2)));
            else
                keyboard().tap(key);
        }
        VERIFY_EVENTUALLY(field->text() == shown && field->cursorPosition() == cursor);
        // Where the cursor is, and one key at a time, as typeAndWait() does at the end.
        for (const Stroke stroke : strokesFor(after, "us")) {
            const qsizetype length = field->text().size();
            keyboard().type(stroke);
            waitUntil("the field shows the key", [&] { return field->text().size() > length; });
        }
        QCOMPARE(field->text(), QString(shown).insert(cursor, after));
        QVERIFY(program.shows("You typed\n" + judged + '\n'));
        QCOMPARE(program.log().count("Mismatch:"), 1);
    }

    void eachKeyIsHeardOnce()
    {
        // A word of another language in each state, since a warning is not repeated at once for the same one.
        desktop().setLayouts({"us", "ru", "gr"});
        FcitxDaemon::Options options = FcitxDaemon::withBuiltAddon();
        options.inputMethods = {"keyboard-us", "keyboard-ru", "keyboard-gr"};
        RunningProgram program;
        Field field;
        const auto warnsOnce = [&](const QString &word, const QString &layout, const QString &typed,
                                   const QString &language) {
            field.typeAndWait(word + ' ', typed + ' ', layout);
            const QString line = QString("-char word looks like %1 but").arg(language);
            return eventually([&] { return program.log().count(line) == 1; });
        };

        // From the X server before the addon comes, from Fcitx5 while it is there, and from X again once it is gone.
        QVERIFY(warnsOnce("привет", "ru", "ghbdtn", "Russian"));
        {
            const int focused = focusReports(program, "tst_fcitx5route");
            const FcitxDaemon daemon(options);
            VERIFY_EVENTUALLY(isConnected(program));
            waitForFocusReport(program, focused);
            QVERIFY(warnsOnce("καλημέρα", "gr", "kalhm;era", "Greek"));
        }
        VERIFY_EVENTUALLY(!isConnected(program));
        // The listener writes its line after the bridge has written its own.
        VERIFY_EVENTUALLY(program.log().contains("X11: Fcitx5 disconnected; keys and layouts come from the X server."));
        desktop().setLayouts({"us", "de"}); // Fcitx5 left the X server with the layout of its input method alone.
        // The second group is German only to a program that has read the new layouts. The debug line of that may
        // wait in the log's buffer for the next line of another level, which a switch writes.
        const int englishBefore = int(program.log().count("Active layout: us"));
        desktop().lockLayout(1);
        VERIFY_EVENTUALLY(program.log().contains("Active layout: de"));
        desktop().lockLayout(0);
        VERIFY_EVENTUALLY(program.log().count("Active layout: us") > englishBefore);
        QVERIFY(program.log().contains(R"(Installed layouts changed: QList("us", "de"))"));
        QVERIFY(warnsOnce("zeitung", "de", "yeitung", "German"));
        QCOMPARE(program.log().count("Mismatch:"), 3);
    }

    void replacesInPlace()
    {
        const FcitxDaemon daemon;
        RunningProgram program;
        VERIFY_EVENTUALLY(isConnected(program));
        const std::unique_ptr<Field> field = reportedField(program, "ghbdtn");
        // Fcitx5 takes the field's text only once it knows that the field offers it. The field tells it of the
        // selection before it asks it about the next key, so a key that has had its effect shows it arrived.
        field->selectAll();
        keyboard().tap("Ctrl+C");
        COMPARE_EVENTUALLY(clipboardText(), "ghbdtn");
        QGuiApplication::clipboard()->setText("what the user copied");

        keyboard().tap(replaceKeys);
        QVERIFY(program.shows("Converted and replaced"));
        COMPARE_EVENTUALLY(field->text(), "привет");
        QVERIFY(program.log().contains("Fcitx5 selection: replace done"));
        QCOMPARE(clipboardText(), "what the user copied"); // Never borrowed.
    }

    void passwordFieldsStayPrivate()
    {
        const FcitxDaemon daemon;
        RunningProgram program;
        VERIFY_EVENTUALLY(isConnected(program));
        // Qt's line edit hides a password from input methods altogether; GTK tells Fcitx5 what the field is.
        const ScopedEnvironment inputMethod("GTK_IM_MODULE", "fcitx");
        const int focused = focusReports(program, "zenity");
        ChildProcess entry("zenity", {"--entry", "--hide-text"});
        desktop().waitForWindowOf(entry.id());
        waitForFocusReport(program, focused, "zenity");
        keyboard().type("ghbdtn ");
        keyboard().tap("Ctrl+A");
        keyboard().tap(replaceKeys);
        QVERIFY(program.shows("Nothing copied")); // The addon read nothing, and the field lets nothing be copied.
        keyboard().tap("Return");
        QCOMPARE(entry.output().trimmed(), "ghbdtn");

        QCOMPARE(program.terminate(), 0);
        QVERIFY(program.log().contains("Fcitx5 selection: read 2 ( 0 chars)"));
        QCOMPARE(program.log().count("Mismatch:"), 0);
        QVERIFY(!program.log().contains("a key for a sensitive field")); // The addon sent none.
    }

    void pausedKeysStayInFcitx5()
    {
        const FcitxDaemon daemon;
        RunningProgram program;
        VERIFY_EVENTUALLY(isConnected(program));
        const std::unique_ptr<Field> field = reportedField(program);
        keyboard().tap(pauseKeys);
        VERIFY_EVENTUALLY(program.log().contains("X11 keyboard listener stopped"));
        field->typeAndWait("ghbdtn ", "ghbdtn ");
        keyboard().tap(pauseKeys);
        QVERIFY(program.shows("Detection resumed"));
        field->typeAndWait("ghbdtn ", "ghbdtn ");
        VERIFY_EVENTUALLY(program.log().count("Mismatch:") == 1);
    }

    void theyFindEachOtherAgain()
    {
        FcitxDaemon daemon;
        std::optional<RunningProgram> program(std::in_place);
        VERIFY_EVENTUALLY(isConnected(*program));

        daemon.restart();
        VERIFY_EVENTUALLY(connections(*program) == 2 && isConnected(*program));

        QCOMPARE(program->terminate(), 0);
        program.emplace();
        VERIFY_EVENTUALLY(isConnected(*program));

        // The watchdog puts the socket back within ten seconds, and the addon finds it there.
        QVERIFY(QFile::remove(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/zemto-tolvane/bridge.sock"));
        VERIFY_EVENTUALLY(connections(*program) == 2 && isConnected(*program));

        const std::unique_ptr<Field> field = reportedField(*program);
        field->typeAndWait("ghbdtn ", "ghbdtn ");
        QVERIFY(program->shows("привет"));
    }

    void typingGoesOnWhileTheProgramIsStopped()
    {
        const FcitxDaemon daemon;
        RunningProgram program;
        VERIFY_EVENTUALLY(isConnected(program));
        const std::unique_ptr<Field> field = reportedField(program);
        program.process().sendSignal(SIGSTOP);
        field->typeAndWait("ghbdtn ghbdtn ghbdtn ", "ghbdtn ghbdtn ghbdtn ");
        program.process().sendSignal(SIGCONT);
        VERIFY_EVENTUALLY(program.log().count("Mismatch:") >= 1);
    }

    void refusesAnotherProgram()
    {
        RunningProgram program;
        VERIFY_EVENTUALLY(program.log().contains("Fcitx5 bridge: listening for the addon"));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray path =
            QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/zemto-tolvane/bridge.sock");
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QVERIFY(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        const QByteArray hello("\0\0\0\x0dHELLO\nproto=1", 17);
        QCOMPARE(::write(fd, hello.constData(), size_t(hello.size())), hello.size());
        pollfd socket = {fd, POLLIN, 0};
        QVERIFY2(eventually([&] { return ::poll(&socket, 1, 0) == 1; }), "Gave up waiting until the program answers");
        char byte = 0;
        QVERIFY(::read(fd, &byte, 1) <= 0); // Closed without a word.
        ::close(fd);
        VERIFY_EVENTUALLY(program.log().contains("refused a connection that is not this user's fcitx5"));
        QVERIFY(!program.log().contains(connectedLine));
    }
};

int main(int argc, char **argv)
{
    const TestDesktop desktop;
    const ScopedEnvironment inputMethod("QT_IM_MODULE", "fcitx");
    const QApplication application(argc, argv);
    TestFcitx5Route test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fcitx5route.moc"
