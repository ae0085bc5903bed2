#include "detection/languageidentifier.h"
#include "detection/typingsampler.h"

#include <QSignalSpy>
#include <QTest>

class TestLanguageIdentifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << "this is the first thing that we wrote" << QString("English");
        QTest::newRow("Russian") << "это первое, что мы написали" << QString("Russian");
        QTest::newRow("Ukrainian") << "це перше, що ми написали її" << QString("Ukrainian");
        QTest::newRow("second line counts") << "1\nαυτό είναι το πρώτο" << QString("Greek");
        QTest::newRow("Greek in Latin letters") << "DEN einai  kalo" << QString("Greek");
        QTest::newRow("marker inside a word") << "ypografw" << QString("Greek");
        QTest::newRow("not in the table") << "ภาษาไทยเป็นภาษาราชการ" << QString("th");
        QTest::newRow("too short") << "  да  " << QString();
    }

    void detect()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        LanguageIdentifier identifier;
        const QSignalSpy results(&identifier, &LanguageIdentifier::detectionCompleted);

        const LanguageIdentifier::DetectionResult result = identifier.detect(text);
        QCOMPARE(result.languageName, name);
        QCOMPARE(result.valid, !name.isEmpty());
        QCOMPARE(result.supported, name.size() > 2);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0][0].value<LanguageIdentifier::DetectionResult>().languageName, name);
    }

    void notEveryLatinTextIsGreek()
    {
        QVERIFY(!LanguageIdentifier::looksLikeGreeklish("den den einai"));
        QVERIFY(!LanguageIdentifier::looksLikeGreeklish("den einai kalo é"));
    }

    void belowTheMinimumConfidenceIsUnknown()
    {
        LanguageIdentifier identifier;
        const QString text = "the taxi";
        const double confidence = identifier.detect(text).confidence;
        identifier.setMinConfidence(confidence);
        QCOMPARE(identifier.detect(text).languageCode, "en");

        identifier.setMinConfidence(confidence + 1e-6);
        const LanguageIdentifier::DetectionResult result = identifier.detect(text);
        QCOMPARE(result.languageCode, "unknown");
        QVERIFY(result.valid && !result.supported);
    }

    void withoutAModel()
    {
        Q_CLEANUP_RESOURCE(languagemodel);
        LanguageIdentifier identifier;
        Q_INIT_RESOURCE(languagemodel);
        const QSignalSpy errors(&identifier, &LanguageIdentifier::error);

        QVERIFY(!identifier.isModelLoaded());
        QCOMPARE(identifier.detect("grafw").languageCode, "el");
        QVERIFY(!identifier.detect("plain English").valid);
        QVERIFY(!identifier.detect("plain English").valid);
        QCOMPARE(QList<QVariantList>(errors), QList<QVariantList>({QVariantList{"Language model not available"}}));
    }

    void samplerCutsTwentyPrintableUnits()
    {
        TypingSampler sampler;
        QVERIFY(!sampler.add("dropped"));
        QVERIFY(!sampler.add("\x7F"));
        QVERIFY(!sampler.add("abcde\t😀\b fghijX"));
        QVERIFY(!sampler.add("\b"));
        QVERIFY(!sampler.add("12345678"));
        QCOMPARE(sampler.add("9"), "abcde fghij123456789");

        QVERIFY(!sampler.add("abcdefghi 1234567890"));
        QCOMPARE(sampler.add(QString(20, 'a') + QString(25, 'b')), QString(20, 'a'));
        QCOMPARE(sampler.add("cd"), QString(25, 'b') + 'c');
    }

    void samplerForgetsIdleText()
    {
        qint64 now = 0;
        TypingSampler sampler([&now] { return now; });
        sampler.add("secret");
        now += 14'999;
        QVERIFY(!sampler.expireIfIdle(15'000));
        now += 1;
        QVERIFY(sampler.expireIfIdle(15'000));

        sampler.add("secret");
        now += 15'000;
        QCOMPARE(sampler.add(QString(20, 'a')), QString(20, 'a'));
    }
};

QTEST_GUILESS_MAIN(TestLanguageIdentifier)
#include "tst_languageidentifier.moc"
