#include "addonclient.h"

#include "fcitx5/bridge/bridgewire.h"
#include "fcitx5/bridge/fcitx5bridge.h"
#include "testing/environment.h"
#include "testing/waiting.h"

#include <QSignalSpy>

using tolvane_bridge::Message;

namespace {

std::string field(const Message &message, const char *key)
{
    return message.get(key, {});
}

} // namespace

/// What the bridge makes of the addon's messages, and what it sends it.
class TestBridgeMessages : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<Fcitx5Bridge> m_bridge;
    std::unique_ptr<AddonClient> m_addon;

    /// Sends the messages and waits until the bridge has taken them all.
    void tell(const char *type, AddonClient::Fields fields = {})
    {
        const QSignalSpy hotkeys(m_bridge.get(), &Fcitx5Bridge::hotkeyPressed);
        m_addon->send(type, fields);
        m_addon->send("HOTKEY", {{"id", "999"}}); // A marker: all before it has been handled.
        waitUntil("the bridge reads the messages", [&] { return !hotkeys.isEmpty(); });
    }

    void focus(const char *context, const char *program, const char *caps = "")
    {
        tell("FOCUS", {{"ctx", context}, {"program", program}, {"frontend", "dbus"}, {"caps", caps}});
    }

    void key(const char *context, const char *text, const char *physical = "1")
    {
        tell("KEY", {{"ctx", context}, {"text", text}, {"im", "keyboard-us"}, {"physical", physical}});
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_bridge = std::make_unique<Fcitx5Bridge>();
        m_bridge->setPeerCheck([](qint64) { return true; });
        m_bridge->ownProgram = "zemto-tolvane";
        QVERIFY(m_bridge->listen(Fcitx5Bridge::socketPath()));
        m_addon = std::make_unique<AddonClient>(Fcitx5Bridge::socketPath());
        m_addon->sayHello();
        waitUntil("connected", [this] { return m_bridge->isConnected(); });
    }

    void cleanup()
    {
        m_addon.reset();
        m_bridge.reset();
        m_home.reset();
    }

    void keysOfPasswordFieldsGoNoFurther()
    {
        const QSignalSpy keys(m_bridge.get(), &Fcitx5Bridge::keyReceived);
        focus("a", "editor", "surrounding,password");
        QTest::ignoreMessage(QtWarningMsg, "Fcitx5 bridge: the addon sent a key for a sensitive field; dropped");
        key("a", "s");
        key("a", "e");
        focus("b", "editor", "sensitive");
        key("b", "c");
        QVERIFY(keys.isEmpty());
        QCOMPARE(m_bridge->sensitiveKeysDropped(), 3);
        QVERIFY(m_bridge->focusIsSensitive());

        focus("c", "editor", "surrounding");
        key("c", "x");
        QCOMPARE(QList<QVariantList>(keys), QList<QVariantList>({{0xcU, "x", "keyboard-us", true}}));
        QVERIFY(!m_bridge->focusIsSensitive());
    }

    void keysThatMoveTheCaret()
    {
        const QSignalSpy moves(m_bridge.get(), &Fcitx5Bridge::caretMoved);
        QList<int> order;
        connect(m_bridge.get(), &Fcitx5Bridge::keyReceived, this, [&] { order.append(1); });
        connect(m_bridge.get(), &Fcitx5Bridge::caretMoved, this, [&] { order.append(2); });
        focus("1", "editor");
        const auto keyWith = [&](const char *text, const char *keysym, const char *states) {
            tell("KEY", {{"ctx", "1"},
                         {"text", text},
                         {"im", "keyboard-us"},
                         {"physical", "1"},
                         {"sym", keysym},
                         {"states", states}});
        };
        keyWith("", "65361", "0"); // Left
        keyWith("", "97", "4");    // Ctrl+A
        QCOMPARE(order, QList<int>({1, 2, 1, 2}));
        keyWith("", "65505", "0"); // Shift
        keyWith("", "65507", "4"); // Control, which holds itself
        keyWith("", "65027", "0"); // AltGr
        key("1", "");              // From an addon that does not tell the key
        QCOMPARE(moves.size(), 2);
        QCOMPARE(QList<QVariantList>(moves), QList<QVariantList>({{1U}, {1U}}));
    }

    void ownWindowsAreNeverCurrent()
    {
        const QSignalSpy keys(m_bridge.get(), &Fcitx5Bridge::keyReceived);
        const QSignalSpy focusChanges(m_bridge.get(), &Fcitx5Bridge::focusChanged);
        focus("1", "editor");
        focus("2", "zemto-tolvane");
        key("2", "a");
        QVERIFY(keys.isEmpty());
        QCOMPARE(QList<QVariantList>(focusChanges), QList<QVariantList>({{1U}}));
        QCOMPARE(m_bridge->currentContext(), 1U);
        QCOMPARE(m_bridge->activeContext(), 1U);

        m_bridge->ownProgram.clear();
        key("2", "b");
        QCOMPARE(keys.size(), 1);
    }

    void aNamelessProgramBecomesActiveWithItsFirstKey()
    {
        const QSignalSpy focusChanges(m_bridge.get(), &Fcitx5Bridge::focusChanged);
        const QSignalSpy keys(m_bridge.get(), &Fcitx5Bridge::keyReceived);
        focus("5", "");
        QVERIFY(focusChanges.isEmpty());
        QCOMPARE(m_bridge->currentContext(), 0U);

        QList<int> order;
        connect(m_bridge.get(), &Fcitx5Bridge::focusChanged, this, [&] { order.append(1); });
        connect(m_bridge.get(), &Fcitx5Bridge::keyReceived, this, [&] { order.append(2); });
        key("5", "a");
        key("5", "b");
        QCOMPARE(order, QList<int>({1, 2, 2}));
        QCOMPARE(QList<QVariantList>(focusChanges), QList<QVariantList>({{5U}}));
        QCOMPARE(m_bridge->currentContext(), 5U);
    }

    void blurFallsBackToTheLastKnownContext()
    {
        const QSignalSpy focusChanges(m_bridge.get(), &Fcitx5Bridge::focusChanged);
        focus("1", "editor");
        key("1", "a");
        focus("2", "browser");
        tell("BLUR", {{"ctx", "1"}}); // Not the focused one: only logged.
        QCOMPARE(focusChanges.size(), 2);
        QCOMPARE(m_bridge->currentContext(), 2U);

        tell("BLUR", {{"ctx", "2"}});
        QCOMPARE(focusChanges.last(), QVariantList({0U}));
        QCOMPARE(m_bridge->currentContext(), 1U); // The last key's.
        QCOMPARE(m_bridge->activeContext(), 2U);  // The last announced.
    }

    void inputMethodsAndGroups()
    {
        const QSignalSpy groups(m_bridge.get(), &Fcitx5Bridge::groupChanged);
        const QSignalSpy methods(m_bridge.get(), &Fcitx5Bridge::inputMethodChanged);
        focus("1", "editor");
        const AddonClient::Fields usRu = {{"ctx", "1"},
                                          {"im", "keyboard-us"},
                                          {"group", "Default"},
                                          {"items", "keyboard-us,keyboard-ru"},
                                          {"all", ""}};
        tell("IM", usRu);
        QCOMPARE(QList<QVariantList>(groups), QList<QVariantList>({{QStringList{"keyboard-us", "keyboard-ru"}}}));
        QCOMPARE(QList<QVariantList>(methods), QList<QVariantList>({{"keyboard-us"}}));
        QCOMPARE(m_bridge->allInputMethods(), QStringList({"keyboard-us", "keyboard-ru"}));

        tell("IM", usRu);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(methods.size(), 1);

        // Another context's change is only logged; the current one's is told.
        tell("IM", {{"ctx", "2"}, {"im", "keyboard-ru"}, {"items", "keyboard-us,keyboard-ru"}});
        QCOMPARE(methods.size(), 1);
        tell("IM", {{"ctx", "1"}, {"im", "keyboard-ru"}, {"items", "keyboard-us,keyboard-ru"}});
        QCOMPARE(methods.last(), QVariantList({"keyboard-ru"}));
        QCOMPARE(m_bridge->inputMethodOf(1), "keyboard-ru");
    }

    void anAcceptedGroupTakesEffectAtOnce()
    {
        tell("IM", {{"ctx", "1"}, {"im", "B"}, {"items", "B"}, {"all", "B,C"}});
        QList<QString> order;
        connect(m_bridge.get(), &Fcitx5Bridge::groupChanged, this, [&] { order.append("group"); });
        connect(m_bridge.get(), &Fcitx5Bridge::inputMethodChanged, this, [&] { order.append("method"); });
        connect(m_bridge.get(), &Fcitx5Bridge::requestFinished, this, [&] { order.append("result"); });

        const uint id = m_bridge->setGroup({"A", "B"}, true);
        const Message request = m_addon->next();
        QCOMPARE(request.type, "SET_GROUP");
        QCOMPARE(request.fields,
                 Message("SET_GROUP").set("req", std::to_string(id)).set("items", "A,B").set("merge", "1").fields);
        tell("RESULT", {{"req", std::to_string(id)}, {"ok", "1"}, {"detail", ""}});
        QCOMPARE(m_bridge->groupInputMethods(), QStringList({"A", "B"}));
        QCOMPARE(m_bridge->allInputMethods(), QStringList({"A", "B", "C"}));
        QCOMPARE(order, QList<QString>({"group", "method", "result"}));

        // A refusal only ends the request.
        const uint refused = m_bridge->setGroup({"X"}, false);
        m_addon->next();
        const QSignalSpy results(m_bridge.get(), &Fcitx5Bridge::requestFinished);
        tell("RESULT", {{"req", std::to_string(refused)}, {"ok", "0"}, {"detail", "unknown input method"}});
        QCOMPARE(QList<QVariantList>(results), QList<QVariantList>({{refused, false, "unknown input method"}}));
        QCOMPARE(m_bridge->groupInputMethods(), QStringList({"A", "B"}));

        // The layouts of the group replaced are gone with it: Fcitx5 had "us" alone, and now has "de" and "ru".
        tell("IM", {{"ctx", "1"}, {"im", "keyboard-us"}, {"items", "keyboard-us"}, {"all", "keyboard-us,pinyin"}});
        const uint given = m_bridge->setGroup({"keyboard-de", "keyboard-ru"}, false);
        m_addon->next();
        tell("RESULT", {{"req", std::to_string(given)}, {"ok", "1"}, {"detail", ""}});
        QCOMPARE(m_bridge->allInputMethods(), QStringList({"keyboard-de", "keyboard-ru", "pinyin"}));
    }

    void answersToRequests()
    {
        const QSignalSpy surroundings(m_bridge.get(), &Fcitx5Bridge::surroundingReceived);
        const QSignalSpy primaries(m_bridge.get(), &Fcitx5Bridge::primaryReceived);
        const QSignalSpy results(m_bridge.get(), &Fcitx5Bridge::requestFinished);
        tell("SURROUNDING",
             {{"req", "7"}, {"ok", "1"}, {"source", "field"}, {"text", "ab\ncd"}, {"cursor", "1"}, {"anchor", "4"}});
        tell("SURROUNDING", {{"req", "8"}, {"ok", "1"}, {"text", "abc"}, {"cursor", "-1"}, {"anchor", "2"}});
        tell("SURROUNDING", {{"req", "9"}, {"ok", "0"}});
        tell("SURROUNDING", {{"req", "x"}, {"ok", "1"}, {"text", "abc"}, {"cursor", "0"}, {"anchor", "1"}});
        QCOMPARE(QList<QVariantList>(surroundings),
                 QList<QVariantList>({{7U, true, "ab\ncd", 1, 4}, {8U, false, "", 0, 0}, {9U, false, "", 0, 0}}));
        tell("PRIMARY", {{"req", "10"}, {"ok", "1"}, {"text", "sel"}});
        tell("PRIMARY", {{"req", "11"}, {"ok", "0"}, {"text", "ignored"}});
        QCOMPARE(QList<QVariantList>(primaries), QList<QVariantList>({{10U, true, "sel"}, {11U, false, ""}}));
        tell("RESULT", {{"req", "0012"}, {"ok", "yes"}, {"detail", "the selection changed"}});
        tell("RESULT", {{"req", "1000000000"}, {"ok", "1"}});
        QCOMPARE(QList<QVariantList>(results), QList<QVariantList>({{12U, false, "the selection changed"}}));
    }

    void requests()
    {
        focus("00000000000000ff", "editor");
        const uint first = m_bridge->switchInputMethod(m_bridge->currentContext(), "keyboard-ru");
        Message sent = m_addon->next();
        QCOMPARE(
            sent.fields,
            Message().set("req", std::to_string(first)).set("ctx", "00000000000000ff").set("im", "keyboard-ru").fields);
        QCOMPARE(m_bridge->replaceSelection(255, "", "x"), 0U);
        const uint replace = m_bridge->replaceSelection(255, "ghbdtn", "привет");
        QCOMPARE(replace, first + 1);
        sent = m_addon->next();
        QCOMPARE(sent.type, "REPLACE");
        QCOMPARE(field(sent, "selected"), "ghbdtn");
        QCOMPARE(field(sent, "text"), "привет");
        QCOMPARE(m_bridge->requestPrimary(255), replace + 1);
        QCOMPARE(m_addon->next().type, "GET_PRIMARY");

        m_addon.reset();
        QVERIFY(eventually([this] { return !m_bridge->isConnected(); }));
        QCOMPARE(m_bridge->requestSurrounding(255), 0U);
        QCOMPARE(m_bridge->currentContext(), 0U); // Forgotten with the connection.
    }

    void reservedChords()
    {
        const QSignalSpy chords(m_bridge.get(), &Fcitx5Bridge::reservedChordsChanged);
        tell("RESERVED", {{"chords", "Control+space,Shift_L"}});
        tell("RESERVED", {{"chords", ""}});
        QCOMPARE(QList<QVariantList>(chords),
                 QList<QVariantList>({{QStringList{"Control+space", "Shift_L"}}, {QStringList()}}));
    }

    void forgetsContextsThatNeverTyped()
    {
        focus("1", "editor");
        key("1", "a");
        for (int context = 2; context < 129; ++context)
            m_addon->send("FOCUS", {{"ctx", QString::number(context, 16).toStdString()}, {"program", "p"}});
        focus("81", "q");                           // The 129th entry.
        QCOMPARE(m_bridge->programOf(1), "editor"); // It has typed.
        QCOMPARE(m_bridge->programOf(0x81), "q");   // Focused.
        QCOMPARE(m_bridge->programOf(0x80), "p");   // Reported last.
        QCOMPARE(m_bridge->programOf(0x7f), "");
        QCOMPARE(m_bridge->programOf(2), "");
    }

    void forgetsNoPasswordField()
    {
        const QSignalSpy keys(m_bridge.get(), &Fcitx5Bridge::keyReceived);
        focus("abc", "keepassxc", "password");
        for (int context = 1; context < 130; ++context)
            m_addon->send("FOCUS", {{"ctx", QString::number(context, 16).toStdString()}, {"program", "p"}});
        QTest::ignoreMessage(QtWarningMsg, "Fcitx5 bridge: the addon sent a key for a sensitive field; dropped");
        key("abc", "s");
        QVERIFY(keys.isEmpty());
        QCOMPARE(m_bridge->programOf(0xabc), "keepassxc");
    }

    void fieldsAsRead_data()
    {
        QTest::addColumn<QString>("ctx");
        QTest::addColumn<quint64>("context");
        QTest::newRow("sixteen digits") << "00000000000000ff" << quint64(255);
        QTest::newRow("upper case") << "FF" << quint64(255);
        QTest::newRow("one digit") << "1" << quint64(1);
        QTest::newRow("seventeen digits") << "00000000000000001" << quint64(0);
        QTest::newRow("0x") << "0xff" << quint64(0);
        QTest::newRow("empty") << "" << quint64(0);
    }

    void fieldsAsRead()
    {
        QFETCH(QString, ctx);
        QFETCH(quint64, context);
        QCOMPARE(BridgeWire::contextField(Message("KEY").set("ctx", ctx.toStdString())), context);
    }

    void lists()
    {
        const auto list = [](const char *value) {
            return BridgeWire::listField(Message("IM").set("items", value), "items");
        };
        QCOMPARE(list(""), QStringList());
        QCOMPARE(list("a,"), QStringList({"a", ""}));
        QCOMPARE(list(","), QStringList({"", ""}));
        QCOMPARE(BridgeWire::listField(Message("IM"), "items"), QStringList());
    }

    void logLines()
    {
        QCOMPARE(logSafe(QString(100, 'a')), QString(80, 'a') + "...");
        QCOMPARE(logSafe("a\nb\tc\u2028d"), "a?b?c?d");
        QCOMPARE(shortContextTag(0x123456789abcdefULL), "cdef");
        QCOMPARE(shortContextTag(1), "0001");
    }
};

QTEST_GUILESS_MAIN(TestBridgeMessages)
#include "tst_bridgemessages.moc"
