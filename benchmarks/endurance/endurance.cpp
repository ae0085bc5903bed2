// Runs the built program for long on a desktop of its own, with a real Fcitx5 and its addon, and watches whether it
// stays alive and whether its memory, descriptors and threads stay level. See scripts/endurance.

#include "logfollower.h"
#include "wordsupply.h"

#include "testing/environment.h"
#include "testing/fcitxdaemon.h"
#include "testing/files.h"
#include "testing/processstats.h"
#include "testing/runningprogram.h"
#include "testing/soundserver.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"

#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <chrono>
#include <csignal>

#include <X11/Xlib.h>

using namespace std::chrono_literals;

/// For the steps of a round: a failure inside \a call ends the caller too.
#define STEP(call)                                                                                                     \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

#define VERIFY_BEFORE_DEADLINE(what, ...) QVERIFY2(eventually(__VA_ARGS__), "Gave up waiting until " what)

namespace {

constexpr auto replaceKeys = "Ctrl+Alt+Shift+R";
constexpr auto passwordHint = "x-kde-passwordManagerHint";
/// The shortest that the settings allow, so that warnings come as often as they can.
constexpr int warningRepeatSeconds = 1;
constexpr auto probeSpacing = 1100ms;
/// Between a copy and the next hotkey, as no person is quicker. The program hears of a copy on another connection to
/// the X server than of keys, and sooner than that it may not have.
constexpr auto reactionTime = 100ms;
/// The program drops a request to open its settings that comes sooner than this after the last one.
constexpr auto settingsRequestSpacing = 800ms;

constexpr auto mismatchLine = "Mismatch:";
constexpr auto probeLine = "looks like Greek";
constexpr auto warningCardLine = "Toast[ warning ]";
constexpr auto replacedLine = "Toast[ success ] Converted and replaced";
constexpr auto connectedLine = "Fcitx5 bridge: addon";
constexpr auto disconnectedLine = "Fcitx5 bridge: disconnected";
constexpr auto fallbackLine = "X11: Fcitx5 disconnected";
constexpr auto focusLine = "of endurance caps [surrounding";
constexpr auto endLine = "session ended =====";

struct Plan
{
    int keys = 500'000;
    int replacements = 500;
    int settingsOpenings = 200;
    int restarts = 100;
    int rounds = 100;
    int keysPerStretch = 1000;
    int tableEvery = 5;
    bool judgeMemory = true;
};

Plan plan;

/// The part of \a total that falls to \a round when it is spread evenly over the rounds.
int shareOf(int total, int round)
{
    return int((qint64(round) + 1) * total / plan.rounds - qint64(round) * total / plan.rounds);
}

PhysicalKeyboard &keyboard()
{
    return desktop().keyboard();
}

QClipboard &clipboard()
{
    return *QGuiApplication::clipboard();
}

QString describe(const QString &text)
{
    return text.size() <= 120 ? '"' + text + '"'
                              : QString("%1 characters ending \"%2\"").arg(text.size()).arg(text.right(60));
}

/// Where two texts first differ, for a message.
QString difference(const QString &actual, const QString &expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return QString("they differ from character %1: \"%2\" where \"%3\" was typed")
        .arg(at)
        .arg(actual.mid(std::max<qsizetype>(at - 20, 0), 60), expected.mid(std::max<qsizetype>(at - 20, 0), 60));
}

class Field : public QLineEdit
{
public:
    Field()
    {
        setWindowTitle("A field to type into");
        resize(600, 60);
        move(40, 40);
        show();
        focusHere();
    }

    void focusHere()
    {
        desktop().activate(winId());
        activateWindow();
        setFocus();
        waitUntil("the field has the focus", [this] { return hasFocus() && desktop().focusedWindow() == winId(); });
    }

    /// Whether the field comes to hold \a expected. What it holds instead goes into the output.
    [[nodiscard]] bool comesToHold(const QString &expected)
    {
        if (eventually([&] { return text() == expected; }))
            return true;
        qWarning().noquote() << "The field holds" << describe(text()) << "where" << describe(expected)
                             << "was typed, and" << difference(text(), expected);
        return false;
    }
};

struct Sample
{
    int round;
    qint64 keys;
    int replacements;
    int settingsOpenings;
    int restarts;
    int warnings;
    ProcessStats stats;
};

/// Typing speed by route.
struct Pace
{
    qint64 keys = 0;
    qint64 elapsedMs = 0;

    QString text() const
    {
        return elapsedMs > 0 ? QString("%1 keys in %2 s, %3 keys/s")
                                   .arg(keys)
                                   .arg(elapsedMs / 1000.0, 0, 'f', 1)
                                   .arg(keys * 1000.0 / double(elapsedMs), 0, 'f', 0)
                             : QString("no keys");
    }
};

double mean(const QList<double> &values)
{
    return values.isEmpty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

double largest(const QList<double> &values)
{
    return values.isEmpty() ? 0 : *std::ranges::max_element(values);
}

} // namespace

class Endurance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void staysWellAndLevel();
    void cleanup();

private:
    enum class Route { Fcitx5, X11 };

    void typeStretch(int keys, Route route);
    void typeProbe();
    [[nodiscard]] bool typeProbeWithin(std::chrono::milliseconds time);
    void confirmHearing();
    void replaceOnce(Route route);
    void openAndCloseSettings();
    void startEverything();
    void runRound(int round);
    void endAndCheck(const QElapsedTimer &clock);
    quintptr programWindow();
    void killFcitx5();
    void startFcitx5();
    void waitForFieldReport(int before);
    void restoreLayouts();
    void takeSample(int round);
    void printRow(const Sample &sample) const;
    void judge();

    const Word &pick(const QList<Word> &words) { return words[m_random.bounded(int(words.size()))]; }
    [[nodiscard]] bool isAlive();

    WordSupply m_words;
    QRandomGenerator m_random{20261229};
    std::optional<FcitxDaemon> m_fcitx;
    std::optional<RunningProgram> m_program;
    std::optional<LogFollower> m_log;
    std::optional<Field> m_field;
    QElapsedTimer m_sinceProbe;
    QElapsedTimer m_sinceSettings;
    bool m_fcitxUp = false;

    qint64 m_keys = 0;
    int m_replacements = 0;
    int m_settingsOpenings = 0;
    int m_restarts = 0;
    int m_probes = 0;
    int m_clipboardsLost = 0;
    Pace m_pace[2];
    QList<Sample> m_samples;
};

void Endurance::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    desktop().setLayouts(WordSupply::layoutCodes());
    RunningProgram::writeSettings({{"warning_repeat_seconds", warningRepeatSeconds}});
    qInfo().noquote() << "Words:" << m_words.english().size() << "English," << m_words.wrongLayout().size()
                      << "of the wrong layout," << m_words.greek().size() << "marks";
}

void Endurance::staysWellAndLevel()
{
    const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    STEP(startEverything());
    for (int round = 0; round < plan.rounds; ++round)
        STEP(runRound(round));
    endAndCheck(clock);
}

/// Fcitx5 with the addon, the program, and a field that Fcitx5 has reported to it.
void Endurance::startEverything()
{
    FcitxDaemon::Options options = FcitxDaemon::withBuiltAddon();
    options.inputMethods.clear();
    for (const QString &code : WordSupply::layoutCodes())
        options.inputMethods.append("keyboard-" + code);

    m_log.emplace(RunningProgram::dataFile(QString()),
                  QStringList{mismatchLine, probeLine, warningCardLine, replacedLine, connectedLine, disconnectedLine,
                              fallbackLine, focusLine, endLine, "[FATAL]"});
    m_fcitx.emplace(options);
    m_program.emplace();
    VERIFY_BEFORE_DEADLINE("the addon is connected", [this] { return m_log->count(connectedLine) == 1; });
    m_fcitxUp = true;
    const int reported = m_log->count(focusLine);
    m_field.emplace();
    STEP(waitForFieldReport(reported));
    m_sinceProbe.start();
    takeSample(0);
}

/// The round's share of every kind of work, half of it while Fcitx5 is away when the round restarts it.
void Endurance::runRound(int round)
{
    const int keys = shareOf(plan.keys, round);
    const int replacements = shareOf(plan.replacements, round);
    const int restarts = shareOf(plan.restarts, round);
    // With a restart, half of everything happens while Fcitx5 is away and the keys come from the X server.
    const int keysWithFcitx5 = restarts > 0 ? keys / 2 : keys;
    const int replacementsWithFcitx5 = restarts > 0 ? (replacements + 1) / 2 : replacements;

    for (int typed = 0; typed < keysWithFcitx5; typed += plan.keysPerStretch)
        STEP(typeStretch(std::min(plan.keysPerStretch, keysWithFcitx5 - typed), Route::Fcitx5));
    for (int i = 0; i < replacementsWithFcitx5; ++i)
        STEP(replaceOnce(Route::Fcitx5));
    for (int i = 0; i < shareOf(plan.settingsOpenings, round); ++i)
        STEP(openAndCloseSettings());
    for (int i = 0; i < restarts; ++i) {
        STEP(killFcitx5());
        for (int typed = keysWithFcitx5; typed < keys; typed += plan.keysPerStretch)
            STEP(typeStretch(std::min(plan.keysPerStretch, keys - typed), Route::X11));
        for (int j = replacementsWithFcitx5; j < replacements; ++j)
            STEP(replaceOnce(Route::X11));
        STEP(startFcitx5());
        ++m_restarts;
    }
    QVERIFY2(isAlive(), "The program has ended");
    takeSample(round + 1);
}

/// The figures of the whole run, a clean end, and the verdicts.
void Endurance::endAndCheck(const QElapsedTimer &clock)
{
    qInfo().noquote() << "Typed through Fcitx5:" << m_pace[int(Route::Fcitx5)].text();
    qInfo().noquote() << "Typed through the X server:" << m_pace[int(Route::X11)].text();
    qInfo().noquote() << "Warnings:" << m_log->count(mismatchLine) << "mismatches," << m_log->count(warningCardLine)
                      << "warning cards;" << m_log->rotations() << "log rotations;" << clock.elapsed() / 1000
                      << "s in all";

    m_field.reset();
    QCOMPARE(m_program->terminate(), 0);
    m_log->poll();
    const QHash<QString, int> &complaints = m_log->complaints();
    for (auto [line, count] : complaints.asKeyValueRange())
        qInfo().noquote() << "In the log" << count << "times:" << line;
    QCOMPARE(m_log->count("[FATAL]"), 0);
    QCOMPARE(m_log->count(endLine), 1);
    QVERIFY2(!QFile::exists(RunningProgram::dataFile("crash.dmp")), "The program left a crash dump");
    const QString errors = m_program->process().errorOutput();
    QVERIFY2(!errors.contains("Sanitizer:") && !errors.contains(": runtime error: "), qPrintable(errors.right(4000)));
    judge();
    QVERIFY2(m_clipboardsLost == 0, qPrintable(QString("%1 of %2 replacements left another clipboard than the user's")
                                                   .arg(m_clipboardsLost)
                                                   .arg(m_replacements)));
}

void Endurance::cleanup()
{
    if (!QTest::currentTestFailed())
        return;
    const QByteArray log = readFile(RunningProgram::dataFile("tolvane.log"));
    qsizetype start = log.size();
    for (int line = 0; line < 80 && start > 0; ++line)
        start = log.lastIndexOf('\n', start - 1);
    qInfo().noquote() << "The end of the program's log:\n" + QString::fromUtf8(log.mid(start + 1));
    if (m_program && isAlive() && !QStandardPaths::findExecutable("gdb").isEmpty()) {
        ChildProcess debugger(
            "gdb", {"-p", QString::number(m_program->process().id()), "-batch", "-ex", "thread apply all bt"});
        qInfo().noquote() << "Where the program is:\n" + debugger.output();
    }
}

void Endurance::typeStretch(int keys, Route route)
{
    m_field->clear();
    QString expected;
    QElapsedTimer timer;
    timer.start();
    int typed = 0;
    while (typed < keys) {
        // About half of the words are typed on the wrong layout.
        const Word &word = pick(m_random.bounded(2) == 0 ? m_words.english() : m_words.wrongLayout());
        keyboard().type(word.meant + ' ', word.layoutCode);
        expected += word.shown + ' ';
        typed += word.keys;
        // The toolkit's input-method module answers keys out of order when they come faster than Fcitx5 passes them
        // on, which the X server alone never does.
        if (route == Route::Fcitx5)
            QVERIFY(m_field->comesToHold(expected));
    }
    QVERIFY(m_field->comesToHold(expected));
    m_pace[int(route)].keys += typed;
    m_pace[int(route)].elapsedMs += timer.elapsed();
    m_keys += typed;
    STEP(typeProbe());
}

/// A warning of a kind that nothing else brings. Keys are handled in order, so once it has come, the program has
/// taken in every key before it.
void Endurance::typeProbe()
{
    QVERIFY2(typeProbeWithin(30s),
             qPrintable(QString("The program did not warn about the word that ended %1 keys").arg(m_keys)));
}

bool Endurance::typeProbeWithin(std::chrono::milliseconds time)
{
    const int before = m_log->count(probeLine);
    while (m_sinceProbe.elapsed() < probeSpacing.count()) // The repeat window of the warning.
        QTest::qWait(20);
    const Word &word = pick(m_words.greek());
    const QString held = m_field->text();
    keyboard().type(word.meant + ' ', word.layoutCode);
    if (!m_field->comesToHold(held + word.shown + ' '))
        return false;
    m_keys += word.keys;
    ++m_probes;
    const QDeadlineTimer deadline(time);
    while (m_log->count(probeLine) == before) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    m_sinceProbe.start();
    return true;
}

/// After a change that the program learns of only in its own time, shows that it hears the field again.
void Endurance::confirmHearing()
{
    constexpr int attempts = 5;
    for (int attempt = 1; attempt < attempts; ++attempt) {
        if (typeProbeWithin(3s))
            return;
        // A user would click into the field again.
        m_field->clearFocus();
        m_field->setFocus();
    }
    STEP(typeProbe());
}

void Endurance::replaceOnce(Route route)
{
    m_field->clear();
    const Word &word = pick(m_words.wrongLayout());
    keyboard().type(word.meant, word.layoutCode);
    QVERIFY(m_field->comesToHold(word.shown));
    keyboard().tap("Shift+Home");
    VERIFY_BEFORE_DEADLINE("the word is selected", [this, &word] { return m_field->selectedText() == word.shown; });
    // Fcitx5 hears of the selection before the next key, and this one shows when it has had its effect.
    keyboard().tap("Ctrl+C");
    VERIFY_BEFORE_DEADLINE("the word is copied", [&word] { return clipboard().text() == word.shown; });

    const QString usersOwn = QString("what the user copied, %1").arg(m_replacements);
    auto *content = new QMimeData;
    content->setText(usersOwn);
    clipboard().setMimeData(content);
    VERIFY_BEFORE_DEADLINE("the clipboard is the user's", [] { return clipboard().ownsClipboard(); });
    QTest::qWait(int(reactionTime.count()));

    const int replaced = m_log->count(replacedLine);
    keyboard().tap(replaceKeys);
    QVERIFY(m_field->comesToHold(word.meant));
    QVERIFY2(eventually([&] { return m_log->count(replacedLine) > replaced; }), "No card told of the replacement");
    if (route == Route::Fcitx5)
        QVERIFY2(clipboard().ownsClipboard(), "The clipboard was borrowed although the addon could replace");
    // A clipboard that does not come back is counted and told, and the run goes on to its memory verdict.
    const auto isTheUsers = [&] {
        const QMimeData *now = clipboard().mimeData();
        return now != nullptr && now->text() == usersOwn && !now->hasFormat(passwordHint);
    };
    if (!eventually(isTheUsers)) {
        ++m_clipboardsLost;
        qWarning().noquote() << "After replacement" << m_replacements
                             << (route == Route::X11 ? "through the clipboard" : "through the addon")
                             << "the clipboard holds" << describe(clipboard().text()) << "where the user had"
                             << describe(usersOwn);
    }
    ++m_replacements;
}

void Endurance::openAndCloseSettings()
{
    // Counted from the window, which comes only after the program has taken the request.
    while (m_sinceSettings.isValid() && m_sinceSettings.elapsed() < settingsRequestSpacing.count())
        QTest::qWait(20);
    runProgram(RunningProgram::path(), {"--settings"});
    // The window manager need not give it the focus while the field has just been typed into.
    quintptr window = 0;
    VERIFY_BEFORE_DEADLINE("the settings window is there", [&] { return (window = programWindow()) != 0; });
    m_sinceSettings.start();
    desktop().requestClose(window);
    VERIFY_BEFORE_DEADLINE("the settings window has gone", [this] { return programWindow() == 0; });
    m_field->focusHere();
    ++m_settingsOpenings;
    STEP(confirmHearing());
}

/// A dialog of the program, which the cards are not; 0 if there is none.
quintptr Endurance::programWindow()
{
    static const auto dialog = quintptr(XInternAtom(desktop().display(), "_NET_WM_WINDOW_TYPE_DIALOG", False));
    const auto id = quintptr(m_program->process().id());
    for (const quintptr window : desktop().numbersOf(desktop().rootWindow(), "_NET_CLIENT_LIST")) {
        if (desktop().numbersOf(window, "_NET_WM_PID").value(0) == id
            && desktop().numbersOf(window, "_NET_WM_WINDOW_TYPE").contains(dialog))
            return window;
    }
    return 0;
}

void Endurance::killFcitx5()
{
    const int disconnected = m_log->count(disconnectedLine);
    const int fellBack = m_log->count(fallbackLine);
    m_fcitx->sendSignal(SIGKILL);
    VERIFY_BEFORE_DEADLINE("the program notices that Fcitx5 has gone", [&] {
        return m_log->count(disconnectedLine) > disconnected && m_log->count(fallbackLine) > fellBack;
    });
    m_fcitxUp = false;
    STEP(restoreLayouts());
}

void Endurance::startFcitx5()
{
    const int connected = m_log->count(connectedLine);
    const int reported = m_log->count(focusLine);
    m_fcitx->restart();
    VERIFY_BEFORE_DEADLINE("the addon connects again", [&] { return m_log->count(connectedLine) > connected; });
    m_fcitxUp = true;
    STEP(waitForFieldReport(reported));
    STEP(confirmHearing());
}

/// Until Fcitx5 has told the program of the field, the toolkit hands the field its keys without asking Fcitx5.
void Endurance::waitForFieldReport(int before)
{
    const auto reported = [&] { return m_log->count(focusLine) > before; };
    if (eventually(reported))
        return;
    // A focus that began and ended at once in a crowded moment, as a user would see it: click into the field again.
    qWarning("The addon did not report the field; giving it the focus again");
    m_field->clearFocus();
    m_field->setFocus();
    VERIFY_BEFORE_DEADLINE("the addon reports the field", reported);
}

/// Fcitx5 leaves the server with the layout of its input method alone; a user would set the others again.
void Endurance::restoreLayouts()
{
    const QString wanted = WordSupply::layoutCodes().join(',');
    const QString query = runProgram("setxkbmap", {"-query"});
    if (query.contains(QRegularExpression("layout: *" + QRegularExpression::escape(wanted) + "\n")))
        return;
    desktop().setLayouts(WordSupply::layoutCodes());
    STEP(confirmHearing());
}

bool Endurance::isAlive()
{
    return ProcessStats::of(m_program->process().id()).residentKiB > 0;
}

void Endurance::takeSample(int round)
{
    const Sample sample{round,
                        m_keys,
                        m_replacements,
                        m_settingsOpenings,
                        m_restarts,
                        m_log->count(mismatchLine),
                        ProcessStats::of(m_program->process().id())};
    m_samples.append(sample);
    if (round == 0)
        qInfo().noquote() << "round      keys  repl  sett  rest  warnings   RSS MiB  anon MiB   PSS MiB  fds  threads";
    if (round % plan.tableEvery == 0 || round == plan.rounds)
        printRow(sample);
}

void Endurance::printRow(const Sample &sample) const
{
    qInfo().noquote() << QString("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                             .arg(sample.round, 5)
                             .arg(sample.keys, 9)
                             .arg(sample.replacements, 5)
                             .arg(sample.settingsOpenings, 5)
                             .arg(sample.restarts, 5)
                             .arg(sample.warnings, 9)
                             .arg(double(sample.stats.residentKiB) / 1024, 9, 'f', 1)
                             .arg(double(sample.stats.anonymousKiB) / 1024, 9, 'f', 1)
                             .arg(double(sample.stats.proportionalKiB) / 1024, 9, 'f', 1)
                             .arg(sample.stats.descriptors, 4)
                             .arg(sample.stats.threads, 8);
}

/// Level means: after the first quarter of the rounds, which warms up, the mean of the last quarter's resident and
/// anonymous memory is at most 5% above that of the second quarter, and the last quarter never has more descriptors
/// or threads than the second quarter had at most. The proportional share is shown only.
void Endurance::judge()
{
    constexpr double allowedGrowth = 1.05;
    const qsizetype quarter = std::max<qsizetype>((m_samples.size() - 1) / 4, 1);
    const auto figures = [&](qsizetype first, qsizetype count, auto figure) {
        QList<double> values;
        for (qsizetype i = first; i < std::min(first + count, m_samples.size()); ++i)
            values.append(double(figure(m_samples[i].stats)));
        return values;
    };
    const qsizetype second = 1 + quarter;
    const qsizetype last = m_samples.size() - quarter;
    struct Figure
    {
        const char *name;
        std::function<double(const ProcessStats &)> read;
        bool byMean;
        bool judged = true; ///< The proportional share follows what other processes happen to map as well.
    };
    const Figure all[] = {
        {"resident memory (KiB)", [](const ProcessStats &s) { return double(s.residentKiB); }, true},
        {"anonymous resident memory (KiB)", [](const ProcessStats &s) { return double(s.anonymousKiB); }, true},
        {"proportional memory (KiB)", [](const ProcessStats &s) { return double(s.proportionalKiB); }, true, false},
        {"descriptors", [](const ProcessStats &s) { return double(s.descriptors); }, false},
        {"threads", [](const ProcessStats &s) { return double(s.threads); }, false},
    };
    bool level = true;
    for (const Figure &figure : all) {
        const QList<double> early = figures(second, quarter, figure.read);
        const QList<double> late = figures(last, quarter, figure.read);
        const double before = figure.byMean ? mean(early) : largest(early);
        const double after = figure.byMean ? mean(late) : largest(late);
        const bool holds = figure.byMean ? after <= before * allowedGrowth : after <= before;
        const bool judged = figure.judged && (!figure.byMean || plan.judgeMemory);
        qInfo().noquote() << QString("%1: %2 of the second quarter %3, of the last %4 (%5%): %6")
                                 .arg(figure.name, figure.byMean ? "mean" : "largest")
                                 .arg(before, 0, 'f', 0)
                                 .arg(after, 0, 'f', 0)
                                 .arg(before > 0 ? (after / before - 1) * 100 : 0, 0, 'f', 1)
                                 .arg(holds    ? "level"
                                      : judged ? "GROWS"
                                               : "grows, not judged here");
        level = level && (holds || !judged);
    }
    QVERIFY2(level, "The program grows after warming up");
}

namespace {

/// Takes this program's own options out of the arguments, and leaves those of Qt Test.
QStringList takePlan(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Runs the built program for long and watches its memory.");
    const auto option = [&](const char *name, const char *what, int value) {
        QCommandLineOption made(name, what, "N", QString::number(value));
        parser.addOption(made);
        return made;
    };
    const QCommandLineOption keys = option("keys", "Keys to type.", plan.keys);
    const QCommandLineOption replacements = option("replacements", "Words to replace.", plan.replacements);
    const QCommandLineOption settings = option("settings", "Openings of the settings window.", plan.settingsOpenings);
    const QCommandLineOption restarts = option("restarts", "Restarts of Fcitx5.", plan.restarts);
    const QCommandLineOption rounds = option("rounds", "Rounds that share all of it, and samples.", plan.rounds);
    const QCommandLineOption stretch =
        option("stretch", "Keys typed before the field is checked.", plan.keysPerStretch);
    const QCommandLineOption every = option("table-every", "Rounds between the rows of the table.", plan.tableEvery);
    const QCommandLineOption memoryInformational("memory-informational",
                                                 "Show the memory, but judge only descriptors and threads.");
    parser.addOption(memoryInformational);
    parser.addHelpOption();
    QStringList rest{arguments.first()};
    const qsizetype testArguments = arguments.indexOf("--");
    parser.process(testArguments < 0 ? arguments : arguments.first(testArguments));
    if (testArguments >= 0)
        rest += arguments.mid(testArguments + 1);

    const auto number = [&](const QCommandLineOption &given, int least) {
        bool ok = false;
        const int value = parser.value(given).toInt(&ok);
        if (!ok || value < least)
            qFatal("--%s needs a number of at least %d", qPrintable(given.names().first()), least);
        return value;
    };
    plan.keys = number(keys, 0);
    plan.replacements = number(replacements, 0);
    plan.settingsOpenings = number(settings, 0);
    plan.restarts = number(restarts, 0);
    plan.rounds = number(rounds, 1);
    plan.keysPerStretch = number(stretch, 1);
    plan.tableEvery = number(every, 1);
    plan.judgeMemory = !parser.isSet(memoryInformational);
    return rest;
}

} // namespace

int main(int argc, char **argv)
{
    const TestDesktop desktop;
    const SoundServer sounds;
    const ScopedEnvironment inputMethod("QT_IM_MODULE", "fcitx");
    QApplication application(argc, argv);
    const QStringList testArguments = takePlan(QApplication::arguments());
    // Qt Test ends a test function after five minutes; this one takes longer by design.
    const ScopedEnvironment timeLimit("QTEST_FUNCTION_TIMEOUT", QString::number(24 * 3600 * 1000));
    Endurance endurance;
    return QTest::qExec(&endurance, testArguments);
}

#include "endurance.moc"
