#include "detectionbenchmark.h"

#include "detection/mismatchdetector.h"
#include "layouts/languages.h"
#include "testing/keyboard.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr qsizetype wordsInARun = 3;
constexpr int mostFalseWarnings = 2;

/// The least share of runs, in percent, that must get the right warning.
struct Target
{
    const char *language;
    int typedOnUs;
    int englishTypedOnIt;
};

/// German and French are low because most of their keys are the US ones, and most words come out right anyway.
constexpr Target targets[] = {
    {"el", 98, 99}, {"ru", 97, 99}, {"uk", 96, 99}, {"he", 97, 96}, {"ar", 80, 98}, {"de", 30, 24}, {"fr", 67, 78},
};

/// Someone with the US layout and one other, who types one language while the layout of another may be active.
class Typist
{
public:
    Typist(const QString &otherLanguage, const QString &meantLanguage, const QString &activeLanguage)
        : m_detector(noLearnedWords())
        , m_meantLayout(Languages::layoutCode(meantLanguage))
        , m_activeLayout(Languages::layoutCode(activeLanguage))
    {
        installLayouts(m_detector, {"us", Languages::layoutCode(otherLanguage)});
        m_detector.setActiveLayout(m_activeLayout);
        // An hour passes whenever the detector looks, so no warning is held back as a repeat.
        m_detector.setClock([now = qint64(0)]() mutable { return now += 3'600'000; });
        QObject::connect(&m_detector, &MismatchDetector::mismatchDetected,
                         [this](const QString &intended, const QString &, const QString &, const QString &sample,
                                const QString &corrected) {
                             m_warnings.append(intended);
                             m_samples.append(sample + " -> " + corrected);
                         });
    }

    /// The languages named by the warnings that the words bring about in a detector that has seen nothing else.
    QStringList warningsFor(const QStringList &words)
    {
        m_detector.reset();
        for (const QString &keyText : keyTexts(words.join(' ') + ' ', m_meantLayout, m_activeLayout))
            m_detector.processKey(keyText);
        return std::exchange(m_warnings, {});
    }

    /// The words as typed and as corrected, of every warning since the last call.
    QStringList takeSamples() { return std::exchange(m_samples, {}); }

private:
    MismatchDetector m_detector;
    QString m_meantLayout;
    QString m_activeLayout;
    QStringList m_warnings;
    QStringList m_samples;
};

bool showingFalseWarnings()
{
    return QCoreApplication::arguments().contains("--show-false-warnings");
}

/// A count out of a total, to add up over languages.
struct Share
{
    qsizetype count = 0;
    qsizetype total = 0;

    Share &operator+=(const Share &other)
    {
        count += other.count;
        total += other.total;
        return *this;
    }
    double per(double whole) const { return whole * double(count) / double(std::max<qsizetype>(total, 1)); }
};

Share runsWarned(const QString &other, const QString &meant, const QString &active, Texts texts)
{
    Typist typist(other, meant, active);
    const QStringList words = wordsOfText(meant, texts);
    const qsizetype runs = words.size() / wordsInARun;
    qsizetype warned = 0;
    for (qsizetype run = 0; run < runs; ++run)
        warned += typist.warningsFor(words.sliced(run * wordsInARun, wordsInARun)).contains(meant);
    return {warned, runs};
}

double percentWarned(const QString &other, const QString &meant, const QString &active)
{
    return runsWarned(other, meant, active, Texts::Prose).per(100);
}

int falseWarnings(const QString &other, const QString &typed, const QStringList &words)
{
    Typist typist(other, typed, typed);
    const int count = int(typist.warningsFor(words).size());
    if (showingFalseWarnings()) {
        for (const QString &sample : typist.takeSamples())
            std::fprintf(stderr, "false warning, %s typed with %s installed: %s\n", qPrintable(typed),
                         qPrintable(other), qPrintable(sample));
    }
    return count;
}

int falseWarnings(const QString &other, const QString &typed)
{
    return falseWarnings(other, typed, wordsOfText(typed));
}

/// False warnings, out of the words typed.
Share falseWarningsInWords(const QString &other, const QString &typed, Texts texts)
{
    const QStringList words = wordsOfText(typed, texts);
    return {falseWarnings(other, typed, words), words.size()};
}

} // namespace

bool reportAccuracy()
{
    std::puts("         Runs of three words warned about (target)   False warnings on the right layout\n"
              "Layout   its language on us      English on it       its language    English");
    bool allMet = true;
    for (const auto &[language, typedOnUs, englishTypedOnIt] : targets) {
        const double onUs = percentWarned(language, language, "en");
        const double english = percentWarned(language, "en", language);
        const int falseOwn = falseWarnings(language, language);
        const int falseEnglish = falseWarnings(language, "en");
        const bool met =
            onUs >= typedOnUs && english >= englishTypedOnIt && std::max(falseOwn, falseEnglish) <= mostFalseWarnings;
        std::printf("%-8s %5.1f%% (%d)             %5.1f%% (%d)         %-15d %d%s\n", language, onUs, typedOnUs,
                    english, englishTypedOnIt, falseOwn, falseEnglish, met ? "" : "   MISSED");
        allMet = allMet && met;
    }
    std::putchar('\n');
    std::fflush(stdout);
    return allMet;
}

void reportAccuracyOnNames()
{
    std::puts("Names     Runs of three words warned about          False warnings in 1,000 words on the right layout\n"
              "Layout    its language on us      English on it     its language    English");
    const auto printRow = [](const char *layout, const Share shares[4]) {
        std::printf("%-9s %5.1f%%                  %5.1f%%            %-15.2f %.2f\n", layout, shares[0].per(100),
                    shares[1].per(100), shares[2].per(1000), shares[3].per(1000));
    };
    Share all[4];
    for (const Target &target : targets) {
        const QString language = target.language;
        const Share shares[4] = {
            runsWarned(language, language, "en", Texts::Names),
            runsWarned(language, "en", language, Texts::Names),
            falseWarningsInWords(language, language, Texts::Names),
            falseWarningsInWords(language, "en", Texts::Names),
        };
        printRow(target.language, shares);
        for (int column = 0; column < 4; ++column)
            all[column] += shares[column];
    }
    // The languages count by the numbers of their runs and words.
    printRow("all", all);
    std::putchar('\n');
    std::fflush(stdout);
}
