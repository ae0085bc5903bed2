#include "bridgepeer.h"

#include "fcitx5/protocol/codec.h"
#include "testing/childprocess.h"
#include "testing/dbuscall.h"
#include "testing/environment.h"
#include "testing/fcitxdaemon.h"
#include "testing/files.h"
#include "testing/keyboard.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <csignal>

using namespace tolvane_bridge;

/// One of the properties with which a client makes an input context on Fcitx5's D-Bus front end.
struct ContextProperty
{
    QString name;
    QString value;
};
Q_DECLARE_METATYPE(ContextProperty)

QDBusArgument &operator<<(QDBusArgument &argument, const ContextProperty &property)
{
    argument.beginStructure();
    argument << property.name << property.value;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ContextProperty &property)
{
    argument.beginStructure();
    argument >> property.name >> property.value;
    argument.endStructure();
    return argument;
}

namespace {

constexpr auto controlAltShift = 4 | 8 | 1;
constexpr auto control = 4;
constexpr auto answerTime = std::chrono::seconds(5);

/// A text field of this process with the keyboard focus, which reaches Fcitx5 through Qt's fcitx module. It sits in a
/// window of its own, as fields do, so that the focus can leave it for the window and come back.
template<typename Widget = QLineEdit>
class Field
{
public:
    explicit Field(const std::function<void(Widget &)> &setUp = {})
    {
        if (setUp)
            setUp(*m_widget);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_widget);
        m_window.resize(400, 60);
        m_window.show();
        desktop().activate(m_window.winId());
        m_window.activateWindow();
        m_widget->setFocus();
        waitUntil("the field has the focus", [this] { return m_widget->hasFocus(); });
    }
    Widget &operator*() { return *m_widget; }
    Widget *operator->() { return m_widget; }

    /// Gives the field the focus anew, as a click beside it and back into it would: Qt's module ends the field's
    /// focus in Fcitx5 and begins it again.
    void refocus()
    {
        m_widget->clearFocus();
        m_widget->setFocus();
    }

private:
    QWidget m_window;
    Widget *m_widget = new Widget(&m_window);
};

QString textOf(const QLineEdit &field)
{
    return field.text();
}

QString textOf(const QPlainTextEdit &field)
{
    return field.toPlainText();
}

/// The context of the last FOCUS of the program whose capabilities hold the word; empty if there is none.
std::string lastFocusWith(const BridgePeer &peer, const QString &capability, const QString &program)
{
    std::string ctx;
    for (const Message &message : peer.received()) {
        if (message.type == kFocus && valueOf(message, "program") == program
            && valueOf(message, "caps").split(',').contains(capability)) {
            ctx = message.get("ctx");
        }
    }
    return ctx;
}

/// The context of the last FOCUS of the program; empty if there is none.
std::string lastFocusOf(const BridgePeer &peer, const QString &program)
{
    std::string ctx;
    for (const Message &message : peer.received()) {
        if (message.type == kFocus && valueOf(message, "program") == program)
            ctx = message.get("ctx");
    }
    return ctx;
}

/// Whether the last focus of the program that the addon reported has ended since.
bool focusEnded(const BridgePeer &peer, const QString &program)
{
    std::string focused;
    bool ended = false;
    for (const Message &message : peer.received()) {
        if (message.type == kFocus && valueOf(message, "program") == program) {
            focused = message.get("ctx");
            ended = false;
        } else if (message.type == kBlur && !focused.empty() && message.get("ctx") == focused) {
            ended = true;
        }
    }
    return ended;
}

/// Returns once Fcitx5 has read everything that this process sent it through the X server before: Fcitx5 hears of a
/// new primary selection from the server, after those.
void waitForFcitx5ToReadTheServer(BridgePeer &peer, const std::string &ctx)
{
    static int round = 0;
    const QString marker = QString("mark %1").arg(++round);
    QGuiApplication::clipboard()->setText(marker, QClipboard::Selection);
    waitUntil("Fcitx5 reads the primary selection",
              [&] { return valueOf(peer.request(Message(kGetPrimary).set("ctx", ctx), kPrimary), "text") == marker; });
}

/// The context id of the last FOCUS of a field of this process whose capabilities hold the word, once the field has
/// the focus in Fcitx5 for good. Qt begins the focus once it has the field's context, after its note about the field
/// through the X server, which may end the focus when Fcitx5 reads it (see FcitxDaemon::focusesFieldOf); so once
/// Fcitx5 has read the note, a field without the focus is given it anew.
template<typename Widget>
std::string focusWith(BridgePeer &peer, Field<Widget> &field, const QString &capability = "surrounding")
{
    const QString program = QCoreApplication::applicationName();
    waitUntil("the addon reports the field", [&] { return !lastFocusOf(peer, program).empty(); });
    waitForFcitx5ToReadTheServer(peer, lastFocusOf(peer, program));
    if (!FcitxDaemon::focusesFieldOf(program))
        field.refocus();
    std::string ctx;
    if (!eventually([&] {
            ctx = lastFocusWith(peer, capability, program);
            return !ctx.empty() && FcitxDaemon::focusesFieldOf(program);
        })) {
        qWarning() << peer.receivedTypes();
        qFatal("Fcitx5 did not report the field with %s, or did not give it the focus", qPrintable(capability));
    }
    return ctx;
}

/// An input context of this process on Fcitx5's D-Bus front end, as a toolkit makes one, whose keys carry the
/// modifiers that it gives them, as a field's keys do: the X server need not hold those down at that moment.
class BusContext
{
public:
    explicit BusContext(const QString &program)
    {
        qDBusRegisterMetaType<ContextProperty>();
        qDBusRegisterMetaType<QList<ContextProperty>>();
        QDBusMessage create = QDBusMessage::createMethodCall("org.fcitx.Fcitx5", "/org/freedesktop/portal/inputmethod",
                                                             "org.fcitx.Fcitx.InputMethod1", "CreateInputContext");
        create << QVariant::fromValue(QList<ContextProperty>{{"program", program}});
        const QDBusMessage reply = callWithin(QDBusConnection::sessionBus(), create, answerTime);
        if (reply.type() != QDBusMessage::ReplyMessage)
            qFatal("Fcitx5 made no input context: %s", qPrintable(reply.errorMessage()));
        m_path = reply.arguments().value(0).value<QDBusObjectPath>().path();
        call("FocusIn");
    }

    /// Presses and releases the key with the modifiers, as the field hands it to Fcitx5.
    void tap(uint keysym, const QString &key, uint states)
    {
        for (const bool release : {false, true})
            call("ProcessKeyEvent", {keysym, keyCodeOf(key), states, release, 0U});
    }

private:
    void call(const char *method, const QVariantList &arguments = {})
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall("org.fcitx.Fcitx5", m_path, "org.fcitx.Fcitx.InputContext1", method);
        message.setArguments(arguments);
        if (callWithin(QDBusConnection::sessionBus(), message, answerTime).type() != QDBusMessage::ReplyMessage)
            qFatal("Fcitx5 did not answer %s", method);
    }

    QString m_path;
};

/// Everything the addon sent before it answered a request made now.
void settle(BridgePeer &peer)
{
    peer.request(Message(kGetSurrounding).set("ctx", "0"), kSurrounding);
}

int countOf(const BridgePeer &peer, const char *type)
{
    return int(std::count_if(peer.received().begin(), peer.received().end(),
                             [type](const Message &message) { return message.type == type; }));
}

QString hotkeyList(const QString &keys, int id)
{
    return QString("%1:%2:%3").arg(id).arg(keyCodeOf(keys)).arg(controlAltShift);
}

/// Types the text and waits until the field shows it after what it held. Where each key gives one character, the
/// keys go one at a time, each once the field shows the one before: Fcitx5 may reorder a burst of keys that no hand
/// could type, and a busy machine with a newer Fcitx5 does so even for a few.
template<typename Widget>
void typeInto(Field<Widget> &field, const QString &keys, const QString &expected)
{
    const QString before = textOf(*field);
    const auto awaitShown = [&](const QString &shown) {
        if (!eventually([&] { return textOf(*field) == before + shown; }))
            qFatal("The field shows \"%s\" after \"%s\" was typed", qPrintable(textOf(*field)), qPrintable(keys));
    };
    if (keys.size() != expected.size()) {
        desktop().keyboard().type(keys);
        awaitShown(expected);
        return;
    }
    for (qsizetype typed = 1; typed <= keys.size(); ++typed) {
        desktop().keyboard().type(keys.mid(typed - 1, 1));
        awaitShown(expected.left(typed));
    }
}

/// The next line of the process, while this process goes on serving its own fields.
QString nextLine(ChildProcess &process)
{
    if (!eventually([&] { return process.canReadLine(); }))
        return {};
    return process.readLine();
}

/// The next line of the process that begins with the text, skipping the others; empty if none comes.
QString nextStartingWith(ChildProcess &process, const QString &text)
{
    for (QString line = nextLine(process); !line.isEmpty(); line = nextLine(process)) {
        if (line.startsWith(text))
            return line;
    }
    return {};
}

/// Whether any field of any message holds the text.
bool anyValueHolds(const BridgePeer &peer, const QString &text)
{
    return std::any_of(peer.received().begin(), peer.received().end(), [&](const Message &message) {
        return std::any_of(message.fields.begin(), message.fields.end(),
                           [&](const auto &field) { return QString::fromStdString(field.second).contains(text); });
    });
}

/// What one connection of the addon looks like, from the program's side.
struct Session
{
    Session() { peer.waitForHello(); }

    BridgePeer peer;
    FcitxDaemon daemon;
};

} // namespace

class TestAddonInDaemon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theLibraryExportsOnlyItsFactoryAndLinksNoQt()
    {
        const QString library = BUILT_ADDON_LIBRARY;
        const QStringList symbols = runProgram("nm", {"-D", "--defined-only", "--format=just-symbols", library})
                                        .split('\n', Qt::SkipEmptyParts);
        QCOMPARE(symbols, QStringList({"fcitx_addon_factory_instance"}));
        const QString needed = runProgram("readelf", {"-d", library});
        QVERIFY(!needed.contains("libQt"));
    }

    void aConnectionBeginsWithHelloAndTheReservedChords()
    {
        Session session;
        BridgePeer &peer = session.peer;
        // Sent together, they may still come in two reads.
        COMPARE_EVENTUALLY(peer.receivedTypes(), QStringList({"HELLO", "RESERVED"}));

        const Message hello = peer.received().front();
        QCOMPARE(valueOf(hello, "proto"), "1");
        QCOMPARE(valueOf(hello, "addon_version"), "1.0.2");
        QVERIFY(QRegularExpression("^5\\.\\d+\\.\\d+$").match(valueOf(hello, "fcitx5_version")).hasMatch());
        const QRegularExpression core("NEEDED.*\\[(libFcitx5Core\\.so\\.\\d+)\\]");
        QCOMPARE(valueOf(hello, "soname"), core.match(runProgram("readelf", {"-d", BUILT_ADDON_LIBRARY})).captured(1));

        const QStringList chords = valueOf(peer.received()[1], "chords").split(',');
        QVERIFY2(chords.contains("Control+space"), qPrintable(chords.join(' ')));
        QCOMPARE(QSet<QString>(chords.begin(), chords.end()).size(), chords.size());

        // A focused field is announced; after a reconnect it is announced again, after HELLO and RESERVED.
        Field field;
        const std::string ctx = focusWith(peer, field);
        const auto im = std::find_if(peer.received().rbegin(), peer.received().rend(),
                                     [](const Message &message) { return message.type == kIm; });
        QVERIFY(im != peer.received().rend());
        QCOMPARE(im->get("ctx"), ctx);
        QCOMPARE(valueOf(*im, "im"), "keyboard-us");
        QCOMPARE(valueOf(*im, "group"), "Default");
        QCOMPARE(valueOf(*im, "items"), "keyboard-us,keyboard-ru");
        QCOMPARE(valueOf(*im, "all"), "keyboard-us,keyboard-ru");

        // Fcitx5 has read the toolkit's note about the field, so nothing but a user ends its focus there any more.
        peer.dropClient();
        if (!eventually([&] { return peer.connections() == 2 && peer.received().size() >= 4; })) {
            qWarning() << "connections" << peer.connections() << peer.receivedTypes();
            qWarning().noquote() << session.daemon.log();
            QFAIL("The addon did not reconnect, or did not announce the focused field");
        }
        QCOMPARE(peer.receivedTypes().mid(0, 4), QStringList({"HELLO", "RESERVED", "FOCUS", "IM"}));
        QCOMPARE(peer.received()[2].get("ctx"), ctx);
        QCOMPARE(session.daemon.logCount("Tolvane bridge: connected to the application"), 2);
        QCOMPARE(session.daemon.logCount("Tolvane bridge: disconnected from the application"), 1);
    }

    void eachKeyPressIsReportedOnce()
    {
        Session session;
        BridgePeer &peer = session.peer;
        Field field;
        const std::string ctx = focusWith(peer, field);
        typeInto(field, "ab c", "ab c");
        COMPARE_EVENTUALLY(peer.keyTexts(), QStringList({"a", "b", " ", "c"}));
        for (const Message &key : peer.received()) {
            if (key.type != kKey)
                continue;
            QCOMPARE(key.get("ctx"), ctx);
            QCOMPARE(valueOf(key, "im"), "keyboard-us");
            QCOMPARE(valueOf(key, "physical"), "1");
        }

        // Under a Russian keyboard the letter comes back from the input method as a commit: still one report.
        const Message switched = peer.request(Message(kSwitch).set("ctx", ctx).set("im", "keyboard-ru"), kResult);
        QCOMPARE(valueOf(switched, "ok"), "1");
        typeInto(field, "f", "а");
        COMPARE_EVENTUALLY(peer.keyTexts(), QStringList({"a", "b", " ", "c", "а"}));
        QCOMPARE(valueOf(peer.received().back(), "im"), "keyboard-ru");

        // A Control chord has no text, except Control+BackSpace; Control itself is a key without text.
        desktop().keyboard().tap("Ctrl+BackSpace");
        COMPARE_EVENTUALLY(peer.keyTexts().size(), 7);
        QCOMPARE(peer.keyTexts().mid(5), QStringList({"", "\u007F"}));

        // A key without text goes with its keysym and modifiers, by which the program tells a cursor key or a
        // shortcut; a key with text goes without.
        desktop().keyboard().tap("Left");
        desktop().keyboard().tap("Ctrl+A");
        COMPARE_EVENTUALLY(peer.keyTexts().size(), 10);
        QStringList keys;
        for (const Message &key : peer.received()) {
            if (key.type == kKey)
                keys.append(valueOf(key, "sym") + ':' + valueOf(key, "states"));
        }
        // Control+ф: the Russian keyboard is still on.
        QCOMPARE(keys.mid(4), QStringList({":", "65507:0", ":", "65361:0", "65507:0", "1734:4"}));
    }

    /// Under a layout other than the group's own, Fcitx5 makes a key's modifiers anew from what the X server last told
    /// it, which can be behind the key: those that came with the key count.
    void aKeyHasTheModifiersThatCameWithIt()
    {
        Session session;
        BridgePeer &peer = session.peer;
        peer.send(Message(kHotkeys).set("list", hotkeyList("l", 3).toStdString()));
        BusContext field("keysource");
        waitUntil("the addon reports the context", [&] { return !lastFocusOf(peer, "keysource").empty(); });
        const std::string ctx = lastFocusOf(peer, "keysource");
        const Message switched = peer.request(Message(kSwitch).set("ctx", ctx).set("im", "keyboard-ru"), kResult);
        QCOMPARE(valueOf(switched, "ok"), "1");

        field.tap(0xff08, "BackSpace", control);
        COMPARE_EVENTUALLY(peer.keyTexts(), QStringList({"\u007F"}));
        field.tap('l', "l", controlAltShift);
        const std::optional<Message> hotkey = peer.next(kHotkey);
        QVERIFY(hotkey);
        QCOMPARE(valueOf(*hotkey, "id"), "3");
    }

    void hotkeysAreTakenBeforeAnyInputMethod()
    {
        Session session;
        BridgePeer &peer = session.peer;
        Field field;
        focusWith(peer, field);
        peer.send(Message(kHotkeys).set("list", (hotkeyList("l", 3) + "," + hotkeyList("k", 4)).toStdString()));
        settle(peer);
        desktop().keyboard().tap("Ctrl+Alt+Shift+K");
        std::optional<Message> hotkey = peer.next(kHotkey);
        QVERIFY(hotkey);
        QCOMPARE(valueOf(*hotkey, "id"), "4");

        // A list that does not parse leaves the table as it was; muted, hotkeys still fire but keys are not reported.
        peer.send(Message(kHotkeys).set("list", "1:0:4"));
        peer.send(Message(kMute).set("on", "1"));
        settle(peer);
        const int keysBefore = countOf(peer, kKey);
        desktop().keyboard().tap("Ctrl+Alt+Shift+L");
        hotkey = peer.next(kHotkey);
        QVERIFY(hotkey);
        QCOMPARE(valueOf(*hotkey, "id"), "3");
        typeInto(field, "m", "m");
        settle(peer);
        QCOMPARE(countOf(peer, kKey), keysBefore);
        QCOMPARE(countOf(peer, kHotkey), 2);

        // Only "1" mutes.
        peer.send(Message(kMute).set("on", "true"));
        settle(peer);
        typeInto(field, "n", "n");
        COMPARE_EVENTUALLY(peer.keyTexts().mid(keysBefore), QStringList({"n"}));

        // A new connection starts without hotkeys and unmuted: the chord is typing again, Control and all.
        peer.send(Message(kMute).set("on", "1"));
        peer.dropClient();
        peer.waitForHello();
        desktop().keyboard().tap("Ctrl+Alt+Shift+L");
        COMPARE_EVENTUALLY(peer.keyTexts(), QStringList({"", "", "", ""}));
        QCOMPARE(countOf(peer, kHotkey), 0);
    }

    void requestsAreCarriedOut()
    {
        Session session;
        BridgePeer &peer = session.peer;
        Field field;
        const std::string ctx = focusWith(peer, field);
        typeInto(field, "hello world", "hello world");
        field->setSelection(6, 5);

        Message surrounding;
        QVERIFY(eventually([&] {
            surrounding = peer.request(Message(kGetSurrounding).set("ctx", ctx), kSurrounding);
            return valueOf(surrounding, "source") == "field";
        }));
        QCOMPARE(valueOf(surrounding, "ok"), "1");
        QCOMPARE(valueOf(surrounding, "text"), "hello world");
        QCOMPARE(valueOf(surrounding, "anchor") + "-" + valueOf(surrounding, "cursor"), "6-11");
        QCOMPARE(valueOf(peer.request(Message(kGetSurrounding).set("ctx", "0"), kSurrounding), "ok"), "0");

        // The primary selection, as Fcitx5's clipboard addon sees it; also for a context it does not know.
        QGuiApplication::clipboard()->setText("world", QClipboard::Selection);
        COMPARE_EVENTUALLY(valueOf(peer.request(Message(kGetPrimary).set("ctx", "1"), kPrimary), "text"), "world");

        for (const char *stale : {"", "worl"}) {
            const Message refused =
                peer.request(Message(kReplace).set("ctx", ctx).set("selected", stale).set("text", "there"), kResult);
            QCOMPARE(valueOf(refused, "ok") + " " + valueOf(refused, "detail"), "0 the selection changed");
        }
        const Message replaced =
            peer.request(Message(kReplace).set("ctx", ctx).set("selected", "world").set("text", "there"), kResult);
        QCOMPARE(valueOf(replaced, "ok") + " " + valueOf(replaced, "detail"), "1 ");
        COMPARE_EVENTUALLY(field->text(), "hello there");

        // Types it does not know are ignored (one in lower case would not even be a message).
        const int primaryReplies = countOf(peer, kPrimary);
        peer.send(Message("GETPRIMARY").set("req", "900"));
        peer.send(Message("MUTED").set("on", "1"));
        const Message switched = peer.request(Message(kSwitch).set("im", "keyboard-ru"), kResult);
        QCOMPARE(valueOf(switched, "ok") + " " + valueOf(switched, "detail"), "1 the input method did not change");
        QCOMPARE(peer.receivedTypes().mid(peer.receivedTypes().lastIndexOf("IM") + 1), QStringList({"RESULT"}));
        QCOMPARE(valueOf(peer.received()[peer.receivedTypes().lastIndexOf("IM")], "im"), "keyboard-ru");
        QCOMPARE(countOf(peer, kPrimary), primaryReplies);
        const Message nowhere = peer.request(Message(kSwitch).set("im", "keyboard-de"), kResult);
        QCOMPARE(valueOf(nowhere, "ok") + " " + valueOf(nowhere, "detail"), "0 not in any group");
        QVERIFY(!peer.keyTexts().join("").contains("there"));

        const auto setGroup = [&](const char *items) {
            const Message reply = peer.request(Message(kSetGroup).set("items", items).set("merge", "1"), kResult);
            return valueOf(reply, "ok") + " " + valueOf(reply, "detail");
        };
        QCOMPARE(setGroup(""), "0 no input methods");
        QCOMPARE(setGroup("keyboard-us,,keyboard-ru"), "0 unknown input method");
        QCOMPARE(setGroup("keyboard-ru,keyboard-us"), "1 ");
        // Saved at once, in the new order.
        const QString profile = qEnvironmentVariable("XDG_CONFIG_HOME") + "/fcitx5/profile";
        QVERIFY(readFile(profile).indexOf("Name=keyboard-ru") < readFile(profile).indexOf("Name=keyboard-us"));
        QVERIFY(readFile(profile).contains("Default Layout=us\n"));
        // A layout that the new group lacks would be a keyboard the user never had.
        QCOMPARE(setGroup("keyboard-de,keyboard-ru"), "1 ");
        QVERIFY2(readFile(profile).contains("Default Layout=de\n"), readFile(profile).constData());
    }

    void aTextTooLargeToSendKeepsTheConnection()
    {
        Session session;
        BridgePeer &peer = session.peer;
        Field<QPlainTextEdit> field;
        const std::string ctx = focusWith(peer, field);
        field->setPlainText(QString(70000, 'x'));
        field->moveCursor(QTextCursor::End);
        Message reply;
        QVERIFY(eventually([&] {
            reply = peer.request(Message(kGetSurrounding).set("ctx", ctx), kSurrounding);
            return valueOf(reply, "ok") == "0";
        }));
        QCOMPARE(reply.fields.size(), 2u);
        QCOMPARE(peer.connections(), 1);
        typeInto(field, "y", "y");
        COMPARE_EVENTUALLY(peer.keyTexts(), QStringList({"y"}));
    }

    void aBadFrameEndsOnlyThatConnection_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("length 0") << QByteArray::fromHex("00000000");
        QTest::newRow("length 65537") << QByteArray::fromHex("00010001") + QByteArray(65537, 'x');
        QTest::newRow("malformed") << QByteArray::fromHex("00000006") + "MUTE\n\n";
        QTest::newRow("not UTF-8") << QByteArray::fromHex("00000008") + "MUTE\no=\xC0";
    }

    void aBadFrameEndsOnlyThatConnection()
    {
        QFETCH(QByteArray, bad);
        Session session;
        BridgePeer &peer = session.peer;
        Field field;
        focusWith(peer, field);

        // A frame in pieces is one request.
        const QByteArray frame = QByteArray::fromStdString(encode(Message(kGetPrimary).set("req", "77")));
        for (const QByteArray &piece : {frame.left(2), frame.mid(2, 5), frame.mid(7)}) {
            peer.sendBytes(piece);
            QTest::qWait(0);
        }
        QVERIFY(peer.next(kPrimary));

        peer.sendBytes(bad);
        waitUntil("the addon reconnects", [&] { return peer.connections() == 2 && peer.isConnected(); });
        peer.waitForHello();
        typeInto(field, "ok", "ok");
        COMPARE_EVENTUALLY(peer.keyTexts(), QStringList({"o", "k"}));
    }

    void aPasswordFieldIsNeverWatched()
    {
        Session session;
        BridgePeer &peer = session.peer;
        peer.send(Message(kHotkeys).set("list", hotkeyList("l", 3).toStdString()));
        settle(peer);

        // Qt turns input methods off in a password field, so Fcitx5 never hears of it.
        {
            Field<QLineEdit> field([](QLineEdit &edit) { edit.setEchoMode(QLineEdit::Password); });
            desktop().keyboard().tap("Ctrl+Alt+Shift+L");
            typeInto(field, "qtsecret", "qtsecret");
            settle(peer);
            QCOMPARE(countOf(peer, kKey) + countOf(peer, kHotkey), 0);
        }

        // A GTK field tells Fcitx5 that it is one: it is named, but nothing typed in it is reported, hotkeys included.
        const ScopedEnvironment gtk("GTK_IM_MODULE", "fcitx");
        std::optional<TextField> field;
        field.emplace(QStringList{"--hide-text"});
        // A focus that Fcitx5 ended before it knew the field for one comes back with a key, and keys there are not
        // reported.
        std::string ctx;
        bool answered = false;
        waitUntil("the addon reports the password field", [&] {
            ctx = lastFocusWith(peer, "password", "zenity");
            if (ctx.empty() && !answered && focusEnded(peer, "zenity")) {
                answered = true;
                desktop().keyboard().tap("Shift");
            }
            return !ctx.empty();
        });
        desktop().keyboard().tap("Ctrl+Alt+Shift+L");
        desktop().keyboard().type("gtksecret");
        desktop().keyboard().tap("Left");
        // The input method follows the focus report, in the same or a later read.
        VERIFY_EVENTUALLY(std::any_of(peer.received().begin(), peer.received().end(), [&](const Message &message) {
            return message.type == kIm && message.get("ctx") == ctx;
        }));

        // Its text can be neither read nor replaced, not even through the primary selection.
        QGuiApplication::clipboard()->setText("gtksecret", QClipboard::Selection);
        const Message replaced =
            peer.request(Message(kReplace).set("ctx", ctx).set("selected", "gtksecret").set("text", "x"), kResult);
        QCOMPARE(valueOf(replaced, "ok") + " " + valueOf(replaced, "detail"), "0 not available");
        const Message surrounding = peer.request(Message(kGetSurrounding).set("ctx", ctx), kSurrounding);
        QCOMPARE(surrounding.fields.size(), 2u);
        QCOMPARE(valueOf(surrounding, "ok"), "0");
        const Message primary = peer.request(Message(kGetPrimary).set("ctx", ctx), kPrimary);
        QCOMPARE(primary.fields.size(), 2u);
        QCOMPARE(valueOf(primary, "ok"), "0");

        // The field has its keys from Fcitx5 by the time it shows them, and closing it ends the context.
        QCOMPARE(field->finish(), "gtksecret");
        field.reset();
        const std::optional<Message> blur = peer.next(kBlur);
        QVERIFY(blur);
        QCOMPARE(blur->get("ctx"), ctx);
        QCOMPARE(countOf(peer, kKey) + countOf(peer, kHotkey), 0);
        QVERIFY(!anyValueHolds(peer, "secret"));
    }

    void typingGoesOnWhileTheProgramIsStoppedOrAbsent()
    {
        const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        std::optional<ChildProcess> program;
        program.emplace(PROBE_PATH, QStringList{runtimeFolder});
        QCOMPARE(nextLine(*program), "LISTENING");
        FcitxDaemon daemon;
        QCOMPARE(nextLine(*program), "HELLO");
        Field<QPlainTextEdit> field;
        // Once the toolkit has begun the focus, every key of the field goes through Fcitx5, and a key gives back a
        // focus that Fcitx5 ended before it knew what the field offers.
        const QString focused = nextStartingWith(*program, "FOCUS");
        typeInto(field, "a", "a");
        if (focused != "FOCUS surrounding")
            QCOMPARE(nextStartingWith(*program, "FOCUS surrounding"), "FOCUS surrounding");
        QCOMPARE(nextStartingWith(*program, "KEY"), "KEY a");

        // Far more reports than the socket's buffer holds: the addon keeps the rest and must not wait for the program.
        program->sendSignal(SIGSTOP);
        const QString keys = "bcdefghij ";
        const QString burst = keys.repeated(60);
        QElapsedTimer typing;
        typing.start();
        for (int round = 0; round < 60; ++round)
            typeInto(field, keys, keys);
        qInfo() << burst.size() << "keys reached the field in" << typing.elapsed() << "ms";
        program->sendSignal(SIGCONT);
        for (const QChar key : burst)
            QCOMPARE(nextStartingWith(*program, "KEY"), "KEY " + QString(key));
        QCOMPARE(daemon.logCount("Tolvane bridge: disconnected from the application"), 0);

        // Without a program, too.
        program.reset();
        typeInto(field, "without", "without");
        program.emplace(PROBE_PATH, QStringList{runtimeFolder});
        QCOMPARE(nextLine(*program), "LISTENING");
        QCOMPARE(nextLine(*program), "HELLO");
        QCOMPARE(nextStartingWith(*program, "FOCUS surrounding"), "FOCUS surrounding");
        typeInto(field, "z", "z");
        QCOMPARE(nextStartingWith(*program, "KEY"), "KEY z");
    }

    void aProgramThatStartsLateIsFound()
    {
        FcitxDaemon daemon;
        Field field;
        typeInto(field, "absent", "absent");
        // Long enough for the back-off to be well under way.
        QTest::qWait(3000);
        BridgePeer peer;
        peer.waitForHello();
        typeInto(field, "x", "x");
        COMPARE_EVENTUALLY(peer.keyTexts(), QStringList({"x"}));
    }

    void theAddonStopsForGoodWhenItsLibraryIsRemoved()
    {
        QTemporaryDir folder;
        const QString library = folder.filePath(QFileInfo(BUILT_ADDON_LIBRARY).fileName());
        QVERIFY(QFile::copy(BUILT_ADDON_LIBRARY, library));
        FcitxDaemon::Options options = FcitxDaemon::withBuiltAddon();
        options.addonDirectories = {folder.path()};

        BridgePeer peer;
        FcitxDaemon daemon(options);
        peer.waitForHello();
        Field field;
        focusWith(peer, field);

        // Nothing changes while connected.
        QVERIFY(QFile::remove(library));
        typeInto(field, "a", "a");
        COMPARE_EVENTUALLY(peer.keyTexts(), QStringList({"a"}));

        peer.dropClient();
        const QString removed = "Tolvane bridge: the integration was removed; no longer connecting";
        waitUntil("the addon gives up", [&] { return daemon.logCount(removed) == 1; });
        // A negative can only be shown over a span: longer than the first retries would take.
        QTest::qWait(1500);
        QCOMPARE(peer.connections(), 1);
        QCOMPARE(daemon.logCount(removed), 1);
        typeInto(field, "b", "b");
    }
};

int main(int argc, char **argv)
{
    const TestDesktop ownDesktop;
    const ScopedEnvironment inputMethod("QT_IM_MODULE", "fcitx");
    const QApplication application(argc, argv);
    TestAddonInDaemon test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_addonindaemon.moc"
