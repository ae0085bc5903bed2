#include "addonclient.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/bridge/fcitx5selection.h"
#include "testing/environment.h"
#include "testing/waiting.h"

#include <QElapsedTimer>

using Status = Fcitx5Selection::Status;
using tolvane_bridge::Message;

Q_DECLARE_METATYPE(Status)

namespace {

/// What the callbacks were called with, in order.
struct Outcomes
{
    QStringList calls;

    Fcitx5Selection::ReadCallback read(const char *name)
    {
        return [this, name](Status status, const QString &text) {
            calls.append(QString("%1 %2 %3").arg(name).arg(int(status)).arg(text));
        };
    }

    Fcitx5Selection::ReplaceCallback replaced(const char *name)
    {
        return [this, name](bool ok) { calls.append(QString("%1 %2").arg(name, ok ? "done" : "refused")); };
    }

    QStringList take() { return std::exchange(calls, {}); }
};

} // namespace

/// Reading and replacing the selection through a client that answers as the addon does, or does not answer.
class TestFcitx5Selection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<Fcitx5Bridge> m_bridge;
    std::unique_ptr<AddonClient> m_addon;
    std::unique_ptr<Fcitx5Selection> m_selection;
    Outcomes m_outcomes;

    void waitForCalls(int count)
    {
        waitUntil("the callbacks", [&] { return m_outcomes.calls.size() >= count; });
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_bridge = std::make_unique<Fcitx5Bridge>();
        m_bridge->setPeerCheck([](qint64) { return true; });
        QVERIFY(m_bridge->listen(Fcitx5Bridge::socketPath()));
        m_selection = std::make_unique<Fcitx5Selection>(m_bridge.get());
        m_addon = std::make_unique<AddonClient>(Fcitx5Bridge::socketPath());
        m_addon->sayHello();
        m_addon->send("FOCUS", {{"ctx", "3"}, {"program", "org.gnome.TextEditor"}, {"caps", "surrounding"}});
        waitUntil("the focus", [this] { return m_selection->currentContext() == 3; });
        m_outcomes.take();
    }

    void cleanup()
    {
        m_selection.reset();
        m_addon.reset();
        m_bridge.reset();
        m_home.reset();
    }

    void readsTheSelectionOfTheField()
    {
        QVERIFY(m_selection->isConnected());
        m_selection->captureSelected(m_outcomes.read("first"));
        const Message request = m_addon->next();
        QCOMPARE(request.type, "GET_SURROUNDING");
        QCOMPARE(request.get("ctx", {}), "0000000000000003");

        // One read at a time, of either kind; a replace may go meanwhile.
        m_selection->capturePrimary(m_outcomes.read("second"));
        QCOMPARE(m_outcomes.take(), QStringList({"second 3 "}));
        m_selection->replace("old", "new", m_outcomes.replaced("replace"));
        const Message replace = m_addon->next();
        QCOMPARE(replace.type, "REPLACE");
        m_selection->replace("old", "new", m_outcomes.replaced("second replace"));
        QCOMPARE(m_outcomes.take(), QStringList({"second replace refused"}));

        m_addon->answerSurrounding(request, "zero😀 three", "7", "2");
        m_addon->send("RESULT", {{"req", req(replace)}, {"ok", "1"}, {"detail", ""}});
        waitForCalls(2);
        QCOMPARE(m_outcomes.take(), QStringList({"first 0 ro😀 t", "replace done"}));
    }

    void cutsByCodePoints_data()
    {
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QString>("selection");
        QTest::newRow("forwards") << 3 << 7 << "defg";
        QTest::newRow("backwards") << 7 << 3 << "defg";
        QTest::newRow("nothing") << 4 << 4 << "";
        QTest::newRow("past the end") << 2 << 12 << "";
        QTest::newRow("negative") << -1 << 3 << "";
        QTest::newRow("outside the plane") << 8 << 11 << "😀i😀";
        QTest::newRow("to the end") << 10 << 11 << "😀";
    }

    void cutsByCodePoints()
    {
        QFETCH(int, cursor);
        QFETCH(int, anchor);
        QFETCH(QString, selection);
        QCOMPARE(selectionFromSurrounding("abcdefgh😀i😀", cursor, anchor), selection);
    }

    void answersThatSayNothing()
    {
        m_selection->captureSelected(m_outcomes.read("unavailable"));
        m_addon->send("SURROUNDING", {{"req", req(m_addon->next())}, {"ok", "0"}});
        waitForCalls(1);
        m_selection->captureSelected(m_outcomes.read("empty"));
        m_addon->answerSurrounding(m_addon->next(), "abc", "1", "1");
        waitForCalls(2);
        m_selection->capturePrimary(m_outcomes.read("primary empty"));
        m_addon->send("PRIMARY", {{"req", req(m_addon->next())}, {"ok", "1"}, {"text", ""}});
        waitForCalls(3);
        m_selection->capturePrimary(m_outcomes.read("primary"));
        const Message request = m_addon->next();
        QCOMPARE(request.type, "GET_PRIMARY");
        m_addon->send("PRIMARY", {{"req", "0"}, {"ok", "1"}, {"text", "ignored"}});
        m_addon->send("PRIMARY", {{"req", req(request)}, {"ok", "1"}, {"text", "sel"}});
        waitForCalls(4);
        QCOMPARE(m_outcomes.take(), QStringList({"unavailable 2 ", "empty 1 ", "primary empty 1 ", "primary 0 sel"}));

        m_selection->replace("", "x", m_outcomes.replaced("empty selected"));
        QCOMPARE(m_outcomes.take(), QStringList({"empty selected refused"}));
        QVERIFY(!m_addon->receivesWithin(50));
    }

    void aLateAnswerIsIgnored()
    {
        QElapsedTimer clock;
        clock.start();
        m_selection->captureSelected(m_outcomes.read("read"));
        const Message request = m_addon->next();
        waitForCalls(1);
        QVERIFY(clock.elapsed() >= Fcitx5Selection::timeoutMs);
        QCOMPARE(m_outcomes.take(), QStringList({"read 4 "}));

        m_addon->answerSurrounding(request, "abc", "0", "3");
        m_selection->captureSelected(m_outcomes.read("next"));
        m_addon->answerSurrounding(m_addon->next(), "xyz", "0", "1");
        waitForCalls(1);
        QCOMPARE(m_outcomes.take(), QStringList({"next 0 x"}));
    }

    void eachKindTimesOutOnItsOwn()
    {
        // A replace sent after a read must not void the read's time-out, nor the other way round.
        m_selection->captureSelected(m_outcomes.read("read"));
        m_addon->next();
        m_selection->replace("a", "b", m_outcomes.replaced("replace"));
        m_addon->next();
        waitForCalls(2);
        QCOMPARE(m_outcomes.take(), QStringList({"read 4 ", "replace refused"}));
    }

    void aReadMayStartTheNext()
    {
        m_selection->captureSelected([this](Status status, const QString &) {
            m_outcomes.calls.append(QString::number(int(status)));
            m_selection->capturePrimary(m_outcomes.read("inner"));
        });
        m_addon->send("SURROUNDING", {{"req", req(m_addon->next())}, {"ok", "0"}});
        const Message inner = m_addon->next();
        QCOMPARE(inner.type, "GET_PRIMARY");
        m_addon->send("PRIMARY", {{"req", req(inner)}, {"ok", "1"}, {"text", "t"}});
        waitForCalls(2);
        QCOMPARE(m_outcomes.take(), QStringList({"2", "inner 0 t"}));
    }

    void disconnectionEndsWhatWaits()
    {
        m_selection->captureSelected(m_outcomes.read("read"));
        m_selection->replace("a", "b", m_outcomes.replaced("replace"));
        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 selection: read 3 ( 0 chars)");
        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 selection: replace refused");
        m_addon.reset();
        waitForCalls(2);
        QCOMPARE(m_outcomes.take(), QStringList({"read 3 ", "replace refused"}));

        QVERIFY(!m_selection->isConnected() && !m_selection->targetIsTerminal());
        m_selection->captureSelected(m_outcomes.read("after"));
        m_selection->replace("a", "b", m_outcomes.replaced("after replace"));
        QCOMPARE(m_outcomes.take(), QStringList({"after 3 ", "after replace refused"}));
    }

    void destroyingTheBridgeEndsWhatWaits()
    {
        m_selection->capturePrimary(m_outcomes.read("read"));
        m_bridge.reset();
        QCOMPARE(m_outcomes.take(), QStringList({"read 3 "}));
        QVERIFY(!m_selection->isConnected());
        QCOMPARE(m_selection->currentContext(), 0U);
    }

    void terminals()
    {
        QVERIFY(!m_selection->targetIsTerminal());
        m_addon->send("FOCUS", {{"ctx", "4"}, {"program", "org.kde.konsole"}});
        VERIFY_EVENTUALLY(m_selection->currentContext() == 4);
        QVERIFY(m_selection->targetIsTerminal());
        m_addon->send("FOCUS", {{"ctx", "5"}, {"program", "editor"}, {"caps", "terminal"}});
        VERIFY_EVENTUALLY(m_selection->currentContext() == 5);
        QVERIFY(m_selection->targetIsTerminal());
    }

    void withoutBridge()
    {
        Fcitx5Selection selection(nullptr);
        Outcomes outcomes;
        selection.captureSelected(outcomes.read("read"));
        selection.replace("a", "b", outcomes.replaced("replace"));
        QCOMPARE(outcomes.take(), QStringList({"read 3 ", "replace refused"}));
    }
};

QTEST_GUILESS_MAIN(TestFcitx5Selection)
#include "tst_fcitx5selection.moc"
