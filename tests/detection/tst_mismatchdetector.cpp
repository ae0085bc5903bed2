#include "detection/mismatchdetector.h"
#include "support/sessionlog.h"
#include "testing/keyboard.h"

#include <QSignalSpy>
#include <QTest>

class TestMismatchDetector : public QObject
{
    Q_OBJECT

    std::optional<MismatchDetector> m_detector;
    QStringList m_warnings;
    qint64 m_now = 0;

    /// Presses a key for each unit, and gives the corrections that were warned about.
    QString type(const QString &keys)
    {
        for (const QChar key : keys)
            m_detector->processKey(key);
        return std::exchange(m_warnings, {}).join(' ');
    }

private Q_SLOTS:
    void init()
    {
        m_detector.emplace();
        m_detector->setClock([this] { return m_now; });
        installLayouts(*m_detector, {"us", "ru"});
        connect(&*m_detector, &MismatchDetector::mismatchDetected, this,
                [this](auto, auto, auto, auto, const QString &corrected) { m_warnings.append(corrected); });
    }

    void warnsInBothDirections_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("englishWord");
        QTest::newRow("gr") << "el" << QString("Καλημέρα") << "Hello";
        QTest::newRow("ru") << "ru" << QString("ПРИВЕТ") << "HELLO";
        QTest::newRow("uk") << "uk" << QString("привіт") << "this";
        QTest::newRow("he") << "he" << QString("אותך") << "hello";
        QTest::newRow("ar") << "ar" << QString("مرحبا") << "hello";
        QTest::newRow("de") << "de" << QString("Schön") << "Year";
        QTest::newRow("fr") << "fr" << QString("maison") << "woman";
    }

    void warnsInBothDirections()
    {
        QFETCH(QString, language);
        QFETCH(QString, word);
        QFETCH(QString, englishWord);
        const QString layout = QTest::currentDataTag();
        QSignalSpy warnings(&*m_detector, &MismatchDetector::mismatchDetected);
        installLayouts(*m_detector, {"us", layout});

        const QString onUs = keyTexts(word, layout, "us").join("");
        type(englishWord + ' ' + onUs + ' ');
        m_detector->setActiveLayout(layout);
        const QString onOther = keyTexts(englishWord, "us", layout).join("");
        type(word + ' ' + onOther + ' ');

        const QString sample = layout == "gr" ? QString(onUs).remove(';') : onUs;
        QCOMPARE(QList<QVariantList>(warnings), QList<QVariantList>({{language, "en", layout, sample, word},
                                                                     {"en", language, "us", onOther, englishWord}}));
    }

    void typing_data()
    {
        QTest::addColumn<QString>("layouts"); // The first is active.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("warned");
        const auto row = [](const char *name, const char *layouts, const QString &keys, const char *warned) {
            QTest::newRow(name) << layouts << keys << warned;
        };
        row("unfinished", "us ru", "ghbdtn", "");
        row("ended by Return", "us ru", "ghbdtn\r", "привет");
        row("three letters", "us ru", "vbh!", "мир");
        row("two letters", "us ru", "yt ", "");
        row("two short words", "us ru", "yt yf ", "на");
        row("run survives the undecided", "us ru", "yt 42, xqz yf ", "на");
        row("run ends at English", "us ru", "yt the yf ", "");
        row("run is of one language", "us ru gr", "yt na ", "");

        row("backspace", "us ru", "ghbx\bdtn ", "привет");
        row("delete", "us ru",
            "ghb\x7F"
            "dtn ",
            "");
        row("emoji inside", "us ru", "ghb😀dtn ", "привет");
        row("endless word", "us ru", QString(65, 'x') + "vbh ", "");
        row("after an endless word", "us ru", "yt " + QString(70, 'x') + " yf vbh ", "мир");

        row("dead key makes a short word strong", "us gr", "p;y t;i ", "τι");
        row("eta", "us gr", ";h ", "ή");
        row("eta needs a space", "us gr", ";h.", "");
        row("eta needs a single semicolon", "us gr", ";;h ", "");
        row("dead key taken back", "us gr", ";\bh ", "");
        row("dead key of an erased word", "us gr", ";a\b\b to ", "");
        row("semicolon after English", "us gr", "me; to ", "");

        row("comma as tav", "us he", "t, ", "את");
        row("comma as punctuation", "us he", "hello, us, world ", "");
        row("comma between words", "us he", "hello,akuo ", "שלום");
        row("comma taken back", "us he", "t,\b ", "");

        row("English with punctuation", "us de", "he; said [no] ", "");
        row("digit as a French letter", "us fr", "2t2 ", "été");
        row("French comma stays one", "fr us", "bonjour, oui,non ", "");
    }

    void typing()
    {
        QFETCH(QString, layouts);
        QFETCH(QString, keys);
        installLayouts(*m_detector, layouts.split(' '));
        QTEST(type(keys), "warned");
    }

    void sensitivity()
    {
        using Thresholds = MismatchDetector::Thresholds;
        QCOMPARE(MismatchDetector::thresholdsForSensitivity(" Aggressive "), Thresholds(2, 1));
        QCOMPARE(MismatchDetector::thresholdsForSensitivity("custom"), Thresholds(3, 2));
        QCOMPARE(MismatchDetector::sensitivityName(6, 3), "conservative");
        QCOMPARE(MismatchDetector::sensitivityName(4, 2), "custom");

        m_detector->applySensitivity(MismatchDetector::Sensitivity::Aggressive);
        QCOMPARE(type("yt "), "не");
        m_detector->reset();
        m_detector->setThresholds(99, 99);
        QCOMPARE(type("vbh vbh vbh ljv "), "дом");
        m_detector->reset();
        QCOMPARE(type("ghbdtn "), "привет");
    }

    void repeatWindowIsPerPairOfLanguages()
    {
        installLayouts(*m_detector, {"us", "ru", "gr"});
        QCOMPARE(type("ghbdtn kalhmera "), "привет καλημέρα");
        m_now += 4999;
        QCOMPARE(type("vbh "), "");
        m_now += 1;
        QCOMPARE(type("yt "), "не"); // The suppressed word began a run.

        m_detector->setActiveLayout("gr");
        m_detector->setActiveLayout("us");
        QCOMPARE(type("vbh "), "");
        m_detector->resetForFocusChange();
        QCOMPARE(type("vbh "), "мир");
    }

    void halfTypedWordIsDroppedOnlyByRealChanges()
    {
        type("ghb");
        m_detector->setActiveLayout("us");
        m_detector->setExcluded(false);
        QCOMPARE(type("dtn "), "привет");

        m_detector->selectionHandled();
        type("ghb");
        m_detector->setActiveLayout("us", 0x10409);
        QCOMPARE(type("dtn "), "");
    }

    void aNewWordWhereTheCaretWent()
    {
        type("yt ");
        m_detector->startNewWord();
        QCOMPARE(type("yt "), ""); // No run of two.
        type("lf");
        m_detector->startNewWord();
        QCOMPARE(type("ghbdtn "), "привет");
        m_detector->startNewWord();
        QCOMPARE(type("ghbdtn "), ""); // The warning is not given again at once.
    }

    void hearsNothingWhileExcluded()
    {
        const QSignalSpy keys(&*m_detector, &MismatchDetector::inputObserved);
        type("a\t \b\x7Fg");
        QCOMPARE(QList<QVariantList>(keys), QList<QVariantList>({{false}, {true}, {false}, {true}, {false}}));

        m_detector->setExcluded(true);
        QCOMPARE(type("ghbdtn "), "");
        QCOMPARE(keys.size(), 5);
        m_detector->setExcluded(false);
        QCOMPARE(type("vbh "), "мир");
    }

    void listenerMaySwitchTheLayoutAtOnce()
    {
        connect(&*m_detector, &MismatchDetector::mismatchDetected, this,
                [this](auto, auto, const QString &layout) { m_detector->setActiveLayout(layout); });
        m_detector->processKey("ghbdtn мир руддщ ");
        QCOMPARE(type(""), "привет hello");
    }

    void englishInANativeInputMethod()
    {
        QSignalSpy warnings(&*m_detector, &MismatchDetector::imeInputMismatch);
        m_detector->setImeState(true, false);
        type("keyboard ");
        m_detector->setImeState(true, true);
        type("the xqz the ");
        QCOMPARE(warnings.size(), 0);

        type("world keyboard ");
        m_detector->reset();
        type("keyboard ");
        QCOMPARE(QList<QVariantList>(warnings), QList<QVariantList>({{"zh", "world"}, {"zh", "keyboard"}}));
    }

    void logsNothingOfTheTypingUnlessAskedAndNeverTheText()
    {
        static QStringList messages;
        const QtMessageHandler testHandler =
            qInstallMessageHandler([](auto, const auto &, const QString &message) { messages.append(message); });
        type("hello ");
        SessionLog::setDebugEnabled(true);
        type("ghbdtn ");
        SessionLog::setDebugEnabled(false);
        qInstallMessageHandler(testHandler);

        QCOMPARE(messages,
                 {"[mismatch] len= 6  family= 1  class= 1  intended= \"ru\"  normLen= 6  deadKey= false  run= 0"});
    }
};

QTEST_GUILESS_MAIN(TestMismatchDetector)
#include "tst_mismatchdetector.moc"
