// What building the model costs, beside the plain way of holding the same data. Each build gets a process of its own,
// since the n-gram tables are built once a process and freed memory would be reused.

#include "detectionbenchmark.h"

#include "detection/detectionmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

/// A QSet<QString> a list and a QHash<QString, int> a table.
struct PlainModel
{
    QHash<QString, QSet<QString>> lists;
    QHash<QString, QString> accents;
    std::vector<QHash<QString, int>> tables;

    PlainModel()
    {
        for (const char *name : {"el", "en", "ru", "uk", "he", "ar", "de", "fr"})
            forEachLine(name, [&words = lists[name]](const QString &line) { words.insert(line.trimmed()); });
        forEachLine("el_accents", [this](const QString &line) {
            const qsizetype tab = line.indexOf('\t');
            accents.insert(line.first(tab), line.sliced(tab + 1));
        });
        for (const char *name : {"el", "en", "ru", "uk", "he", "ar"}) {
            for (const qsizetype length : {2, 3})
                tables.push_back(countNgrams(lists[name], length));
        }
    }

    static void forEachLine(const QString &name, const std::function<void(const QString &)> &take)
    {
        QFile file(":/resources/wordlists/" + name + ".txt");
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("No word list %s", qPrintable(name));
        for (QTextStream stream(&file); !stream.atEnd();)
            take(stream.readLine());
    }

    static QHash<QString, int> countNgrams(const QSet<QString> &words, qsizetype length)
    {
        QHash<QString, int> counts;
        for (const QString &word : words) {
            const QString padded = '^' + word + '$';
            for (qsizetype i = 0; i + length <= padded.size(); ++i)
                ++counts[padded.sliced(i, length)];
        }
        return counts;
    }
};

qint64 residentBytes()
{
    QFile file("/proc/self/statm");
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(1).toLongLong() * ::getpagesize() : 0;
}

template<typename Model, typename... Arguments>
void printCostOf(const Arguments &...arguments)
{
    const qint64 bytesBefore = residentBytes();
    QElapsedTimer timer;
    timer.start();
    const Model model(arguments...);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::puts(qPrintable(QString("%1 %2").arg(seconds).arg(residentBytes() - bytesBefore)));
}

void buildModel(benchmark::State &state, const char *way)
{
    for (auto _ : state) {
        QProcess process;
        process.start(QCoreApplication::applicationFilePath(), {buildOnceOption, way});
        process.waitForFinished();
        const QByteArrayList cost = process.readAllStandardOutput().trimmed().split(' ');
        if (cost.size() != 2) {
            state.SkipWithError("The model was not built");
            return;
        }
        state.SetIterationTime(cost[0].toDouble());
        state.counters["resident_MiB"] = cost[1].toDouble() / (1024 * 1024);
    }
}

BENCHMARK_CAPTURE(buildModel, plain, "plain")->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buildModel, real, "real")->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int buildOnce(const QString &way)
{
    if (way == "plain")
        printCostOf<PlainModel>();
    else
        printCostOf<DetectionModel>(noLearnedWords());
    return 0;
}
