#include "support/posixsignalbridge.h"
#include "support/sessionlog.h"
#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/files.h"

#include <QSignalSpy>
#include <QTest>

class TestPosixSignalBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalEndsAProgramThroughItsLoop_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void signalEndsAProgramThroughItsLoop()
    {
        QFETCH(int, number);
        const TemporaryHome home;
        ChildProcess program(PROBE_PATH, {"session", "quit"});
        QCOMPARE(program.readLine(), "after clean");

        program.sendSignal(number);

        QCOMPARE(program.readLine(), "termination requested");
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(readFile(SessionLog::filePath()).count("[INFO ] ===== termination requested by the system"), 1);
    }

    void burstGivesOneRequest()
    {
        PosixSignalBridge bridge;
        QSignalSpy requests(&bridge, &PosixSignalBridge::terminationRequested);
        QVERIFY(bridge.install());
        QVERIFY(!PosixSignalBridge().install());

        // More than the socket holds: the handler must not block.
        for (int i = 0; i < 5000; ++i)
            std::raise(SIGTERM);
        QCOMPARE(requests.size(), 0);

        QVERIFY(requests.wait());
        QCoreApplication::processEvents();
        QCOMPARE(requests.size(), 1);
    }

    void destructionRestoresTheEarlierAction()
    {
        static volatile std::sig_atomic_t earlierHandlerRan = 0;
        std::signal(SIGHUP, [](int) { earlierHandlerRan = 1; });
        QVERIFY(PosixSignalBridge().install());
        std::raise(SIGHUP);
        QVERIFY(earlierHandlerRan);
    }
};

QTEST_GUILESS_MAIN(TestPosixSignalBridge)
#include "tst_posixsignalbridge.moc"
