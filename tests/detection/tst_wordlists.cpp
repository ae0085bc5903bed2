#include "detection/mismatchdetector.h"
#include "detection/ngramtables.h"
#include "detection/wordforms.h"
#include "testing/files.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList linesOf(const QString &name)
{
    return QString::fromUtf8(readFile(":/resources/wordlists/" + name + ".txt")).chopped(1).split('\n');
}

} // namespace

class TestWordLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shippedList_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("everydayWords");
        QTest::newRow("en") << "a-z" << QString("a i the hello world");
        QTest::newRow("el") << "α-ρσ-ω" << QString("η και καλημερα κοσμοσ");
        QTest::newRow("ru") << "а-яё" << QString("и не привет мир ещё еще");
        QTest::newRow("uk") << "а-щьюяґєії" << QString("і що привіт дякую");
        QTest::newRow("he") << "\u05D0-\u05EA" << QString("שלום את");
        QTest::newRow("ar") << "\u0621-\u063A\u0641-\u064A" << QString("مرحبا في");
        QTest::newRow("de") << "a-zßäöü" << QString("zeit straße für");
        QTest::newRow("fr") << "a-zàâçèéêëîïôùûüÿœ" << QString("qu avec être");
    }

    void shippedList()
    {
        QFETCH(QString, letters);
        QFETCH(QString, everydayWords);
        const QStringList words = linesOf(QTest::currentDataTag());
        QVERIFY(words.size() > 29'000 && words.size() < 31'000);
        QCOMPARE(DetectionModel().wordCount(QTest::currentDataTag()), words.size());

        const QRegularExpression form("^[" + letters + "]{1,64}$");
        for (const QString &word : words)
            QVERIFY2(form.match(word).hasMatch(), qUtf8Printable(word));
        for (const QString &word : everydayWords.split(' '))
            QVERIFY2(words.contains(word), qUtf8Printable(word));
    }

    void ukrainianListHoldsNoRussian()
    {
        const QStringList words = linesOf("uk");
        for (const char *russian : {"что", "привет", "спасибо", "когда", "если", "очень", "меня", "надо", "почему"})
            QVERIFY2(!words.contains(russian), russian);
    }

    void shippedAccentsSpellTheirWords()
    {
        const DetectionModel model;
        for (const QString &line : linesOf("el_accents")) {
            const QString plain = line.section('\t', 0, 0);
            const QString spelling = model.greekAccents().value(plain, {});
            QCOMPARE(plain + '\t' + spelling, line);
            QCOMPARE(normalizeGreek(spelling), plain);
        }
        for (const QString &plain : linesOf("el"))
            QVERIFY2(!model.greekAccents().value(plain, plain).endsWith(u'σ'), qUtf8Printable(plain));
    }

    void untidyLines()
    {
        const WordSet words(u" word \n\n  \nWORD\r\nword\nlast");
        QCOMPARE(words.size(), 3);
        QVERIFY(words.contains(u"word") && words.contains(u"WORD") && words.contains(u"last"));
        QVERIFY(!words.contains(u"") && !words.contains(u"wor") && !words.contains(u"wordWORD"));
        QVERIFY(!WordSet().contains(u"word"));

        const AccentTable accents(u"\tx\nword\nword\tfirst\nword\tsecond\tvalue\nword\t\nother\tx", words);
        QCOMPARE(accents.value(u"word", "none"), "second\tvalue");
        QCOMPARE(accents.value(u"last", "none"), "none");
        QCOMPARE(accents.value(u"other", "none"), "none");
    }

    void scoreCountsOnlyCommonNgrams_data()
    {
        QTest::addColumn<int>("occurrences");
        QTest::addColumn<int>("score");
        // Of the 19 weights of "abcdef", those of "f$" and "ef$" are never earned here.
        QTest::newRow("nothing common") << 3 << 0;
        QTest::newRow("trigrams") << 4 << 10 * 100 / 19;
        QTest::newRow("still only trigrams") << 7 << 10 * 100 / 19;
        QTest::newRow("bigrams too") << 8 << 16 * 100 / 19;
    }

    void scoreCountsOnlyCommonNgrams()
    {
        QFETCH(int, occurrences);
        QString lines;
        for (int i = 0; i < occurrences; ++i)
            lines += QString("abcdef%1\n").arg(i);
        const NgramTables tables{WordSet(lines)};
        QTEST(tables.score("ABCdef"), "score");
        QCOMPARE(tables.score("abcde"), 0);
        QCOMPARE(tables.score("αβγδεζ"), 0);

        const int score = tables.score("abcdef");
        QCOMPARE(tables.score("abcdef", score), score);
        QCOMPARE(tables.score("abcdef", score + 1), 0);
    }

    void withoutListsNothingIsJudged()
    {
        Q_CLEANUP_RESOURCE(wordlists);
        QTest::ignoreMessage(QtWarningMsg, "Arabic word list unavailable; Arabic detection disabled.");
        MismatchDetector detector;
        Q_INIT_RESOURCE(wordlists);
        QVERIFY(!detector.model().wordListsLoaded());
        QCOMPARE(detector.model().learnWord("привет"), LearnedDictionary::LearnResult::Learned);

        const QSignalSpy keys(&detector, &MismatchDetector::inputObserved);
        const QSignalSpy warnings(&detector, &MismatchDetector::mismatchDetected);
        detector.processKey("ghbdtn ");
        QCOMPARE(keys.size(), 7);
        QCOMPARE(warnings.size(), 0);
        QCOMPARE(detector.converter().convert("ghbdtn"), "ghbdtn");
    }
};

QTEST_GUILESS_MAIN(TestWordLists)
#include "tst_wordlists.moc"
