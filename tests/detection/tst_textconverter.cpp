#include "detection/mismatchdetector.h"
#include "detection/wordforms.h"
#include "testing/environment.h"
#include "testing/keyboard.h"

#include <QTest>

class TestTextConverter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convert_data()
    {
        QTest::addColumn<QString>("layouts"); // The first is active.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("converted");
        QTest::addColumn<QString>("language");
        const auto row = [](const char *name, const char *layouts, const char *text, const char *converted,
                            const char *language) { QTest::newRow(name) << layouts << text << converted << language; };

        row("empty", "us ru", "", "", "");
        row("nothing to convert, not composed", "us ru", "cafe\u0301 12.5 мои\u0306", "cafe\u0301 12.5 мои\u0306", "");
        row("separators stay", "us ru", "Ghbdtn,\r\n\tvbh! 😀 world", "Привет,\r\n\tмир! 😀 world", "ru");
        row("tied vote", "us ru gr", "ghbdtn kalhmera", "привет καλημέρα", "");
        row("every occurrence votes", "us ru gr", "vbh vbh kalhmera", "мир мир καλημέρα", "ru");
        row("lone semicolon", "us ru", "ghbdtn;ntcn", "ghbdtn;ntcn", "");

        row("valid English follows the majority", "us gr", "to kalhmera me", "το καλημέρα με", "el");
        row("and stays without one", "us gr", "to me", "to me", "");
        row("case", "us gr", "kosmos Kosmos KOSMOS KOsmos", "κόσμος Κόσμος ΚΟΣΜΟΣ κόσμος", "el");
        row("typed tonos tells words apart", "us gr", "p;ote pot;e n;omow nom;ow", "πότε ποτέ νόμος νομός", "el");
        row("dialytika alone gets its tonos", "us gr", "pro:ion", "προϊόν", "el");
        row("one letter has no vote", "us gr", ";h", "ή", "");

        row("English", "ru us", "руддщ цщкдв", "hello world", "en");
        row("short English words follow", "ru us", "Ш фь ф иуфк", "I am a bear", "en");
        row("but not among real Russian", "ru us", "ф привет руддщ", "ф привет hello", "en");

        row("German letters on symbol keys", "us de", "sch;n [ber Yeit", "schön über Zeit", "de");
        row("English on French", "fr us", "zo,qn zqter", "woman water", "en");
        row("Ukrainian and Arabic", "us uk ar", "ghbdsn lvpfh", "привіт مرحبا", "");
    }

    void convert()
    {
        QFETCH(QString, layouts);
        QFETCH(QString, text);
        MismatchDetector detector;
        installLayouts(detector, layouts.split(' '));

        TextConverter::Report report = {1, "stale", "stale", "stale"};
        QTEST(detector.converter().convert(text, &report), "converted");
        QTEST(report.convertedLanguage, "language");
        QCOMPARE(report.withheldCount, 0);
    }

    void withoutRestoredAccents()
    {
        MismatchDetector detector;
        detector.model().setRestoreAccents(false);
        QCOMPARE(detector.converter().convert("kosmos kalhm;era"), "κοσμος καλημέρα");
    }

    void otherScriptFollowsTheMajorityOnlyIfAsked()
    {
        MismatchDetector detector;
        installLayouts(detector, {"us", "gr", "ru"});
        // The last word is good Russian as it stands.
        const QString text = "лфдрьукф лщыьщц мы";
        QCOMPARE(detector.converter().convert(text), "καλημέρα κόσμος мы");
        detector.converter().setFollowMajority(true);
        QCOMPARE(detector.converter().convert(text), "καλημέρα κόσμος ως");
    }

    void guessIsWithheldUntilLearned()
    {
        const TemporaryHome home;
        MismatchDetector detector;
        installLayouts(detector, {"us", "ru"});
        const QString text = "gthtcnhfbdfkb gthtltksdfkb gthtcnhfbdfkb";

        TextConverter::Report report;
        QCOMPARE(detector.converter().convert(text, &report), text);
        QCOMPARE(report.withheldCount, 3);
        QCOMPARE(report.withheldWord, "перестраивали");
        QCOMPARE(report.convertedLanguage, "");

        detector.model().learnWordIn(report.withheldLanguage, report.withheldWord);
        QCOMPARE(detector.converter().convert(text), "перестраивали gthtltksdfkb перестраивали");
    }

    void capitalsKeepOnlyTheMarksTheyShould()
    {
        QCOMPARE(transferCase("MAIOY", "μαΐου"), "ΜΑΪΟΥ");
        QCOMPARE(transferCase("2T2X", "été"), "ÉTÉ");
        QCOMPARE(transferCase("STRA-E", "straße"), "STRASSE");
        QCOMPARE(transferCase("H", "ή"), "Ή");
        QCOMPARE(transferCase("aBc", "мир"), "мир");
    }
};

QTEST_GUILESS_MAIN(TestTextConverter)
#include "tst_textconverter.moc"
