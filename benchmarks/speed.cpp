// The cost of a key press and of converting a selection, with all eight layouts installed.

#include "detectionbenchmark.h"

#include "detection/languageidentifier.h"
#include "detection/mismatchdetector.h"
#include "layouts/languages.h"
#include "testing/keyboard.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype largestSelection = 131'072;

QStringList typedText(const QString &language, const QString &activeLayout)
{
    return keyTexts(wordsOfText(language).join(' '), Languages::layoutCode(language), activeLayout);
}

/// Every language in turn, all typed on one layout: so mostly on the wrong one, which is the most work.
QStringList allTextsTypedOn(const QString &activeLayout)
{
    QStringList keys;
    for (const QString &language : Languages::supportedCodes())
        keys += typedText(language, activeLayout);
    return keys;
}

void processKey(benchmark::State &state, const char *activeLayout)
{
    MismatchDetector detector(noLearnedWords());
    installLayouts(detector, allLayoutCodes());
    detector.setActiveLayout(activeLayout);
    const QStringList keys = allTextsTypedOn(activeLayout);
    while (state.KeepRunningBatch(keys.size())) {
        for (const QString &key : keys)
            detector.processKey(key);
    }
}

BENCHMARK_CAPTURE(processKey, us, "us");
BENCHMARK_CAPTURE(processKey, gr, "gr");
BENCHMARK_CAPTURE(processKey, ru, "ru");
BENCHMARK_CAPTURE(processKey, ar, "ar");
BENCHMARK_CAPTURE(processKey, fr, "fr");

/// Random words of one length, each followed by a random separator.
QString randomWords(QStringView letters, qsizetype wordLength, QStringView separators)
{
    QRandomGenerator random(1);
    QString text;
    for (qsizetype i = 1; i <= largestSelection; ++i) {
        const QStringView pool = i % (wordLength + 1) == 0 ? separators : letters;
        text.append(pool[random.bounded(int(pool.size()))]);
    }
    return text;
}

/// One wrong-layout word that seems to go on across every comma.
QString endlessChain()
{
    QRandomGenerator random(1);
    const QStringList words = typedText("ru", "us").join(QString()).split(' ');
    QString text;
    while (text.size() < largestSelection)
        text += words[random.bounded(int(words.size()))] + ',';
    return text;
}

constexpr QStringView latinLetters = u"abcdefghijklmnopqrstuvwxyz";
constexpr QStringView symbols = u" ,.;:[]'-/";

const std::pair<const char *, QString (*)()> selections[] = {
    {"prose", [] { return (allTextsTypedOn("us") + allTextsTypedOn("ru")).join(QString()); }},
    {"one_letter_words_and_symbols", [] { return randomWords(latinLetters, 1, symbols); }},
    {"random_words_and_symbols", [] { return randomWords(latinLetters, 3, symbols); }},
    {"random_short_words_and_commas", [] { return randomWords(latinLetters, 3, u","); }},
    {"random_long_words_and_commas", [] { return randomWords(latinLetters, 6, u","); }},
    {"random_long_words", [] { return randomWords(latinLetters, 7, u" "); }},
    {"words_chained_by_commas", endlessChain},
    {"one_endless_word", [] { return randomWords(latinLetters, largestSelection, u" "); }},
    {"pile_of_marks", [] { return randomWords(u"\u0301\u0316\u0327", largestSelection, u" "); }},
};

void convert(benchmark::State &state, QString (*selection)())
{
    MismatchDetector detector(noLearnedWords());
    installLayouts(detector, allLayoutCodes());
    detector.converter().setFollowMajority(true);
    const QString text = selection().first(state.range(0));
    for (auto _ : state) {
        TextConverter::Report report;
        benchmark::DoNotOptimize(detector.converter().convert(text, &report));
    }
}

[[maybe_unused]] const bool convertRegistered = [] {
    for (const auto &[name, selection] : selections) {
        benchmark::RegisterBenchmark((std::string("convert/") + name).c_str(), convert, selection)
            ->Arg(largestSelection / 4)
            ->Arg(largestSelection)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

void loadLanguageIdentifier(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LanguageIdentifier().isModelLoaded());
}

BENCHMARK(loadLanguageIdentifier)->Unit(benchmark::kMillisecond);

} // namespace
