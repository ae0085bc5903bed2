#include "addon/bridgelogic.h"

#include <QTest>

using namespace tolvane_bridge;

namespace {

QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

QByteArrayList listOf(const std::vector<std::string> &items)
{
    QByteArrayList list;
    for (const std::string &item : items)
        list.append(bytes(item));
    return list;
}

} // namespace

class TestBridgeLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyTexts()
    {
        constexpr std::uint32_t shift = 1, control = 4, backSpace = 0xFF08, letterA = 'a';
        QCOMPARE(bytes(keyText(backSpace, control, "\b")), "\x7F");
        QCOMPARE(bytes(keyText(letterA, control, "a")), "");
        QCOMPARE(bytes(keyText(letterA, control | shift, "A")), "");
        QCOMPARE(bytes(keyText('A', shift, "A")), "A");
        QCOMPARE(bytes(keyText(backSpace, 0, "\b")), "\b");
    }

    void oneReportPerKey()
    {
        KeyAssembler assembler;
        KeyAssembler::Key key;
        QVERIFY(!assembler.flush(&key));

        QVERIFY(!assembler.begin(7, true, "keyboard-us", &key));
        QVERIFY(assembler.passedOn(7, "a"));
        QVERIFY(assembler.flush(&key));
        QCOMPARE(bytes(key.text), "a");
        QCOMPARE(key.ctx, 7u);
        QVERIFY(key.physical);
        QCOMPARE(bytes(key.im), "keyboard-us");
        QVERIFY(!assembler.flush(&key));

        // Commits win over the pass-through text.
        assembler.begin(7, false, "keyboard-ru", &key);
        QVERIFY(assembler.absorb(7, "x"));
        QVERIFY(!assembler.absorb(8, "other field"));
        QVERIFY(!assembler.passedOn(8, "other field"));
        QVERIFY(assembler.absorb(7, "y"));
        assembler.passedOn(7, "f");
        QVERIFY(assembler.flush(&key));
        QCOMPARE(bytes(key.text), "xy");
        QVERIFY(!key.physical);

        // A key that the input method filtered and that committed nothing.
        assembler.begin(7, true, "keyboard-us", &key);
        assembler.passedOn(7, "");
        assembler.flush(&key);
        QCOMPARE(bytes(key.text), "");
        QCOMPARE(key.keysym, 0u);

        // The key itself goes with the report only when it typed nothing, as a cursor key or a shortcut.
        constexpr std::uint32_t left = 0xFF51;
        assembler.begin(7, true, "keyboard-us", &key);
        assembler.passedOn(7, "", left, 1);
        assembler.flush(&key);
        QCOMPARE(key.keysym, left);
        QCOMPARE(key.states, 1u);
        assembler.begin(7, true, "keyboard-us", &key);
        assembler.passedOn(7, "a", 'a', 0);
        assembler.flush(&key);
        QCOMPARE(key.keysym, 0u);
        assembler.begin(7, true, "keyboard-ru", &key);
        assembler.absorb(7, "ф");
        assembler.passedOn(7, "", 'a', 4);
        assembler.flush(&key);
        QCOMPARE(key.keysym, 0u);

        // Without a key there is nothing to absorb: such a commit is reported on its own.
        QVERIFY(!assembler.absorb(7, "z"));
    }

    void aNewKeyHandsBackTheOpenOne()
    {
        KeyAssembler assembler;
        KeyAssembler::Key pending;
        assembler.begin(1, true, "keyboard-ru", &pending);
        assembler.absorb(1, "ф");
        QVERIFY(assembler.begin(2, false, "keyboard-us", &pending));
        QCOMPARE(bytes(pending.text), "ф");
        QCOMPARE(pending.ctx, 1u);
        QCOMPARE(bytes(pending.im), "keyboard-ru");

        KeyAssembler::Key second;
        QVERIFY(assembler.flush(&second));
        QCOMPARE(bytes(second.text), "");
        QCOMPARE(second.ctx, 2u);
    }

    void groupForAnInputMethod()
    {
        const std::vector<Group> groups{{"A", {"keyboard-us", "keyboard-ru"}}, {"B", {"keyboard-ru", "pinyin"}}};
        QCOMPARE(bytes(groupFor(groups, "B", "keyboard-ru")), "B");
        QCOMPARE(bytes(groupFor(groups, "B", "keyboard-us")), "A");
        QCOMPARE(bytes(groupFor(groups, "A", "pinyin")), "B");
        QCOMPARE(bytes(groupFor(groups, "missing", "keyboard-ru")), "A");
        QCOMPARE(bytes(groupFor(groups, "A", "keyboard-de")), "");
        QCOMPARE(bytes(groupFor({}, "A", "keyboard-us")), "");
    }

    void layoutOfANewGroup_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QByteArrayList>("items");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("none yet") << QByteArray() << QByteArrayList{"pinyin", "keyboard-us"} << QByteArray("us");
        QTest::newRow("kept among them") << QByteArray("us") << QByteArrayList{"keyboard-ru", "keyboard-us"}
                                         << QByteArray("us");
        QTest::newRow("not among them") << QByteArray("us") << QByteArrayList{"keyboard-de", "keyboard-ru"}
                                        << QByteArray("de");
        QTest::newRow("a variant is another layout")
            << QByteArray("us") << QByteArrayList{"keyboard-us-intl", "keyboard-ru"} << QByteArray("us-intl");
        QTest::newRow("another kind types on it")
            << QByteArray("us") << QByteArrayList{"pinyin", "keyboard-de", "keyboard-ru"} << QByteArray("us");
        QTest::newRow("the first with a variant")
            << QByteArray("us") << QByteArrayList{"keyboard-", "keyboard-de-neo", "keyboard-ru"}
            << QByteArray("de-neo");
        QTest::newRow("no keyboard to take") << QByteArray("de") << QByteArrayList{"pinyin"} << QByteArray("de");
        QTest::newRow("nothing at all") << QByteArray() << QByteArrayList{"pinyin"} << QByteArray();
    }

    void layoutOfANewGroup()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QByteArrayList, items);
        QFETCH(QByteArray, expected);
        std::vector<std::string> names;
        for (const QByteArray &item : std::as_const(items))
            names.push_back(item.toStdString());
        QCOMPARE(bytes(groupLayout(layout.toStdString(), names)), expected);
    }

    void groupsThatANewGroupCovers()
    {
        const std::vector<Group> groups{{"Default", {"keyboard-us"}},
                                        {"Russian", {"keyboard-ru"}},
                                        {"Empty", {}},
                                        {"Mixed", {"keyboard-ru", "pinyin"}}};
        QCOMPARE(listOf(groupsMergedInto(groups, "Default", {"keyboard-us", "keyboard-ru"})),
                 QByteArrayList({"Russian"}));
        QCOMPARE(listOf(groupsMergedInto(groups, "Other", {"keyboard-us", "keyboard-ru", "pinyin"})),
                 QByteArrayList({"Default", "Russian", "Mixed"}));
    }

    void everyInputMethodOnce()
    {
        const std::vector<Group> groups{{"B", {"us", "ru"}}, {"A", {"ru", "de"}}};
        QCOMPARE(listOf(allInputMethods(groups)), QByteArrayList({"ru", "de", "us"}));
        QVERIFY(allInputMethods({}).empty());
    }

    void primaryAgainstTheCursor_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<uint>("cursor");
        QTest::addColumn<QByteArray>("primary");
        QTest::addColumn<bool>("found");
        QTest::addColumn<uint>("anchorOut");
        QTest::addColumn<uint>("cursorOut");
        QTest::newRow("before") << QByteArray("hello world") << 11u << QByteArray("world") << true << 6u << 11u;
        QTest::newRow("after") << QByteArray("hello world") << 6u << QByteArray("world") << true << 6u << 11u;
        QTest::newRow("beyond the text") << QByteArray("hello world") << 12u << QByteArray("world") << false << 0u
                                         << 0u;
        QTest::newRow("start of the rest") << QByteArray("hello world") << 6u << QByteArray("wor") << true << 6u << 9u;
        QTest::newRow("empty primary") << QByteArray("hello") << 5u << QByteArray() << false << 0u << 0u;
        QTest::newRow("elsewhere") << QByteArray("hello world") << 3u << QByteArray("world") << false << 0u << 0u;
        QTest::newRow("code points") << QByteArray("äb") << 1u << QByteArray("b") << true << 1u << 2u;
        QTest::newRow("both sides") << QByteArray("abab") << 2u << QByteArray("ab") << true << 0u << 2u;
    }

    void primaryAgainstTheCursor()
    {
        QFETCH(QByteArray, text);
        QFETCH(uint, cursor);
        QFETCH(QByteArray, primary);
        std::uint32_t anchorOut = 0;
        std::uint32_t cursorOut = 0;
        QTEST(primaryAsSelection(text.toStdString(), cursor, primary.toStdString(), &anchorOut, &cursorOut), "found");
        QTEST(uint(anchorOut), "anchorOut");
        QTEST(uint(cursorOut), "cursorOut");
    }

    void whyThePrimaryDidNotCount()
    {
        QCOMPARE(bytes(primaryMissDetail("abc", 1, "zz")),
                 "primary 2 chars, in the field: no; field 3 chars, cursor 1");
        QCOMPARE(bytes(primaryMissDetail("abc", 1, "bc")),
                 "primary 2 chars, in the field: yes; field 3 chars, cursor 1");
        QCOMPARE(bytes(primaryMissDetail("abc", 1, "")), "primary 0 chars, in the field: no; field 3 chars, cursor 1");
        QCOMPARE(bytes(primaryMissDetail("äbc", 0, "ä")),
                 "primary 1 chars, in the field: yes; field 3 chars, cursor 0");
    }
};

QTEST_GUILESS_MAIN(TestBridgeLogic)
#include "tst_bridgelogic.moc"
