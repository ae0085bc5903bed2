#include "testing/environment.h"
#include "testing/files.h"
#include "testing/runningprogram.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"
#include "testing/waiting.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <csignal>

// To the program, this process is just another one: it has a text field, and owns and reads the clipboard.

namespace {

constexpr auto replaceKeys = "Ctrl+Alt+Shift+R";
constexpr auto convertKeys = "Ctrl+Alt+Shift+C";
constexpr auto learnKeys = "Ctrl+Alt+Shift+L";

PhysicalKeyboard &keyboard()
{
    return desktop().keyboard();
}

QClipboard &clipboard()
{
    return *QGuiApplication::clipboard();
}

QString clipboardText()
{
    return QString::fromUtf8(clipboard().mimeData()->data("text/plain"));
}

void copy(QMimeData *content)
{
    clipboard().setMimeData(content);
    QGuiApplication::sync();
    QVERIFY(clipboard().ownsClipboard());
}

void copy(const QString &text)
{
    auto *content = new QMimeData;
    content->setText(text);
    copy(content);
}

/// With the layout of index \a layout active, presses the keys that give \a keys on the layout meant, and selects all.
void typeOnTheOtherLayoutAndSelect(int layout, const QString &keys, const QString &meantLayout)
{
    desktop().lockLayout(layout);
    keyboard().type(keys, meantLayout);
    keyboard().tap("Ctrl+A");
}

class QtField : public QPlainTextEdit
{
public:
    explicit QtField(const QString &text)
        : QPlainTextEdit(text)
    {
        selectAll();
        show();
        waitUntil("the field has the focus", [this] { return hasFocus() && desktop().focusedWindow() == winId(); });
    }
};

/// Writes the clipboard once, as soon as another program has next written it: as a clipboard manager takes over what
/// it has just seen, or as the user copies at that moment.
class WriteAfterTheProgram
{
public:
    explicit WriteAfterTheProgram(const QString &text)
    {
        QObject::connect(&clipboard(), &QClipboard::changed, &m_context, [this, text](QClipboard::Mode mode) {
            if (mode != QClipboard::Clipboard || clipboard().ownsClipboard() || m_written)
                return;
            m_written = true;
            copy(text);
        });
    }

    bool written() const { return m_written; }

private:
    QObject m_context;
    bool m_written = false;
};

/// Bytes as they stand, where QMimeData would tidy a list of files.
class RawMimeData : public QMimeData
{
public:
    explicit RawMimeData(const QMap<QString, QByteArray> &content)
        : m_content(content)
    {
    }

    QStringList formats() const override { return m_content.keys(); }
    QVariant retrieveData(const QString &format, QMetaType /*type*/) const override { return m_content.value(format); }

private:
    QMap<QString, QByteArray> m_content;
};

} // namespace

class TestSelectedText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        // A pointer left where an earlier test clicked a card would rest on the next card, and hold it and the
        // hand-back of the clipboard for as long as it stays there.
        desktop().movePointer({0, 0});
        desktop().setLayouts({"us", "ru"});
        QFile::remove(RunningProgram::dataFile("learned_words.json"));
        RunningProgram::writeSettings(
            {{"hotkey_learn_enabled", true}, {"log_debug", true}, {"clipboard_restore_seconds", 5}});
    }

    void replacesInGtkField_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("meantLayout");
        QTest::newRow("under the Latin layout") << 0 << "привет мир"
                                                << "ru";
        QTest::newRow("under the other one") << 1 << "hello world"
                                             << "us";
    }

    void replacesInGtkField()
    {
        QFETCH(int, layout);
        QFETCH(QString, keys);
        QFETCH(QString, meantLayout);
        RunningProgram program;
        TextField field;
        copy("what the user copied");
        typeOnTheOtherLayoutAndSelect(layout, keys, meantLayout);
        // The hotkey ends the word in hand, and on a busy machine it can reach the program before the keys of the word
        // have; a user presses it on seeing the warning.
        VERIFY_EVENTUALLY(program.log().contains("Mismatch:"));

        // The modifiers are still down when the program sends its own keys.
        keyboard().press("Ctrl+Alt+Shift");
        keyboard().tap("R");
        QVERIFY(program.shows("Converted and replaced"));
        keyboard().release("Ctrl+Alt+Shift");
        COMPARE_EVENTUALLY(clipboardText(), "what the user copied");

        program.click("Switch to");
        QVERIFY(program.shows("Layout switched"));
        keyboard().type(keys, meantLayout);
        QCOMPARE(field.finish(), keys + keys);

        QCOMPARE(program.terminate(), 0);
        const QString everything = program.log() + program.process().errorOutput();
        QVERIFY2(everything.contains("[DEBUG]") && everything.contains("Mismatch:"), qPrintable(everything));
        for (const char *word : {"ghbdtn", "привет", "hello", "руддщ", "user copied"})
            QVERIFY2(!everything.contains(word), word);
    }

    void convertsAndLearnsInGtkField_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("meantLayout");
        QTest::addColumn<QString>("typed");
        QTest::newRow("under the Latin layout") << 0 << "привет"
                                                << "ru"
                                                << "ghbdtn";
        QTest::newRow("under the other one") << 1 << "hello"
                                             << "us"
                                             << "руддщ";
    }

    void convertsAndLearnsInGtkField()
    {
        QFETCH(int, layout);
        QFETCH(QString, keys);
        QFETCH(QString, meantLayout);
        QFETCH(QString, typed);
        RunningProgram program;
        TextField field;
        copy("what the user copied");
        typeOnTheOtherLayoutAndSelect(layout, keys, meantLayout);

        keyboard().tap(convertKeys);
        QVERIFY(program.shows("comes back in 5s"));
        QCOMPARE(clipboardText(), keys);
        COMPARE_EVENTUALLY(clipboardText(), "what the user copied");

        keyboard().tap(learnKeys);
        QVERIFY(program.shows("is saved"));
        QVERIFY(readFile(RunningProgram::dataFile("learned_words.json")).contains(typed.toUtf8()));
        QCOMPARE(clipboardText(), "what the user copied");
        // Neither action pastes, and no modifier of the hotkeys or of the copy is left down.
        keyboard().tap("End");
        keyboard().type("x", "us");
        QCOMPARE(field.finish(), typed + (layout == 0 ? "x" : "ч"));
    }

    void keepsTheLineEndsOfGtk()
    {
        const QString file = RunningProgram::dataFile("lines.txt");
        writeFile(file, "ghbdtn\nghbdtn");
        RunningProgram program;
        const ChildProcess editor("zenity", {"--text-info", "--editable", "--filename", file});
        desktop().waitForWindowOf(editor.id());
        keyboard().tap("Ctrl+A");
        keyboard().tap("Ctrl+C");
        COMPARE_EVENTUALLY(clipboardText(), "ghbdtn\nghbdtn");

        keyboard().tap(replaceKeys);
        QVERIFY(program.shows("Converted and replaced"));
        COMPARE_EVENTUALLY(clipboardText(), "ghbdtn\nghbdtn");
        keyboard().tap("Ctrl+A");
        keyboard().tap("Ctrl+C");
        COMPARE_EVENTUALLY(clipboardText(), "привет\nпривет");
    }

    void givesEveryFormatBack()
    {
        const QMap<QString, QByteArray> content = {
            {"text/plain", "grüße\nшлях"},
            {"text/html", "<b>bold</b>"},
            {"text/uri-list", "# a remark\nfile:///tmp/a%20b\nfile:///tmp/c"},
            {"application/x-own", QByteArray("\0\1\xff", 3)},
        };
        RunningProgram program;
        const QtField field("руддщ");
        copy(new RawMimeData(content));
        desktop().lockLayout(1);

        keyboard().tap(replaceKeys);
        COMPARE_EVENTUALLY(field.toPlainText(), "hello");
        VERIFY_EVENTUALLY(clipboard().mimeData()->hasFormat("application/x-own"));
        for (const auto &[format, bytes] : content.asKeyValueRange())
            QCOMPARE(clipboard().mimeData()->data(format), bytes);
    }

    void convertsAndGivesAnImageBack()
    {
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(QColor(10, 200, 30, 128));
        image.setPixelColor(3, 4, Qt::red);
        RunningProgram program;
        QtField field("ghbdtn");
        clipboard().setImage(image);

        keyboard().tap(convertKeys);
        QVERIFY(program.shows("comes back in 5s"));
        QCOMPARE(clipboardText(), "привет");
        QCOMPARE(clipboard().mimeData()->data("x-kde-passwordManagerHint"), "secret");
        QCOMPARE(field.toPlainText(), "ghbdtn");

        // A second action before the image is due must not take the first result for the user's own.
        keyboard().tap(replaceKeys);
        COMPARE_EVENTUALLY(field.toPlainText(), "привет");
        VERIFY_EVENTUALLY(clipboard().mimeData()->hasImage());
        QCOMPARE(clipboard().image().convertToFormat(QImage::Format_ARGB32), image);
    }

    void tellsAClipboardManagerFromANewCopy_data()
    {
        QTest::addColumn<QString>("hotkey");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("clipboardAfter");
        const auto row = [](const char *name, const char *hotkey, const QString &written, const QString &card,
                            const QString &field, const QString &clipboardAfter) {
            QTest::newRow(name) << QString(hotkey) << written << card << field << clipboardAfter;
        };
        const QString users = "what the user copied";
        // As a clipboard manager does, or an application that writes its copy twice.
        row("the selection again, convert", convertKeys, "ghbdtn",
            "Paste with Ctrl+V. Your previous clipboard comes back in 5s.", "ghbdtn", users);
        row("the selection again, replace", replaceKeys, "ghbdtn", "your previous clipboard will be restored", "привет",
            users);
        row("a new copy, convert", convertKeys, "copied meanwhile", "Clipboard kept changing", "ghbdtn",
            "copied meanwhile");
        row("a new copy, replace", replaceKeys, "copied meanwhile", "Clipboard kept changing", "ghbdtn",
            "copied meanwhile");
    }

    void tellsAClipboardManagerFromANewCopy()
    {
        QFETCH(QString, hotkey);
        QFETCH(QString, written);
        QFETCH(QString, card);
        QFETCH(QString, field);
        QFETCH(QString, clipboardAfter);
        RunningProgram program;
        const QtField selected("ghbdtn");
        copy("what the user copied");
        // The program copies the selection, then puts the clipboard back, and this writes it again at once.
        const WriteAfterTheProgram writer(written);

        keyboard().tap(hotkey);
        QVERIFY(program.shows(card));
        QVERIFY(writer.written());
        COMPARE_EVENTUALLY(selected.toPlainText(), field);
        COMPARE_EVENTUALLY(clipboardText(), clipboardAfter);
    }

    void takesOverTheHandBackWhenATextGoesToTheClipboardDirectly_data()
    {
        QTest::addColumn<QString>("hotkey");
        QTest::addColumn<QString>("card");
        QTest::newRow("convert") << convertKeys << "Paste with Ctrl+Shift+V. Your previous clipboard comes back in 5s.";
        QTest::newRow("replace") << replaceKeys
                                 << "then paste with Ctrl+Shift+V. Your previous clipboard comes back in 5s.";
    }

    void takesOverTheHandBackWhenATextGoesToTheClipboardDirectly()
    {
        QFETCH(QString, hotkey);
        QFETCH(QString, card);
        RunningProgram program;
        const ChildProcess terminal("xterm");
        const quintptr terminalWindow = desktop().waitForWindowOf(terminal.id());
        const QtField field("ghbdtn");
        copy("what the user copied");
        keyboard().tap(convertKeys);
        QVERIFY(program.shows("comes back in 5s"));
        QCOMPARE(clipboardText(), "привет");

        // Read from the primary selection, which leaves the clipboard as it is: the converted text goes there
        // directly, and the user's earlier clipboard comes back after it.
        desktop().activate(terminalWindow);
        clipboard().setText("vbh", QClipboard::Selection);
        QGuiApplication::sync();
        keyboard().tap(hotkey);
        QVERIFY(program.shows(card));
        QCOMPARE(clipboardText(), "мир");
        COMPARE_EVENTUALLY(clipboardText(), "what the user copied");
    }

    void learnsAWord()
    {
        RunningProgram program;
        const QtField field(" Толвана ");
        copy("what the user copied");
        keyboard().tap(learnKeys);
        QVERIFY(program.shows("is saved"));
        QVERIFY(readFile(RunningProgram::dataFile("learned_words.json")).contains("толвана"));
        QCOMPARE(clipboardText(), "what the user copied");
    }

    void offersToLearnWhatItWillNotReplace()
    {
        RunningProgram program;
        const QtField field("ghjcnhfycndjdfybt");
        keyboard().tap(replaceKeys);
        QVERIFY(program.shows("Not in the dictionary"));
        QCOMPARE(field.toPlainText(), "ghjcnhfycndjdfybt");

        program.click("Learn \"");
        QVERIFY(program.shows("is saved"));
        keyboard().tap(replaceKeys);
        COMPARE_EVENTUALLY(field.toPlainText(), "пространствование");
    }

    void pastesNothingWithoutASelection_data()
    {
        QTest::addColumn<bool>("copiedWhileBusy");
        QTest::newRow("copied earlier") << false;
        // The notice of that copy then waits beside the hotkey, and must not pass for the result of the program's.
        QTest::newRow("copied just before, while the program was busy") << true;
    }

    void pastesNothingWithoutASelection()
    {
        QFETCH(bool, copiedWhileBusy);
        RunningProgram program;
        TextField field;
        keyboard().type("ok");
        if (copiedWhileBusy)
            program.process().sendSignal(SIGSTOP);
        copy("ghbdtn");
        keyboard().tap(replaceKeys);
        if (copiedWhileBusy)
            program.process().sendSignal(SIGCONT);
        QVERIFY(program.shows("Nothing copied"));
        QCOMPARE(field.finish(), "ok");
        QCOMPARE(clipboardText(), "ghbdtn");
    }

    void sendsNoCtrlCToATerminal_data()
    {
        QTest::addColumn<bool>("selectedWhileBusy");
        QTest::newRow("selected earlier") << false;
        // The notice of that selection then waits beside the hotkey.
        QTest::newRow("selected just before, while the program was busy") << true;
    }

    void sendsNoCtrlCToATerminal()
    {
        QFETCH(bool, selectedWhileBusy);
        const QString received = RunningProgram::dataFile("received");
        QFile::remove(received);
        RunningProgram program;
        const ChildProcess terminal("xterm", {"-e", "sh", "-c", "stty raw; cat >\"$0\"", received});
        desktop().waitForWindowOf(terminal.id());
        VERIFY_EVENTUALLY(QFile::exists(received));
        if (selectedWhileBusy)
            program.process().sendSignal(SIGSTOP);
        clipboard().setText("ghbdtn", QClipboard::Selection);
        QGuiApplication::sync();

        keyboard().tap(replaceKeys);
        if (selectedWhileBusy)
            program.process().sendSignal(SIGCONT);
        QVERIFY(program.shows("Converted: paste it yourself"));
        QCOMPARE(clipboardText(), "привет");
        keyboard().type("x");
        COMPARE_EVENTUALLY(readFile(received), "x");
    }
};

DESKTOP_TEST_MAIN(TestSelectedText, QApplication)

#include "tst_selectedtext.moc"
