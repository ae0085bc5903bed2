#include "support/sessionlog.h"
#include "testing/files.h"
#include "testing/xserver.h"

#include <QTest>

class TestSessionEndWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lossOfTheServer_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("reachesCallback");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("noticed by Qt") << "qt" << true << 1;
        QTest::newRow("Qt's connection, noticed by Xlib first") << "qt busy" << true << 1;
        QTest::newRow("noticed by Xlib, which goes on to the earlier handler") << "xlib" << true << 3;
        QTest::newRow("after the watch is destroyed") << "disarmed" << false << 3;
    }

    void lossOfTheServer()
    {
        QFETCH(QString, mode);
        QFETCH(bool, reachesCallback);
        const TemporaryHome home;
        XServer server;
        ChildProcess probe(PROBE_PATH, {mode});
        QCOMPARE(probe.readLine(), "connected");

        server.kill();

        QTEST(probe.exitCode(), "exitCode");
        QCOMPARE(probe.output(), reachesCallback ? "callback\n" : "");
        const QByteArray log = readFile(SessionLog::filePath());
        QVERIFY2(log.endsWith(reachesCallback ? "(X11 connection lost)\n" : "(exit() before shutdown)\n"), log);
        QCOMPARE(log.count("session ended"), 1);
    }

    void otherExitIsNoLoss()
    {
        const XServer server;
        ChildProcess probe(PROBE_PATH, {"exit"});
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(probe.output(), "");
    }
};

QTEST_GUILESS_MAIN(TestSessionEndWatch)
#include "tst_sessionendwatch.moc"
