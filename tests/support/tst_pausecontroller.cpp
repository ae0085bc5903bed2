#include "support/pausecontroller.h"

#include <QSignalSpy>
#include <QTest>

#include <climits>

class TestPauseController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void remainingMinutes_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("remaining");
        QTest::newRow("until resumed") << 0 << -1;
        QTest::newRow("negative") << INT_MIN << -1;
        QTest::newRow("a quarter of an hour") << 15 << 15;
        QTest::newRow("longest") << 35791 << 35791;
        QTest::newRow("too long") << 35792 << 35791;
        QTest::newRow("far too long") << INT_MAX << 35791;
    }

    void remainingMinutes()
    {
        QFETCH(int, minutes);
        PauseController pause;
        pause.pauseFor(minutes);
        QVERIFY(pause.isPaused());
        QTEST(pause.remainingMinutes(), "remaining");
    }

    void remainingTimeIsRoundedUpAndCountsDown()
    {
        PauseController pause;
        pause.pauseForMs(119'999);
        QCOMPARE(pause.remainingMinutes(), 2);
        pause.pauseForMs(61'000);
        QTRY_COMPARE(pause.remainingMinutes(), 1);
    }

    void signalsOnlyChanges()
    {
        PauseController pause;
        const QSignalSpy changes(&pause, &PauseController::pausedChanged);
        pause.resume();
        pause.pauseFor(5);
        pause.pauseFor(0);
        QCOMPARE(pause.remainingMinutes(), -1);
        pause.toggle();
        QCOMPARE(pause.remainingMinutes(), 0);
        pause.toggle();
        QCOMPARE(QList<QVariantList>(changes), QList<QVariantList>({{true}, {false}, {true}}));
    }

    void timedPauseExpires()
    {
        PauseController pause;
        QStringList events;
        connect(&pause, &PauseController::expired, [&] { events << "expired"; });
        connect(&pause, &PauseController::pausedChanged, [&](bool paused) { events << (paused ? "on" : "off"); });
        pause.pauseForMs(1);
        QTRY_COMPARE(events, QStringList({"on", "expired", "off"}));
    }
};

QTEST_GUILESS_MAIN(TestPauseController)
#include "tst_pausecontroller.moc"
