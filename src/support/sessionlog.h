#pragma once

#include <QString>

/// The log of one run of the program: Qt's messages, from any thread, with the user's folders masked.
///
/// Messages go on to the handler that was installed before. The log never reports failures of its own.
namespace SessionLog {

/// Opens the log in the folder, or in the data folder if none is given. Does nothing while a session is open.
/// Should the process leave through exit() with the session still open, an end line is written all the same.
void start(const QString &folder = {});
/// Ends the session and puts the earlier message handler back.
void end();
/// Ends the session for a cause outside the program.
void endWithReason(QLatin1StringView reason);

/// Writes one line at once, to the file only.
void appendMarker(QLatin1StringView text);
/// After this, the session does not count as unclean even if the process is killed before it can end.
void logTerminationRequest();

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

/// Debug messages reach the file only while this is on.
void setDebugEnabled(bool enabled);
bool isDebugEnabled();

/// What start() found in the log of the run before.
bool previousSessionEndedUncleanly();

QString directory();
QString filePath();

void setCrashDumpPath(const QString &path);
QString crashDumpPath();

} // namespace SessionLog
