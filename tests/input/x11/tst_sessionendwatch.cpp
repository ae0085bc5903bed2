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
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("reaches the callback") << "armed" << QByteArray("(X11 connection lost)\n");
        QTest::newRow("passes a destroyed watch by") << "disarmed" << QByteArray("(exit() before shutdown)\n");
    }

    void lossOfTheServer()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, reason);
        const TemporaryHome home;
        XServer server;
        ChildProcess probe(PROBE_PATH, {mode});
        QCOMPARE(probe.readLine(), "connected");

        server.kill();

        QCOMPARE(probe.readLine(), "earlier handler");
        QCOMPARE(probe.exitCode(), 3);
        const QByteArray log = readFile(SessionLog::filePath());
        QVERIFY2(log.endsWith(reason), log);
        QCOMPARE(log.count("session ended"), 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionEndWatch)
#include "tst_sessionendwatch.moc"
