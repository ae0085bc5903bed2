// usage: detectionbenchmark FOLDER [NAMES_FOLDER] [--accuracy-only] [--show-false-warnings]
//                           [ARGUMENT OF Google Benchmark...]
//
// Each folder holds a plain text for each language: en.txt, el.txt and so on. The first is prose, the second names.

#include "detectionbenchmark.h"

#include "detection/wordforms.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

QStringList wordsOfText(const QString &languageCode, Texts texts)
{
    const QString folder = QCoreApplication::arguments().value(texts == Texts::Names ? 2 : 1);
    QFile file(folder + '/' + languageCode + ".txt");
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Cannot read %s", qPrintable(file.fileName()));

    // People type the plain apostrophe and hyphen where print has their typographic forms.
    QString text = QString::fromUtf8(file.readAll()).normalized(QString::NormalizationForm_C);
    text.replace(u'\u2019', u'\'').replace(u'\u2010', u'-');

    // Punctuation stays on its word, but the numbers of articles are not words.
    QStringList words = text.simplified().split(' ');
    words.removeIf([](const QString &word) { return std::ranges::none_of(word, isLetterOrMark); });
    return words;
}

QString noLearnedWords()
{
    static const QTemporaryDir folder;
    return folder.filePath("learned_words.json");
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules("default.debug=false");

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == buildOnceOption)
        return buildOnce(arguments.value(2));

    const bool accurate = reportAccuracy();
    if (arguments.size() > 2 && !arguments.at(2).startsWith('-'))
        reportAccuracyOnNames();
    if (!arguments.contains("--accuracy-only"))
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return accurate ? 0 : 1;
}
