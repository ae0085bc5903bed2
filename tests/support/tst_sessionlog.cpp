#include "support/apppaths.h"
#include "support/sessionlog.h"
#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/files.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>

namespace {

constexpr qsizetype mebibyte = 1024 * 1024;

std::atomic<int> passedOn = 0;

/// The log's lines without their time stamps. A line of another form stays whole, and so fails any comparison.
QStringList loggedLines()
{
    static const QRegularExpression timeStamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )");
    QStringList lines = QString::fromUtf8(readFile(SessionLog::filePath())).split('\n', Qt::SkipEmptyParts);
    return lines.replaceInStrings(timeStamp, QString());
}

QString rotatedCopy(int number)
{
    return QString("%1/tolvane.%2.log").arg(SessionLog::directory()).arg(number);
}

void logBytes(char letter, qsizetype count)
{
    qInfo("%s", QByteArray(count, letter).constData());
}

} // namespace

class TestSessionLog : public QObject
{
    Q_OBJECT

    std::optional<TemporaryHome> m_home;
    QtMessageHandler m_testHandler = nullptr;

private Q_SLOTS:
    void init()
    {
        m_home.emplace();
        passedOn = 0;
        m_testHandler = qInstallMessageHandler([](auto, const auto &, const auto &) { ++passedOn; });
    }

    void cleanup()
    {
        SessionLog::end();
        SessionLog::setDebugEnabled(false);
        qInstallMessageHandler(m_testHandler);
    }

    void framesASession()
    {
        SessionLog::start();
        SessionLog::start(m_home->filePath("elsewhere"));
        qDebug("hidden");
        SessionLog::setDebugEnabled(true);
        qDebug("100%%2 Ελλάδα");
        qWarning("warning");
        QCOMPARE(loggedLines().size(), 3);
        qCritical("critical");
        SessionLog::end();
        qWarning("too late");

        QStringList lines = loggedLines();
        QVERIFY(lines.takeFirst().startsWith("[INFO ] ===== zemto Tolvane session started ===== ( 2"));
        QCOMPARE(lines, QStringList({"[DEBUG] 100%2 Ελλάδα", "[WARN ] warning", "[ERROR] critical",
                                     "[INFO ] ===== zemto Tolvane session ended ====="}));
        QCOMPARE(passedOn, 7);
        QCOMPARE(fileMode(SessionLog::filePath()), 0600);
        QCOMPARE(fileMode(AppPaths::dataDirectory()), 0700);
    }

    void debugLinesDoNotWaitForever()
    {
        SessionLog::start();
        SessionLog::setDebugEnabled(true);
        qDebug("%s", QByteArray(8192, 'a').constData());
        QCOMPARE(loggedLines().size(), 2);

        qDebug("first");
        QTest::qSleep(1000); // The age at which a batch is due.
        qDebug("second");
        QCOMPARE(loggedLines().last(2), QStringList({"[DEBUG] first", "[DEBUG] second"}));
    }

    void masksTheUsersFolders()
    {
        SessionLog::start();
        qInfo().noquote() << m_home->path().toUpper() + "/a" << m_home->filePath(".config/b")
                          << QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/c";
        QCOMPARE(loggedLines().last(), "[INFO ] $HOME/a $XDG_CONFIG_HOME/b $XDG_DATA_HOME/c");

        const ScopedEnvironment homeless("HOME", "/");
        qInfo("/usr/bin");
        QCOMPARE(loggedLines().last(), "[INFO ] /usr/bin");
    }

    void rotatesAndKeepsFiveCopies()
    {
        SessionLog::start();
        for (const char letter : QByteArray("abcdefg"))
            logBytes(letter, mebibyte);

        QCOMPARE(entriesOf(SessionLog::directory()).size(), 6);
        QVERIFY(readFile(SessionLog::filePath()).endsWith("ggg\n"));
        QVERIFY(readFile(rotatedCopy(1)).endsWith("fff\n"));
        QVERIFY(readFile(rotatedCopy(5)).endsWith("bbb\n"));
        QCOMPARE(fileMode(SessionLog::filePath()), 0600);
    }

    void staysBoundedWhenItCannotRotate()
    {
        const Unprivileged user(*m_home);
        SessionLog::start();
        setFileMode(SessionLog::directory(), 0500);
        logBytes('a', mebibyte);
        logBytes('b', mebibyte);
        const qsizetype linesBeforeTruncation = loggedLines().size();
        qInfo("afresh");
        setFileMode(SessionLog::directory(), 0700);
        QCOMPARE(linesBeforeTruncation, 3);
        QCOMPARE(loggedLines(), {"[INFO ] afresh"});

        logBytes('c', mebibyte);
        qInfo("rotated after all");
        QVERIFY(readFile(rotatedCopy(1)).endsWith("ccc\n"));
    }

    void programGoesOnWithoutALog()
    {
        writeFile(m_home->filePath("file"), "");
        SessionLog::start(m_home->filePath("file/folder"));
        qWarning("still heard");
        QCOMPARE(passedOn, 1);
        QCOMPARE(SessionLog::directory(), AppPaths::dataDirectory());
    }

    void canStartAgainAfterAnEndFromOutside()
    {
        SessionLog::start();
        SessionLog::endWithReason(QLatin1StringView("sign-out"));
        qWarning("not written");
        QCOMPARE(loggedLines().last(), "[INFO ] ===== zemto Tolvane session ended ===== (sign-out)");

        SessionLog::start();
        QVERIFY(!SessionLog::previousSessionEndedUncleanly());
        QCOMPARE(passedOn, 3);
    }

    void threadsDoNotMixTheirLines()
    {
        SessionLog::start();
        {
            std::vector<std::jthread> threads;
            for (int i = 0; i < 4; ++i) {
                threads.emplace_back([] {
                    for (int line = 0; line < 500; ++line)
                        qInfo("from a thread");
                });
            }
        }
        QCOMPARE(loggedLines().count("[INFO ] from a thread"), 2000);
    }

    void tellsHowTheLastProcessEnded()
    {
        const auto nextStart = [] { return ChildProcess(PROBE_PATH, {"session", "end"}).output().trimmed(); };
        const auto runAndKill = [](bool askFirst) {
            ChildProcess program(PROBE_PATH, {"session", "hang"});
            program.readLine();
            if (askFirst) {
                program.sendSignal(SIGTERM);
                program.readLine();
            }
            program.sendSignal(SIGKILL);
            program.exitCode();
        };
        QCOMPARE(nextStart(), "after clean");

        runAndKill(false);
        QCOMPARE(nextStart(), "after unclean");
        QCOMPARE(nextStart(), "after clean");

        runAndKill(true);
        QCOMPARE(nextStart(), "after clean");

        QCOMPARE(ChildProcess(PROBE_PATH, {"session", "exit"}).exitCode(), 0);
        QCOMPARE(loggedLines().last(2),
                 QStringList({"[DEBUG] still in the buffer",
                              "[INFO ] ===== zemto Tolvane session ended ===== (exit() before shutdown)"}));
        QCOMPARE(nextStart(), "after clean");
    }
};

QTEST_GUILESS_MAIN(TestSessionLog)
#include "tst_sessionlog.moc"
