#include "detection/mismatchdetector.h"
#include "detection/wordforms.h"
#include "testing/keyboard.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

/// Things that nobody would call a word, in any layout.
QStringList debris()
{
    return {" ",      "\n",     "\b",     "\x7F",   "\u0301",      "\u0316",      "\u05B8",      "\u200D", "\u202E",
            "\uFEFF", "😀",      "\u1100", "\u1161", "\u11A8",      "中",          "İ",           "ß",      "ŉ",
            "\u212A", "\u0344", "\uFEFB", "\u0640", QChar(0xD83D), QChar(0xDE00), QChar(0xFFFF), QChar(0), "\u0958"};
}

QString randomText(QRandomGenerator &random, const QStringList &pieces, int count)
{
    QString text;
    while (count-- > 0)
        text += pieces[random.bounded(int(pieces.size()))].repeated(random.bounded(50) == 0 ? 20 : 1);
    return text;
}

} // namespace

class TestAnyText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    /// Most telling under the sanitizers.
    void mixedScriptsAndDebris()
    {
        const QStringList pieces =
            debris() + QString("; : , [ - 2 W i h ghbdtn hello t, kalhm;era ΐ ς руддщ ї שלום ب é").split(' ');
        QRandomGenerator random(1);
        MismatchDetector detector;
        for (int round = 0; round < 3000; ++round) {
            QStringList layouts = allLayoutCodes();
            std::ranges::shuffle(layouts, random);
            if (round % 10 == 0)
                installLayouts(detector, layouts.first(1 + random.bounded(8)));
            detector.model().setRuntimeMapsEnabled(round % 5 != 4);
            detector.converter().setFollowMajority(round % 2 == 0);

            const QString text = randomText(random, pieces, 30);
            detector.processKey(text);
            for (const QChar unit : text)
                detector.processKey(unit);

            const QString converted = detector.converter().convert(text);
            for (const QChar kept : {u'\n', u'\0', u'\xD83D', u'\xDE00', u'中'})
                QCOMPARE(converted.count(kept), text.count(kept));
        }
    }

    void textWithNothingToConvertComesBackIdentical()
    {
        QRandomGenerator random(2);
        MismatchDetector detector;
        installLayouts(detector, allLayoutCodes());
        QStringList pieces = debris() + QStringList{" world ", " привет ", "7"};
        pieces.removeAll("\u212A"); // The Kelvin sign is a k.

        QStringList texts = {QString(131'072, 'g'), QString("ghbdtn").repeated(20'000), QString(131'072, u'\u0301')};
        for (int round = 0; round < 300; ++round)
            texts.append(randomText(random, pieces, 100));
        for (const QString &text : std::as_const(texts))
            QCOMPARE(detector.converter().convert(text), text);
    }

    void composingInPiecesChangesNothing()
    {
        QRandomGenerator random(3);
        const QStringList pieces = debris() + QStringList{"e", "α", "и\u0306"};
        for (int round = 0; round < 300; ++round) {
            QString text;
            for (int word = 0; word < 40; ++word)
                text += randomText(random, pieces, 2).left(40) + 'e';
            QCOMPARE(canonicallyComposed(text), text.normalized(QString::NormalizationForm_C));
        }
    }
};

QTEST_GUILESS_MAIN(TestAnyText)
#include "tst_anytext.moc"
