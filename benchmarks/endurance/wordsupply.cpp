#include "wordsupply.h"

#include "detection/mismatchdetector.h"
#include "testing/files.h"
#include "testing/keyboard.h"

#include <QRegularExpression>

namespace {

constexpr int wordsPerLanguage = 150;
constexpr int fewestWords = 40;
constexpr qsizetype shortest = 5;
constexpr qsizetype longest = 9;
/// Candidates taken from each list, spread over it, before the detector has its say.
constexpr int candidatesPerLanguage = 1500;

QStringList candidatesOf(const QString &languageCode)
{
    const QStringList all = QString::fromUtf8(readFile(":/resources/wordlists/" + languageCode + ".txt")).split('\n');
    if (all.size() < candidatesPerLanguage)
        qFatal("The word list of %s is missing", qPrintable(languageCode));
    QStringList chosen;
    const qsizetype step = all.size() / candidatesPerLanguage;
    for (qsizetype i = 0; i < all.size(); i += step) {
        const QString &word = all[i];
        if (word.size() >= shortest && word.size() <= longest)
            chosen.append(word);
    }
    return chosen;
}

class Judge
{
public:
    Judge()
    {
        installLayouts(m_detector, WordSupply::layoutCodes());
        m_detector.setCooldownMs(0);
        QObject::connect(&m_detector, &MismatchDetector::mismatchDetected, &m_detector,
                         [this](const QString &intendedLang) { m_warnedFor = intendedLang; });
    }

    /// The language that the detector takes the word for when it warns, else nothing.
    QString warningFor(const Word &word)
    {
        m_detector.reset();
        m_warnedFor.clear();
        for (const QString &text : keyTexts(word.meant + ' ', word.layoutCode, "us"))
            m_detector.processKey(text);
        return m_warnedFor;
    }

private:
    MismatchDetector m_detector;
    QString m_warnedFor;
};

/// Those words of the language that give only Latin letters, and that the detector judges as \a expected wants.
QList<Word> wordsOf(Judge &judge, const QString &languageCode, bool expectWarning)
{
    static const QRegularExpression latinLetters("^[a-z]+$");
    const QString layoutCode = languageCode == "en" ? "us" : languageCode == "el" ? "gr" : languageCode;
    QList<Word> words;
    for (const QString &candidate : candidatesOf(languageCode)) {
        Word word{candidate, layoutCode, keyTexts(candidate, layoutCode, "us").join(QString()), 0};
        word.keys = int(strokesFor(candidate + ' ', layoutCode).size());
        if (!latinLetters.match(word.shown).hasMatch() || word.keys != candidate.size() + 1)
            continue;
        const QString warning = judge.warningFor(word);
        if (expectWarning ? warning == languageCode : warning.isEmpty())
            words.append(word);
        if (words.size() == wordsPerLanguage)
            return words;
    }
    if (words.size() < fewestWords)
        qFatal("Too few usable words of %s: %d", qPrintable(languageCode), int(words.size()));
    return words;
}

} // namespace

const QStringList &WordSupply::layoutCodes()
{
    static const QStringList codes{"us", "ru", "gr", "de"};
    return codes;
}

WordSupply::WordSupply()
{
    Judge judge;
    m_english = wordsOf(judge, "en", false);
    m_wrongLayout = wordsOf(judge, "ru", true) + wordsOf(judge, "de", true);
    m_greek = wordsOf(judge, "el", true);
}
