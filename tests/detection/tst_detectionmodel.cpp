#include "detection/mismatchdetector.h"
#include "testing/environment.h"
#include "testing/keyboard.h"

#include <QTest>

using LearnResult = LearnedDictionary::LearnResult;

namespace {

QString describe(const Classification &result)
{
    switch (result.verdict) {
    case WordVerdict::ValidAsTyped:
        return "valid";
    case WordVerdict::Mismatch:
        return result.intendedLang + ' ' + result.corrected;
    case WordVerdict::UndecidedKeepRun:
        return "tie";
    case WordVerdict::Undecided:
        break;
    }
    return "undecided";
}

QString verdictOn(const DetectionModel &model, const QString &word, ClassifyHints hints = {})
{
    return describe(model.classify(model.scriptFamily(word), word, hints));
}

} // namespace

class TestDetectionModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classify_data()
    {
        QTest::addColumn<QString>("layouts"); // The first is active.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("verdict");
        const auto row = [](const char *name, const char *layouts, const char *word, const char *verdict) {
            QTest::newRow(name) << layouts << word << verdict;
        };
        row("English", "us ru", "Hello", "valid");
        row("no letters", "us ru", "123", "undecided");
        row("one letter", "us ru", "f", "undecided");
        row("layout not installed", "us gr", "ghbdtn", "undecided");
        row("Greek gets its accent", "us gr", "kosmow", "el κόσμος");
        row("W as a dead key", "us gr", "MaWioy", "el μαΐου");
        row("accented Greek", "gr us", "Καλημέρα", "valid");
        row("English in Greek", "gr us", "ηελλο", "en hello");
        row("Greek in Russian", "ru us gr", "лфдрьукф", "el καλημέρα");
        row("Russian in Hebrew", "he us ru", "עינגאמ", "ru привет");

        row("unlisted but plausible", "us ru", "gthtcnhfbdfkb", "ru перестраивали");
        row("unlisted but plausible English", "ru us", "куыекгсегкштпы", "en restructurings");
        row("implausible anywhere", "us ru gr he", "xqzjxqzj", "undecided");
        row("plausible Greek", "us gr", "parathrhtikothta", "el παρατηρητικοτητα");
        row("ending in w is no guess", "us gr", "parathrhtikothtaw", "undecided");

        row("shared word, Russian first", "us ru uk", "cnjhjyf", "ru сторона");
        row("shared word, Ukrainian preferred", "us uk ru", "cnjhjyf", "uk сторона");
        row("known beats plausible", "us ru uk", "gjpdjybnb", "ru позвонити");

        row("German on us", "us de", "yeit", "de zeit");
        row("same on both", "us de", "kuchen", "undecided");
        row("German on de", "de us", "Zeit", "valid");
        row("English on de", "de us", "zear", "en year");
        row("English on fr", "fr us", "zqter", "en water");
        row("Russian on de", "de us ru", "ztn", "ru нет");
    }

    void classify()
    {
        QFETCH(QString, layouts);
        QFETCH(QString, word);
        MismatchDetector detector;
        installLayouts(detector, layouts.split(' '));
        QTEST(verdictOn(detector.model(), word), "verdict");
    }

    void hintsAndOptions()
    {
        MismatchDetector detector;
        installLayouts(detector, {"us", "gr", "ru", "de"});
        DetectionModel &model = detector.model();
        QCOMPARE(verdictOn(model, "to"), "valid");
        QCOMPARE(verdictOn(model, "to", {.skipEnglish = true}), "el το");
        QCOMPARE(verdictOn(model, "h", {.deadKeyHint = true}), "el ή");
        QCOMPARE(verdictOn(model, "ztn"), "undecided");
        QCOMPARE(verdictOn(model, "ztn", {.allLatinLayouts = true}), "ru нет");

        model.setRestoreAccents(false);
        QCOMPARE(verdictOn(model, "kalhmera"), "el καλημερα");
        detector.setLatinLayoutCheckEnabled(false);
        QCOMPARE(verdictOn(model, "yeit"), "undecided");
    }

    void cyrillicWordsBelongToOneOfTwoLanguages()
    {
        using enum ScriptFamily;
        DetectionModel model;
        QCOMPARE(model.scriptFamily("abcω"), Greek);
        QCOMPARE(model.scriptFamily("ЇЫ"), Ukrainian);
        QCOMPARE(model.scriptFamily("дякую"), Ukrainian);
        QCOMPARE(model.scriptFamily("ффф"), Russian);

        model.setActiveLayout("uk", 0);
        model.setActiveLayout("us", 0);
        QCOMPARE(model.scriptFamily("ффф"), Ukrainian);
        QCOMPARE(model.scriptFamily("ффы"), Russian);
        QCOMPARE(model.scriptFamily("привет"), Russian);
    }

    /// The Latin reading must score 78 or more, and lead the native one by more than 17.
    void ngramFavoursAtItsBoundary_data()
    {
        QTest::addColumn<QString>("latin");
        QTest::addColumn<int>("latinScore");
        QTest::addColumn<QString>("native");
        QTest::addColumn<int>("nativeScore");
        QTest::addColumn<bool>("favoured");
        // Near misses of list words, whose scores the shipped lists give; five letters always score 0.
        QTest::newRow("lowest score, lead of 18") << "abdoiinal" << 78 << "бггажник" << 60 << true;
        QTest::newRow("lowest score, lead of 17") << "abdoiinal" << 78 << "тщательоой" << 61 << false;
        QTest::newRow("just below, whatever the lead") << "absoluteyy" << 77 << "слово" << 0 << false;
    }

    void ngramFavoursAtItsBoundary()
    {
        QFETCH(QString, latin);
        QFETCH(QString, native);
        const DetectionModel model;
        QTEST(model.ngramScore(latin, ScriptFamily::Latin), "latinScore");
        QTEST(model.ngramScore(native, ScriptFamily::Russian), "nativeScore");
        QTEST(model.ngramFavours(latin, ScriptFamily::Latin, native, ScriptFamily::Russian), "favoured");
    }

    void layoutState()
    {
        using enum ScriptFamily;
        DetectionModel model;
        QVERIFY(model.setActiveLayout("he", 0x1040D));
        QVERIFY(!model.setActiveLayout("he", 0));
        QVERIFY(model.setActiveLayout("he", 0x2040D));

        model.setInstalledLayouts({"us", "ru", "gr", "el", "he"});
        QCOMPARE(model.installedFamilies(), QList({Russian, Greek, Hebrew}));
        QCOMPARE(model.preferredFamily(), Hebrew);
        model.setInstalledLayouts({"ar", "ru"});
        QCOMPARE(model.preferredFamily(), Arabic);
    }

    void learningChangesTheVerdict()
    {
        const TemporaryHome home;
        MismatchDetector detector;
        installLayouts(detector, {"us", "ru", "fr"});
        DetectionModel &model = detector.model();

        QCOMPARE(model.learnWord(" Ghbdtn "), LearnResult::Learned);
        QCOMPARE(verdictOn(model, "ghbdtn"), "valid");
        QCOMPARE(model.learnWord("Щукс"), LearnResult::Learned);
        QCOMPARE(verdictOn(model, "oerc"), "ru щукс");
        QVERIFY(model.isKnownWord("ru", "ЩУКС") && !model.inWordList("ru", "щукс"));

        model.setActiveLayout("fr", 0);
        QCOMPARE(model.learnSelectedWord("zqter"), LearnResult::Learned);
        QCOMPARE(model.learnedDictionary().sortedWords("fr"), {"zqter"});
        QCOMPARE(verdictOn(model, "zqter"), "valid");

        QCOMPARE(model.learnSelectedWord("one,two"), LearnResult::Rejected);
        QCOMPARE(model.learnWord("你好"), LearnResult::Rejected);
        QVERIFY(model.isLearnableWord("t,"));
    }
};

QTEST_GUILESS_MAIN(TestDetectionModel)
#include "tst_detectionmodel.moc"
