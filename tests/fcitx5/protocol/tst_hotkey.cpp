#include "fcitx5/protocol/hotkey.h"

#include <QTest>

using namespace tolvane_bridge;

class TestHotkey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesAWholeList()
    {
        std::vector<Hotkey> table;
        QVERIFY(parseHotkeys("1:38:5,2:54:77", &table));
        QVERIFY((table == std::vector<Hotkey>{{1, 38, 5}, {2, 54, 77}}));
        QVERIFY(parseHotkeys("001:038:004", &table));
        QVERIFY((table == std::vector<Hotkey>{{1, 38, 4}}));
        QVERIFY(parseHotkeys("", &table));
        QVERIFY(table.empty());
    }

    void refusesABadListWhole_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::newRow("empty last item") << QByteArray("1:38:5,");
        QTest::newRow("empty item inside") << QByteArray("1:38:5,,2:54:4");
        QTest::newRow("two fields") << QByteArray("1:38");
        QTest::newRow("nothing after the first colon") << QByteArray("1:");
        QTest::newRow("key code 0") << QByteArray("1:0:4");
        QTest::newRow("Caps Lock bit") << QByteArray("1:38:2");
        QTest::newRow("four fields") << QByteArray("1:38:4:1");
        QTest::newRow("id of ten digits") << QByteArray("1234567890:38:4");
        QTest::newRow("negative id") << QByteArray("-1:38:4");
        QTest::newRow("blank") << QByteArray("1:38: 4");
        QTest::newRow("bad item after a good one") << QByteArray("3:10:1,x");
    }

    void refusesABadListWhole()
    {
        QFETCH(QByteArray, list);
        const std::vector<Hotkey> previous{{7, 24, 4}};
        std::vector<Hotkey> table = previous;
        QVERIFY(!parseHotkeys(list.toStdString(), &table));
        QVERIFY(table == previous);
    }

    void formatsWhatItParses()
    {
        const std::vector<Hotkey> table{{0, 46, 13}, {5, 33, 77}};
        QCOMPARE(QByteArray::fromStdString(formatHotkeys(table)), "0:46:13,5:33:77");
        std::vector<Hotkey> parsed;
        QVERIFY(parseHotkeys(formatHotkeys(table), &parsed));
        QVERIFY(parsed == table);
        QCOMPARE(QByteArray::fromStdString(formatHotkeys({})), "");
    }

    void matchesOnlyTheModifiersThatCount()
    {
        constexpr std::uint32_t shift = 1, control = 4, numLock = 1 << 4, capsLock = 2;
        const std::vector<Hotkey> table{{1, 38, control}, {2, 38, control}, {3, 54, control | shift}};
        QCOMPARE(matchHotkey(table, 38, control | numLock), 1);
        QCOMPARE(matchHotkey(table, 38, control | capsLock), 1);
        QCOMPARE(matchHotkey(table, 38, control | shift), -1);
        QCOMPARE(matchHotkey(table, 54, control | shift), 3);
        QCOMPARE(matchHotkey(table, 39, control), -1);
        QCOMPARE(matchHotkey({}, 38, control), -1);
    }
};

QTEST_GUILESS_MAIN(TestHotkey)
#include "tst_hotkey.moc"
