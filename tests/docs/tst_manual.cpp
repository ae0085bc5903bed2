#include "detection/mismatchdetector.h"
#include "testing/environment.h"
#include "testing/files.h"
#include "testing/keyboard.h"
#include "testing/runningprogram.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"
#include "ui/mainwindow/docsserver.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

/// What a page or the stylesheet names: links, pictures, the stylesheet and anything that a stylesheet pulls in.
QStringList referencesIn(const QString &text)
{
    static const QRegularExpression reference(R"re((?:href|src)\s*=\s*"([^"]*)"|url\(\s*['"]?([^'")]*)|@import)re");
    QStringList found;
    for (const QRegularExpressionMatch &match : reference.globalMatch(text))
        found.append(match.captured(0) == "@import" ? "@import" : match.captured(1) + match.captured(2));
    return found;
}

/// The corrections that the detector warned about.
QStringList warningsFor(MismatchDetector &detector, const QString &keys)
{
    QSignalSpy warnings(&detector, &MismatchDetector::mismatchDetected);
    for (const QChar key : keys)
        detector.processKey(key);
    QStringList corrections;
    for (const QList<QVariant> &warning : warnings)
        corrections.append(warning.value(4).toString());
    return corrections;
}

} // namespace

class TestManual : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesNothingBeyondItsFolder()
    {
        const QDir manual(MANUAL_DIRECTORY);
        const QStringList files = manual.entryList({"*.html", "*.css"}, QDir::Files);
        QVERIFY(files.contains("index.html") && files.contains("manual.css"));

        for (const QString &file : files) {
            const QStringList references = referencesIn(QString::fromUtf8(readFile(manual.filePath(file))));
            QVERIFY2(!file.endsWith(".html") || !references.isEmpty(), qPrintable(file));
            for (const QString &reference : references) {
                const QString where = file + ": " + reference;
                const QUrl url(reference);
                QVERIFY2(url.isRelative() && url.host().isEmpty() && !reference.startsWith("//"), qPrintable(where));

                // As a file beside the page, and as the loopback server finds it.
                const QString path = url.path();
                QVERIFY2(!path.isEmpty() && QFileInfo(manual.filePath(path)).isFile(), qPrintable(where));
                QCOMPARE(DocsServer::resolvePath(manual.path(), "/" + path.toUtf8()),
                         QDir::cleanPath(manual.filePath(path)));
            }
        }
    }

    /// The manual's example of a warning that names a word a conversion will not put in, and of the two ways to learn.
    void theExampleOfLearningHolds()
    {
        const QString typed = keyTexts("пельмени", "ru", "us").join("");
        QCOMPARE(typed, "gtkmvtyb");
        {
            const TemporaryHome home;
            MismatchDetector detector;
            installLayouts(detector, {"us", "ru"});
            QCOMPARE(warningsFor(detector, typed + ' '), QStringList("пельмени"));
            QVERIFY(!detector.model().isKnownWord("ru", "пельмени"));
            QCOMPARE(detector.converter().convert(typed), typed);

            detector.model().learnWordIn("ru", "пельмени");
            QVERIFY(detector.model().isKnownWord("ru", "пельмени"));
            QCOMPARE(detector.converter().convert(typed), "пельмени");
        }
        const TemporaryHome home;
        MismatchDetector detector;
        installLayouts(detector, {"us", "ru"});
        detector.model().learnWordIn(detector.model().languageToLearnIn(typed), typed);
        QCOMPARE(warningsFor(detector, typed + ' '), QStringList());
        QCOMPARE(detector.converter().convert(typed), typed);
    }

    void opensFromTheCommandLine()
    {
        const TemporaryHome home;
        const TestDesktop screen;
        const QString opened = home.filePath("opened");
        writeScript(home.filePath("bin/xdg-open"), "echo \"$1\" >" + opened.toUtf8());
        const ScopedEnvironment path("PATH", home.filePath("bin:") + qEnvironmentVariable("PATH"));

        QCOMPARE(ChildProcess(RunningProgram::path(), {"--open-manual"}).exitCode(), 0);
        VERIFY_EVENTUALLY(readFile(opened).endsWith('\n'));
        QCOMPARE(readFile(opened).trimmed(), QUrl::fromLocalFile(MANUAL_DIRECTORY "/index.html").toEncoded());
    }
};

QTEST_GUILESS_MAIN(TestManual)

#include "tst_manual.moc"
