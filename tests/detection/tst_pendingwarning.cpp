#include "detection/pendingwarning.h"

#include <QTest>

using enum PendingWarning::TypingResult;

class TestPendingWarning : public QObject
{
    Q_OBJECT

    qint64 m_now = 0;
    PendingWarning m_warning{[this] { return m_now; }};

    PendingWarning::TypingResult typeAt(qint64 now, bool cardVisible = true, qint64 windowMs = 6000)
    {
        m_now = now;
        return m_warning.noteTyping(false, windowMs, cardVisible);
    }

private Q_SLOTS:
    void init()
    {
        m_now = 0;
        m_warning.begin("ru", "ghbdtn");
    }

    void typingInsideTheGraceDismissesAtItsEnd()
    {
        QCOMPARE(typeAt(150), Ignore);
        QCOMPARE(typeAt(151), DismissAfterGrace);
        QCOMPARE(typeAt(1499), Ignore);
        QCOMPARE(m_warning.graceRemainingMs(), 1);
        QVERIFY(!m_warning.dismissIfGraceOver());

        m_now = 1500;
        QVERIFY(m_warning.dismissIfGraceOver());
        QVERIFY(!m_warning.hasSample());
    }

    void newWarningStartsItsOwnGrace()
    {
        typeAt(400);
        m_warning.begin("gr", "kalhmera");
        m_now = 5000;
        QVERIFY(!m_warning.dismissIfGraceOver());
        QCOMPARE(typeAt(5000), DismissNow);
        QCOMPARE(typeAt(5001), Ignore);
    }

    void windowCountsOnlyOnceTheCardIsGone_data()
    {
        QTest::addColumn<int>("now");
        QTest::addColumn<bool>("cardVisible");
        QTest::addColumn<int>("windowMs");
        QTest::addColumn<bool>("dismissed");
        QTest::newRow("short window is stretched") << 15'000 << false << 6000 << true;
        QTest::newRow("expired") << 15'001 << false << 6000 << false;
        QTest::newRow("long window") << 20'000 << false << 20'000 << true;
        QTest::newRow("card still there") << 60'000 << true << 6000 << true;
    }

    void windowCountsOnlyOnceTheCardIsGone()
    {
        QFETCH(int, now);
        QFETCH(bool, cardVisible);
        QFETCH(int, windowMs);
        QTEST(typeAt(now, cardVisible, windowMs) == DismissNow, "dismissed");
        QVERIFY(!m_warning.hasSample());
    }

    void warningWithoutASampleIsNeverActive()
    {
        m_warning.begin("ru", "");
        QVERIFY(!m_warning.isWithin(6000));
        QVERIFY(m_warning.expireAfter(6000));
        QVERIFY(!m_warning.expireAfter(6000));
    }
};

QTEST_GUILESS_MAIN(TestPendingWarning)
#include "tst_pendingwarning.moc"
