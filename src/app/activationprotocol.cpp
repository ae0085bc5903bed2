#include "app/activationprotocol.h"

#include <QCryptographicHash>
#include <QDir>

using namespace Qt::StringLiterals;

namespace ActivationProtocol {
namespace {

constexpr QByteArrayView firstLine = "activate\n";
constexpr auto socketName = "zemto-tolvane-single-instance"_L1;
constexpr qint64 coalescingWindowMs = 750;

constexpr std::pair<Action, const char *> actionWords[] = {
    {Action::OpenManual, "manual"},
    {Action::None, "none"},
    {Action::Running, "running"},
};

} // namespace

Action actionFromArguments(const QStringList &arguments)
{
    if (arguments.contains(u"--open-manual"))
        return Action::OpenManual;
    if (arguments.contains(u"--settings"))
        return Action::ShowSettings;
    return arguments.contains(u"--autostart") ? Action::None : Action::Running;
}

bool hasExplicitRequest(const QStringList &arguments)
{
    const Action action = actionFromArguments(arguments);
    return action == Action::OpenManual || action == Action::ShowSettings;
}

QByteArray encodeRequest(const QString &identity, Action action)
{
    const QByteArray message = firstLine.toByteArray() + identity.toUtf8();
    for (const auto &[named, word] : actionWords) {
        if (named == action)
            return message + '\n' + word;
    }
    return message;
}

QByteArray payload(const QByteArray &message)
{
    const bool wellFormed = message.startsWith(firstLine) && message.size() - firstLine.size() <= longestPayload;
    return wellFormed ? message.sliced(firstLine.size()) : QByteArray();
}

QString identityOf(const QByteArray &message)
{
    return QString::fromUtf8(payload(message)).section(u'\n', 0, 0).trimmed();
}

Action actionOf(const QByteArray &message)
{
    const QByteArray lines = payload(message);
    const qsizetype identityEnd = lines.indexOf('\n');
    const QByteArray rest = identityEnd < 0 ? QByteArray() : lines.sliced(identityEnd).trimmed();
    for (const auto &[action, word] : actionWords) {
        if (rest == word)
            return action;
    }
    return Action::ShowSettings;
}

bool isOtherCopy(const QString &path, const QString &ownPath)
{
    return !path.isEmpty() && !ownPath.isEmpty() && path.compare(ownPath, Qt::CaseInsensitive) != 0;
}

bool outsideCoalescingWindow(qint64 nowMs, qint64 lastAcceptedMs)
{
    return lastAcceptedMs < 0 || nowMs < lastAcceptedMs || nowMs - lastAcceptedMs >= coalescingWindowMs;
}

QString serverName(const QString &dataFolder, const QString &runtimeFolder)
{
    if (!runtimeFolder.isEmpty())
        return QDir(runtimeFolder).filePath(socketName);
    const QByteArray folder = QDir::cleanPath(dataFolder).toLower().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex();
    return socketName + u'-' + QString::fromLatin1(digest.first(16));
}

} // namespace ActivationProtocol
