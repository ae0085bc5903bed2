#include "support/sessionlog.h"

#include "support/apppaths.h"
#include "support/logfile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QRecursiveMutex>
#include <QStandardPaths>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

namespace SessionLog {
namespace {

constexpr char startBanner[] = "===== zemto Tolvane session started =====";
constexpr char endBanner[] = "===== zemto Tolvane session ended =====";
constexpr char terminationMarker[] = "===== termination requested by the system; quitting =====";
constexpr qint64 scannedTailBytes = 256 * 1024;

/// The more specific folders come first, as they lie inside the home folder.
constexpr std::pair<QStandardPaths::StandardLocation, QLatin1StringView> maskedLocations[] = {
    {QStandardPaths::AppLocalDataLocation, "$XDG_DATA_HOME"_L1},
    {QStandardPaths::GenericConfigLocation, "$XDG_CONFIG_HOME"_L1},
    {QStandardPaths::AppDataLocation, "$XDG_DATA_HOME"_L1},
    {QStandardPaths::HomeLocation, "$HOME"_L1},
};

struct State
{
    /// Recursive, because reopening the file can itself log.
    QRecursiveMutex mutex;
    QString folder;
    LogFile file;
    bool active = false;
    bool previousSessionUnclean = false;
    QtMessageHandler previousHandler = nullptr;
    QString crashDumpPath;
};

std::atomic<bool> debugEnabled = false;

State &state()
{
    // Never destroyed: messages may still arrive while the process runs its exit hooks and static destructors.
    static auto *const instance = new State;
    return *instance;
}

QLatin1StringView levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DEBUG"_L1;
    case QtInfoMsg:
        return "INFO "_L1;
    case QtWarningMsg:
        return "WARN "_L1;
    case QtCriticalMsg:
        return "ERROR"_L1;
    case QtFatalMsg:
        return "FATAL"_L1;
    }
    return "?????"_L1;
}

QString masked(QString message)
{
    for (const auto &[location, replacement] : maskedLocations) {
        // An account without a home has "/" for it, and masking that would garble every path.
        const QString path = QStandardPaths::writableLocation(location);
        if (!path.isEmpty() && path != u'/')
            message.replace(path, replacement, Qt::CaseInsensitive);
    }
    return message;
}

void writeLine(QtMsgType type, const QString &text)
{
    const QMutexLocker lock(&state().mutex);
    const QString timeStamp = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz");
    state().file.append(u"%1 [%2] %3\n"_s.arg(timeStamp, levelName(type), text),
                        type == QtDebugMsg ? LogFile::Urgency::Batched : LogFile::Urgency::Now);
}

bool lastSessionIsUnfinished(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.seek(std::max<qint64>(file.size() - scannedTailBytes, 0));
    const QByteArray tail = file.readAll();
    const qsizetype lastEnd = std::max(tail.lastIndexOf(terminationMarker), tail.lastIndexOf("Tolvane session ended"));
    return tail.lastIndexOf("Tolvane session started") > lastEnd;
}

void writeEndLineDirect(QLatin1StringView reason)
{
    const QMutexLocker lock(&state().mutex);
    if (!std::exchange(state().active, false))
        return;

    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char timeStamp[32] = {};
    std::strftime(timeStamp, sizeof timeStamp, "%Y-%m-%d %H:%M:%S.000", &local);

    // Cut so that the line, with its line feed, always fits.
    constexpr qsizetype longestReason = 80;
    char line[160];
    std::snprintf(line, sizeof line, "%.23s [INFO ] %s (%.*s)\n", timeStamp, endBanner,
                  int(std::min(reason.size(), longestReason)), reason.data());
    state().file.closeWithLine(line);
}

void endAtExit()
{
    writeEndLineDirect("exit() before shutdown"_L1);
}

bool openSession(const QString &folder)
{
    State &log = state();
    const QMutexLocker lock(&log.mutex);
    if (log.active)
        return false;

    log.folder = folder;
    QDir().mkpath(directory());
    AppPaths::restrictToOwner(directory());
    log.previousSessionUnclean = lastSessionIsUnfinished(filePath());
    if (!log.file.open(directory())) {
        log.folder.clear();
        return false;
    }

    // After endWithReason() the handler is still ours, and must not become its own predecessor.
    if (const QtMessageHandler previous = qInstallMessageHandler(messageHandler); previous != messageHandler)
        log.previousHandler = previous;
    log.active = true;
    [[maybe_unused]] static const int exitHookRegistered = std::atexit(endAtExit);
    return true;
}

} // namespace

void start(const QString &folder)
{
    if (openSession(folder))
        qInfo().noquote() << startBanner << "(" << QDateTime::currentDateTime().toString(Qt::ISODate) << ")";
}

void end()
{
    qInfo() << endBanner;

    State &log = state();
    const QMutexLocker lock(&log.mutex);
    if (!std::exchange(log.active, false))
        return;
    qInstallMessageHandler(std::exchange(log.previousHandler, nullptr));
    log.file.close();
    log.folder.clear();
}

void endWithReason(QLatin1StringView reason)
{
    State &log = state();
    const QMutexLocker lock(&log.mutex);
    if (!log.file.isOpen()) {
        writeEndLineDirect(reason);
        return;
    }
    writeLine(QtInfoMsg, u"%1 (%2)"_s.arg(QLatin1StringView(endBanner), reason));
    log.file.close();
    log.active = false;
}

void appendMarker(QLatin1StringView text)
{
    writeLine(QtInfoMsg, text);
}

void logTerminationRequest()
{
    appendMarker(QLatin1StringView(terminationMarker));
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker lock(&state().mutex);
    const QtMessageHandler previousHandler = state().previousHandler;
    const bool active = state().active;
    lock.unlock();

    // Once the session is over the process may be half gone, and with it what masking asks Qt for.
    if (active && (type != QtDebugMsg || debugEnabled))
        writeLine(type, masked(message));
    if (previousHandler)
        previousHandler(type, context, message);
}

void setDebugEnabled(bool enabled)
{
    debugEnabled = enabled;
}

bool isDebugEnabled()
{
    return debugEnabled;
}

bool previousSessionEndedUncleanly()
{
    const QMutexLocker lock(&state().mutex);
    return state().previousSessionUnclean;
}

QString directory()
{
    const QMutexLocker lock(&state().mutex);
    return state().folder.isEmpty() ? AppPaths::dataDirectory() : state().folder;
}

QString filePath()
{
    return LogFile::pathIn(directory());
}

void setCrashDumpPath(const QString &path)
{
    const QMutexLocker lock(&state().mutex);
    state().crashDumpPath = path;
}

QString crashDumpPath()
{
    const QMutexLocker lock(&state().mutex);
    return state().crashDumpPath;
}

} // namespace SessionLog
