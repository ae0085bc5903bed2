// usage: settingsbenchmark [ARGUMENT OF Google Benchmark...]
//
// What the open settings window costs while the user only looks at it: its timer checks four times a second for
// unsaved changes. Afterwards it prints the share of one core that this takes, and fails above its target.

#include "detection/mismatchdetector.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/settings/settingsdialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace std::chrono_literals;

namespace {

constexpr auto pollInterval = 250ms;
constexpr double targetCorePercent = 1;

struct LearnedLanguage
{
    const char *code;
    const char *fileKey; ///< Its name in learned_words.json.
    int wordCount;
};
/// 5,000 learned words, most of them English, as a user who writes mostly in one language gathers them.
constexpr LearnedLanguage learnedLanguages[] = {
    {"en", "english", 3000},  {"ru", "russian", 600}, {"de", "german", 400}, {"fr", "french", 300},
    {"uk", "ukrainian", 250}, {"el", "greek", 200},   {"he", "hebrew", 150}, {"ar", "arabic", 100},
};
constexpr int learnedWordCount = 5000;
constexpr qsizetype shortestLearnedWord = 4;

/// Words spread evenly over the language's word list.
QJsonArray wordsOf(const QString &languageCode, int count)
{
    QFile file(":/resources/wordlists/" + languageCode + ".txt");
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Cannot read %s", qPrintable(file.fileName()));
    QStringList words = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    words.removeIf([](const QString &word) { return word.size() < shortestLearnedWord; });
    if (words.size() < count)
        qFatal("The %s word list has too few words", qPrintable(languageCode));

    QJsonArray chosen;
    for (int i = 0; i < count; ++i)
        chosen.append(words[i * (words.size() / count)]);
    return chosen;
}

QString dataFile(const QString &name)
{
    return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("zemto/Tolvane/" + name);
}

void writeJson(const QString &path, const QJsonObject &object)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(object).toJson()) < 0)
        qFatal("Cannot write %s", qPrintable(path));
}

/// The learned-words file, and settings that open the window on the Detection page, where the words are listed.
void writeUserFiles()
{
    QJsonObject learned;
    for (const auto &[code, fileKey, wordCount] : learnedLanguages)
        learned.insert(fileKey, wordsOf(code, wordCount));
    writeJson(dataFile("learned_words.json"), learned);
    writeJson(dataFile("config.json"), {{"last_settings_page", SettingsDialog::DetectionRow}});
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

/// The program's main window with the settings window open on the learned words.
class OpenSettings
{
public:
    OpenSettings()
    {
        m_window.setMismatchDetector(&m_detector);
        if (m_detector.model().learnedDictionary().totalCount() != learnedWordCount)
            qFatal("The dictionary has %lld learned words",
                   qlonglong(m_detector.model().learnedDictionary().totalCount()));
        m_window.showSettings();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<SettingsDialog *>(widget))
                m_dialog = dialog;
        }
        if (!m_dialog)
            qFatal("The settings window did not open");
        m_pollTimer = findPollTimer();
        m_pollTimer->stop();
        // Until the window has been laid out and painted.
        for (int i = 0; i < 8; ++i) {
            processEvents();
            firePoll();
        }
        if (!m_dialog->windowHandle() || !m_dialog->windowHandle()->isExposed())
            qFatal("The settings window is not on the screen");
        checkThatPollingSeesEdits();
    }
    ~OpenSettings() { delete m_dialog; }
    Q_DISABLE_COPY_MOVE(OpenSettings)

    /// All that the timer runs, and what that leaves for the event loop, such as a repaint.
    void poll()
    {
        firePoll();
        processEvents();
    }

    bool isClean() const { return !m_dialog->hasUnsavedChanges(); }

private:
    QTimer *findPollTimer() const
    {
        for (QTimer *timer : m_dialog->findChildren<QTimer *>(Qt::FindDirectChildrenOnly)) {
            if (timer->intervalAsDuration() == pollInterval && !timer->isSingleShot())
                return timer;
        }
        qFatal("The settings window has no poll timer");
    }

    /// All but timers: theirs is other work, and one of the main window's would ask with a message box, which waits for
    /// an answer, that no tray has come.
    static void processEvents() { QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers); }

    /// Firing the timer's signal runs all that the timer would, and nothing else.
    void firePoll()
    {
        if (!QMetaObject::invokeMethod(m_pollTimer, "timeout"))
            qFatal("The poll timer cannot be fired");
    }

    /// Or what is measured might be a poll that does nothing.
    void checkThatPollingSeesEdits()
    {
        auto *save = m_dialog->findChild<QAbstractButton *>("settingsSaveButton");
        auto *slider = m_dialog->findChild<QSlider *>("clipboardSeconds");
        if (!save || !slider)
            qFatal("The settings window has no Save button or no clipboard slider");
        const int before = slider->value();
        slider->setValue(before == slider->maximum() ? before - 1 : before + 1);
        poll();
        const bool sawEdit = save->isEnabled();
        slider->setValue(before);
        poll();
        if (!sawEdit || save->isEnabled())
            qFatal("The poll does not follow the edits");
    }

    MismatchDetector m_detector;
    MainWindow m_window;
    QPointer<SettingsDialog> m_dialog;
    QTimer *m_pollTimer = nullptr;
};

OpenSettings *openSettings = nullptr;
/// Of the last run.
double cpuSecondsPerPoll = 0;

void settingsPoll(benchmark::State &state)
{
    const double start = threadCpuSeconds();
    for (auto _ : state)
        openSettings->poll();
    cpuSecondsPerPoll = (threadCpuSeconds() - start) / double(state.iterations());
    if (!openSettings->isClean())
        state.SkipWithError("The window thought that the user had changed something");
}

BENCHMARK(settingsPoll)->Unit(benchmark::kMicrosecond);

/// Prints the figure, and tells whether it meets its target.
bool reportCoreShare()
{
    const double percent = 100 * cpuSecondsPerPoll / std::chrono::duration<double>(pollInterval).count();
    std::printf("\nThe settings window with %d learned words: %.1f us of CPU per poll, %.4f%% of one core at one poll "
                "per %lld ms (target: below %g%%)\n",
                learnedWordCount, cpuSecondsPerPoll * 1e6, percent, qlonglong(pollInterval.count()), targetCorePercent);
    return percent < targetCorePercent;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // The home and the XDG folders are a temporary one already, made by the test means before main.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules("*.debug=false\n*.info=false");
    writeUserFiles();

    const QApplication application(argc, argv);
    bool met = true;
    {
        OpenSettings open;
        openSettings = &open;
        if (benchmark::RunSpecifiedBenchmarks() > 0)
            met = reportCoreShare();
        openSettings = nullptr;
    }
    benchmark::Shutdown();
    return met ? 0 : 1;
}
