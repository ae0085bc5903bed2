// usage: wholeprogrambenchmark
//
// The whole program on a desktop of its own, beside a bare tray program with one sound (baretray): how long each takes
// to start, how much memory each holds once settled, and what each costs while nobody types. For the program also how
// long a warning takes from the key that ends a wrong-layout word to the card's first pixels on the screen. Prints a
// table with the targets, and fails when one is missed.

#include "windowwatch.h"

#include "testing/childprocess.h"
#include "testing/files.h"
#include "testing/processstats.h"
#include "testing/runningprogram.h"
#include "testing/soundserver.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"
#include "testing/waiting.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr int startCount = 20;
constexpr int wordCount = 50;
/// After start-up, until memory is read and the idle time begins: the program then has nothing left to do.
constexpr auto settleTime = 2s;
constexpr auto idleTime = 60s;
/// Between the last letter of a word and the space, as a quick typist leaves it.
constexpr auto keyInterval = 40ms;
constexpr auto cardTimeout = 10s;

constexpr double startRatioTarget = 4;
constexpr double memoryRatioTarget = 2;
constexpr double latencyTargetMs = 20;
constexpr double idleTargetPercent = 0.1;

constexpr auto listenerStarted = "keyboard listener started.";
constexpr auto eventLoopRuns = "Supported platforms:";

/// Russian words that are warned about when typed on the US layout. None has a letter that sits on a punctuation key
/// there, which would split it.
const QStringList words = {
    "привет",  "почему",  "сегодня", "минута", "человек", "всегда", "говорить", "вопрос", "время",  "письмо",
    "конечно", "который", "деньги",  "ничего", "сейчас",  "теперь", "завтра",   "погода", "машина", "сестра",
};

struct Start
{
    double readyMs = 0;
    double loopMs = 0; ///< Until the event loop runs; the bare program is ready by then.
    qint64 residentKiB = 0;
    qint64 proportionalKiB = 0;
};

struct Figures
{
    QList<Start> starts;
    double idlePercent = 0;
};

struct Latencies
{
    double firstMs = 0; ///< The first card after start, which is made then.
    QList<double> mappedMs;
    QList<double> paintedMs;
    qint64 residentKiBAfter = 0;
};

qint64 wallClockMicroseconds()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

double percentile(QList<double> values, double share)
{
    if (values.isEmpty())
        return 0;
    std::ranges::sort(values);
    return values[qsizetype(std::lround(share * double(values.size() - 1)))];
}

double median(QList<double> values)
{
    return percentile(std::move(values), 0.5);
}

template<typename Field>
double medianOf(const QList<Start> &starts, Field field)
{
    QList<double> values;
    for (const Start &start : starts)
        values.append(double(start.*field));
    return median(values);
}

/// The program's log from its start on.
class Log
{
public:
    Log()
        : m_start(readFile(path()).size())
    {
    }

    QString text() const { return QString::fromUtf8(readFile(path()).mid(m_start)); }

    /// When the line with \a text was written, in wall-clock milliseconds since the epoch.
    qint64 timeOf(const QString &text) const
    {
        static const QRegularExpression stamp(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) )",
                                              QRegularExpression::MultilineOption);
        qint64 time = -1;
        waitUntil(qPrintable("the program logs " + text), [&] {
            const QString log = this->text();
            const qsizetype at = log.indexOf(text);
            if (at < 0)
                return false;
            const qsizetype lineStart = log.lastIndexOf('\n', at) + 1;
            const QRegularExpressionMatch match = stamp.match(log, lineStart);
            if (!match.hasMatch() || match.capturedStart() != lineStart)
                qFatal("A log line has no time stamp: %s", qPrintable(log.mid(lineStart, at - lineStart)));
            time = QDateTime::fromString(match.captured(1), "yyyy-MM-dd HH:mm:ss.zzz").toMSecsSinceEpoch();
            return true;
        });
        return time;
    }

private:
    static QString path() { return RunningProgram::dataFile("tolvane.log"); }

    qsizetype m_start;
};

/// The program, started as the user's desktop starts it, without the accessibility that tests turn on.
class Program
{
public:
    Program()
        : m_startedAt(wallClockMicroseconds())
        , m_process(RunningProgram::path())
    {
        m_start.readyMs = double(m_log.timeOf(listenerStarted)) - double(m_startedAt) / 1000;
        m_start.loopMs = double(m_log.timeOf(eventLoopRuns)) - double(m_startedAt) / 1000;
    }
    ~Program()
    {
        m_process.sendSignal(SIGTERM);
        if (m_process.exitCode() != 0)
            qFatal("The program did not end well: %s", qPrintable(m_process.errorOutput()));
    }
    Q_DISABLE_COPY_MOVE(Program)

    qint64 id() const { return m_process.id(); }
    Start start() const { return m_start; }
    const Log &log() const { return m_log; }

private:
    Log m_log;
    qint64 m_startedAt;
    ChildProcess m_process;
    Start m_start;
};

class BareProgram
{
public:
    BareProgram()
        : m_startedAt(wallClockMicroseconds())
        , m_process(BARE_PROGRAM_PATH)
    {
        const QString line = m_process.readLine();
        bool ok = false;
        const qint64 readyAt = line.section(' ', 1).toLongLong(&ok);
        if (!line.startsWith("ready ") || !ok)
            qFatal("The bare program said %s: %s", qPrintable(line), qPrintable(m_process.errorOutputSoFar()));
        m_start.readyMs = m_start.loopMs = double(readyAt - m_startedAt) / 1000;
    }

    qint64 id() const { return m_process.id(); }
    Start start() const { return m_start; }

private:
    qint64 m_startedAt;
    ChildProcess m_process;
    Start m_start;
};

template<typename Running>
Start settledStart()
{
    const Running running;
    std::this_thread::sleep_for(settleTime);
    Start start = running.start();
    const ProcessStats settled = ProcessStats::of(running.id());
    start.residentKiB = settled.residentKiB;
    start.proportionalKiB = settled.proportionalKiB;
    return start;
}

void measureStarts(Figures &program, Figures &bare)
{
    // Taking turns, so that whatever else the machine does falls on both alike.
    for (int i = 0; i < startCount; ++i) {
        program.starts.append(settledStart<Program>());
        bare.starts.append(settledStart<BareProgram>());
        std::fprintf(stderr, "\rStarts: %d of %d", i + 1, startCount);
    }
    std::fprintf(stderr, "\n");
}

/// Both at once, as they do not disturb each other.
void measureIdle(Figures &program, Figures &bare)
{
    std::fprintf(stderr, "Idle for %lld s\n", qlonglong(std::chrono::seconds(idleTime).count()));
    const Program runningProgram;
    const BareProgram runningBare;
    std::this_thread::sleep_for(settleTime);
    const double programBefore = ProcessStats::of(runningProgram.id()).processorSeconds;
    const double bareBefore = ProcessStats::of(runningBare.id()).processorSeconds;
    std::this_thread::sleep_for(idleTime);
    const double seconds = std::chrono::duration<double>(idleTime).count();
    program.idlePercent = 100 * (ProcessStats::of(runningProgram.id()).processorSeconds - programBefore) / seconds;
    bare.idlePercent = 100 * (ProcessStats::of(runningBare.id()).processorSeconds - bareBefore) / seconds;
}

double millisecondsBetween(WindowWatch::Clock::time_point from, WindowWatch::Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

Latencies measureLatency()
{
    Latencies latencies;
    const Program program;
    const TextField field;
    WindowWatch watch(program.id());
    for (int i = 0; i <= wordCount; ++i) {
        desktop().keyboard().type(words[i % words.size()], "ru");
        std::this_thread::sleep_for(keyInterval);
        const auto pressed = WindowWatch::Clock::now();
        desktop().keyboard().tap("space");
        const std::optional<WindowWatch::Appearance> card = watch.waitForAppearance(cardTimeout);
        if (!card)
            qFatal("No card came for the word %d. The log:\n%s", i, qPrintable(program.log().text()));
        if (i == 0) {
            latencies.firstMs = millisecondsBetween(pressed, card->painted);
        } else {
            latencies.mappedMs.append(millisecondsBetween(pressed, card->mapped));
            latencies.paintedMs.append(millisecondsBetween(pressed, card->painted));
        }
        if (!watch.waitForDisappearance(cardTimeout))
            qFatal("The card did not go");
        std::fprintf(stderr, "\rWords: %d of %d", i, wordCount);
    }
    std::fprintf(stderr, "\n");
    if (const int warnings = int(program.log().text().count("Mismatch:")); warnings != wordCount + 1)
        qFatal("The program warned %d times for %d words", warnings, wordCount + 1);
    latencies.residentKiBAfter = ProcessStats::of(program.id()).residentKiB;
    return latencies;
}

/// The figures hold for this processor only.
QString processorName()
{
    static const QRegularExpression name(R"(^model name\s*:\s*(.+)$)", QRegularExpression::MultilineOption);
    return name.match(QString::fromUtf8(readFile("/proc/cpuinfo"))).captured(1);
}

QString verdict(bool met)
{
    return met ? "met" : "MISSED";
}

bool report(const Figures &program, const Figures &bare, const Latencies &latencies)
{
    const double programReady = medianOf(program.starts, &Start::readyMs);
    const double bareReady = medianOf(bare.starts, &Start::readyMs);
    const double programRss = medianOf(program.starts, &Start::residentKiB) / 1024;
    const double bareRss = medianOf(bare.starts, &Start::residentKiB) / 1024;
    const double latency = median(latencies.paintedMs);

    const bool startMet = programReady <= startRatioTarget * bareReady;
    const bool memoryMet = programRss <= memoryRatioTarget * bareRss;
    const bool latencyMet = latency <= latencyTargetMs;
    const bool idleMet = program.idlePercent <= idleTargetPercent;

    std::printf("\nThe whole program beside a bare tray program with one sound; medians of %d starts on %s, %d cores\n",
                startCount, qPrintable(processorName()), QThread::idealThreadCount());
    std::printf("%-40s %10s %10s %8s   %s\n", "", "program", "bare", "ratio", "target");
    const auto row = [](const char *name, double mine, double theirs, const QString &target) {
        std::printf("%-40s %10.1f %10.1f %7.2fx   %s\n", name, mine, theirs, mine / theirs, qPrintable(target));
    };
    row("Start until it listens (ms)", programReady, bareReady,
        QString("at most %1x: %2").arg(startRatioTarget).arg(verdict(startMet)));
    row("Start until the event loop runs (ms)", medianOf(program.starts, &Start::loopMs),
        medianOf(bare.starts, &Start::loopMs), {});
    row("Resident memory, settled (MiB)", programRss, bareRss,
        QString("at most %1x: %2").arg(memoryRatioTarget).arg(verdict(memoryMet)));
    row("Proportional memory, settled (MiB)", medianOf(program.starts, &Start::proportionalKiB) / 1024,
        medianOf(bare.starts, &Start::proportionalKiB) / 1024, {});
    std::printf("%-40s %10.3f %10.3f %8s   at most %g%%: %s\n", "Idle, share of one core (%)", program.idlePercent,
                bare.idlePercent, "", idleTargetPercent, qPrintable(verdict(idleMet)));

    std::printf("\nFrom the space after a wrong-layout word to the card, over %d words\n", wordCount);
    std::printf("%-40s %10s %10s   %s\n", "", "median", "90th", "target");
    std::printf("%-40s %10.1f %10.1f\n", "Card mapped (ms)", median(latencies.mappedMs),
                percentile(latencies.mappedMs, 0.9));
    std::printf("%-40s %10.1f %10.1f   median at most %g ms: %s\n", "Card drawn on the screen (ms)", latency,
                percentile(latencies.paintedMs, 0.9), latencyTargetMs, qPrintable(verdict(latencyMet)));
    std::printf("%-40s %10.1f\n", "The first card after start (ms)", latencies.firstMs);
    std::printf("%-40s %10.1f\n", "Resident memory after the words (MiB)", double(latencies.residentKiBAfter) / 1024);
    return startMet && memoryMet && latencyMet && idleMet;
}

} // namespace

int main(int argc, char **argv)
{
    // The home and the XDG folders are a temporary one already, made by the test means before main.
    const TestDesktop ownDesktop;
    const QCoreApplication application(argc, argv);
    const SoundServer sound;
    desktop().setLayouts({"us", "ru"});
    RunningProgram::writeSettings({{"toast_seconds", 1}, {"warning_repeat_seconds", 1}});

    Figures program;
    Figures bare;
    measureStarts(program, bare);
    const Latencies latencies = measureLatency();
    measureIdle(program, bare);
    return report(program, bare, latencies) ? 0 : 1;
}
