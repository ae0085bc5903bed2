#include "detection/learneddictionary.h"
#include "testing/environment.h"
#include "testing/files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using LearnResult = LearnedDictionary::LearnResult;
using Status = LearnedDictionary::Status;

class TestLearnedDictionary : public QObject
{
    Q_OBJECT

    std::optional<TemporaryHome> m_home;
    QString m_folder;
    QString m_path;

    /// The dictionary as the next start of the program would find it.
    static LearnedDictionary loaded()
    {
        LearnedDictionary dictionary({});
        dictionary.load();
        return dictionary;
    }

private Q_SLOTS:
    void init()
    {
        m_folder = m_home.emplace().filePath(".local/share/zemto/Tolvane");
        m_path = m_folder + "/learned_words.json";
    }

    void wordSurvivesARestart_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stored");
        QTest::newRow("en") << " Word " << QString("word");
        QTest::newRow("de") << "Äpfel" << QString("äpfel");
        QTest::newRow("el") << "Λόγος" << QString("λογοσ");
        QTest::newRow("he") << "\u05E9\u05B8\u05C1\u05DC" << QString("\u05E9\u05DC");
        QTest::newRow("ar") << "\u0623\u064E\u0640\u0628" << QString("\u0627\u0628");
    }

    void wordSurvivesARestart()
    {
        QFETCH(QString, word);
        QFETCH(QString, stored);
        const QString code = QTest::currentDataTag();
        LearnedDictionary dictionary = loaded();
        QCOMPARE(entriesOf(m_folder), QStringList());
        QCOMPARE(dictionary.learn(code, word), LearnResult::Learned);
        QCOMPARE(fileMode(m_path), 0600);

        LearnedDictionary restarted = loaded();
        QCOMPARE(restarted.status(), Status::Ok);
        QCOMPARE(restarted.sortedWords(code), {stored});
        QCOMPARE(restarted.learn(code, word.toUpper()), LearnResult::AlreadyKnown);
    }

    void learnsOnlyWordsOfTheLanguage()
    {
        LearnedDictionary dictionary = loaded();
        const QString tooLong(65, 'a');
        for (const QString &word : QStringList{"x", "it's", "two words", "r2d2", "слово", ",,", tooLong})
            QVERIFY2(dictionary.learn("en", word) == LearnResult::Rejected, qUtf8Printable(word));
        QCOMPARE(dictionary.learn("el", "α\u0301"), LearnResult::Rejected);
        QCOMPARE(dictionary.learn("pl", "słowo"), LearnResult::Rejected);

        QString other = "stale";
        QCOMPARE(dictionary.learn("de", "Kuchen", &other), LearnResult::Learned);
        QCOMPARE(other, "");
        QCOMPARE(dictionary.learn("en", "kuchen", &other), LearnResult::Learned);
        QCOMPARE(other, "de");
    }

    void fileFormat()
    {
        writeFile(m_path, R"({"english": ["OK", 5, "x", "e-mail", "Слово"], "french": ["gardé"], "unknown": 1})");
        QTest::ignoreMessage(QtWarningMsg, "Learned words: ignored 3 unusable entries");
        LearnedDictionary dictionary = loaded();
        QCOMPARE(dictionary.totalCount(), 3);

        QVERIFY(!dictionary.replaceWords({{"de", {"zug"}}, {"pl", {}}}));
        QCOMPARE(dictionary.totalCount(), 3);
        QVERIFY(dictionary.replaceWords({{"de", {"Äpfel", "zug", "слово", "x"}}, {"en", {}}}));
        QCOMPARE(QJsonDocument::fromJson(readFile(m_path)), QJsonDocument::fromJson(R"({"arabic": [], "english": [],
            "french": ["gardé"], "german": ["zug", "äpfel"], "greek": [], "hebrew": [], "russian": [],
            "ukrainian": []})"));
    }

    void damagedFileIsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("mode");
        const QByteArray sound = R"({"greek": ["και"]})";
        QTest::newRow("not valid JSON") << sound.chopped(1) << 0600;
        QTest::newRow("wrong structure") << QByteArray(R"({"greek": ["και"], "french": null})") << 0600;
        QTest::newRow("too large") << sound.leftJustified(1'048'577, ' ') << 0600;
        QTest::newRow("unreadable") << sound << 0200;
    }

    void damagedFileIsKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, mode);
        const Unprivileged user(*m_home);
        writeFile(m_path, bytes);
        setFileMode(m_path, mode);

        QTest::ignoreMessage(QtWarningMsg, qPrintable(QString("Learned words unusable ( %1 ): \"%2\" kept as a backup")
                                                          .arg(QTest::currentDataTag(), m_path)));
        LearnedDictionary dictionary = loaded();
        QCOMPARE(dictionary.status(), Status::BackedUp);
        QCOMPARE(dictionary.totalCount(), 0);
        QCOMPARE(dictionary.learn("en", "fresh"), LearnResult::Learned);
        setFileMode(dictionary.backupPath(), 0600);
        QCOMPARE(readFile(dictionary.backupPath()), bytes);
    }

    void damagedFileThatCannotBeMovedIsNeverWrittenOver()
    {
        writeFile(m_path, "damaged");
        for (const char *backup : {".bak", ".2.bak", ".3.bak", ".4.bak", ".5.bak"})
            QVERIFY(QDir().mkdir(m_path + backup));

        LearnedDictionary dictionary = loaded();
        QCOMPARE(dictionary.status(), Status::SavingDisabled);
        QCOMPARE(dictionary.learn("en", "word"), LearnResult::NotSaved);
        QVERIFY(!dictionary.replaceWords({{"en", {"word"}}}));
        QCOMPARE(readFile(m_path), "damaged");
    }

    void failedSaveLeavesMemoryAndFileInAgreement()
    {
        LearnedDictionary dictionary = loaded();
        dictionary.learn("en", "kept");
        const QSet<QString> &english = dictionary.words("en");

        LearnResult learned = LearnResult::Learned;
        bool replaced = true;
        {
            const FullDisk fullDisk;
            learned = dictionary.learn("en", "lost");
            replaced = dictionary.replaceWords({{"en", {"other"}}, {"de", {"anders"}}});
        }
        QCOMPARE(learned, LearnResult::NotSaved);
        QVERIFY(!replaced);

        // More than the next start would read.
        QStringList tooMany;
        for (int i = 0; i < 15'000; ++i)
            tooMany.append(QString(60, 'a') + QChar('a' + i % 26) + QChar('a' + i / 26 % 26) + QChar('a' + i / 676));
        QVERIFY(!dictionary.replaceWords({{"fr", tooMany}}));

        QCOMPARE(english.values(), {"kept"});
        QCOMPARE(dictionary.totalCount(), 1);
        QCOMPARE(loaded().sortedWords("en"), {"kept"});
    }

    void editsMergeWithWhatWasLearnedMeanwhile()
    {
        const LearnedWordLists baseline = {{"en", {"a", "b"}}, {"de", {"x"}}};
        const LearnedWordLists edited = {{"en", {"a", "c", "C", "D"}}};
        const LearnedWordLists current = {{"en", {"a", "B", "d"}}, {"de", {"x"}}, {"fr", {"y"}}};
        QCOMPARE(mergeLearnedWordEdits(baseline, edited, current),
                 LearnedWordLists({{"en", {"a", "d", "c"}}, {"de", {}}, {"fr", {"y"}}}));

        QVERIFY(learnedWordsEqual({{"en", {"b", "Word", "word"}}, {"de", {}}}, {{"en", {"word", "b"}}}));
        QVERIFY(!learnedWordsEqual({{"en", {"word"}}}, {{"en", {"word"}}, {"de", {"wort"}}}));
    }
};

QTEST_GUILESS_MAIN(TestLearnedDictionary)
#include "tst_learneddictionary.moc"
