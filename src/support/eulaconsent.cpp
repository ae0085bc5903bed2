#include "support/eulaconsent.h"

#include "support/settingsstore.h"

#include <QDir>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace EulaConsent {

QString versionOf(const QString &text)
{
    constexpr qsizetype linesSearched = 10;
    static const QRegularExpression versionLine(uR"(^EULA version ([0-9]+(?:\.[0-9]+)*)\b)"_s);

    const QStringList lines = text.split(u'\n').mid(0, linesSearched);
    for (const QString &line : lines) {
        if (const auto match = versionLine.match(line.trimmed()); match.hasMatch())
            return match.captured(1);
    }
    return {};
}

bool needsConsent(const QString &version, const QString &acceptedVersion)
{
    return !version.isEmpty() && version != acceptedVersion;
}

EulaCheck check(const QString &licensesDirectory, const QString &configPath)
{
    if (licensesDirectory.isEmpty())
        return {};
    QFile file(QDir(licensesDirectory).filePath(u"EULA.txt"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};

    const QString text = QString::fromUtf8(file.readAll());
    const QString version = versionOf(text);
    if (version.isEmpty())
        return {};

    const bool mustAsk = needsConsent(version, SettingsStore::peekEulaAcceptedVersion(configPath));
    return {mustAsk ? EulaCheck::Status::MustAsk : EulaCheck::Status::Accepted, version, text};
}

} // namespace EulaConsent
