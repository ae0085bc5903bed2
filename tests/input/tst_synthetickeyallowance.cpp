#include "input/synthetickeyallowance.h"

#include <QTest>

class TestSyntheticKeyAllowance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pressesAllowed_data()
    {
        QTest::addColumn<QList<int>>("announcedAtMs");
        QTest::addColumn<int>("arrivingAtMs");
        QTest::addColumn<int>("allowed");
        QTest::newRow("nothing announced") << QList<int>() << 0 << 0;
        QTest::newRow("just in time") << QList{0} << 1000 << 2;
        QTest::newRow("too late") << QList{0} << 1001 << 0;
        QTest::newRow("a second announcement adds and prolongs") << QList{0, 1000} << 2000 << 4;
        QTest::newRow("but does not revive") << QList{0, 1001} << 1001 << 2;
    }

    void pressesAllowed()
    {
        QFETCH(QList<int>, announcedAtMs);
        QFETCH(int, arrivingAtMs);
        qint64 now = 0;
        SyntheticKeyAllowance allowance([&] { return now; });
        for (const int time : announcedAtMs) {
            now = time;
            allowance.expect(2);
            allowance.expect(-1);
        }

        now = arrivingAtMs;
        int allowed = 0;
        for (int press = 0; press < 10; ++press)
            allowed += allowance.consume();
        QTEST(allowed, "allowed");
    }
};

QTEST_APPLESS_MAIN(TestSyntheticKeyAllowance)
#include "tst_synthetickeyallowance.moc"
