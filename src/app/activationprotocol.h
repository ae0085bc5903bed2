#pragma once

#include <QStringList>

/// What a second copy of the program says to the running one before it leaves.
///
/// A message is "activate", the sender's path and a word for the action, each on a line, and ends with the connection.
namespace ActivationProtocol {

enum class Action {
    ShowSettings,
    OpenManual,
    None,    ///< A start at sign-in, which only wants the program to run.
    Running, ///< A start by a person, who should be told that it does.
};

inline constexpr qsizetype longestPayload = 65'536;

Action actionFromArguments(const QStringList &arguments);
/// Whether they ask for the settings or the manual.
bool hasExplicitRequest(const QStringList &arguments);

QByteArray encodeRequest(const QString &identity, Action action);
/// What follows the first line. Empty for a malformed message, which so asks for the settings in nobody's name.
QByteArray payload(const QByteArray &message);
QString identityOf(const QByteArray &message);
Action actionOf(const QByteArray &message);

/// False if either path is empty.
bool isOtherCopy(const QString &path, const QString &ownPath);
/// False for a request so soon after the last that it is the second half of a double click.
bool outsideCoalescingWindow(qint64 nowMs, qint64 lastAcceptedMs);

/// \a runtimeFolder may be empty.
QString serverName(const QString &dataFolder, const QString &runtimeFolder);

} // namespace ActivationProtocol
