#pragma once

#include <QString>

struct EulaCheck
{
    enum class Status { NoAgreement, Accepted, MustAsk };

    Status status = Status::NoAgreement;
    QString version; ///< Empty with NoAgreement, like the text.
    QString text;
};

/// Tells whether the user has accepted the version of the licence agreement that lies beside the program.
namespace EulaConsent {

/// Whether the check runs at start.
constexpr bool isRequired()
{
    return true;
}

/// The number of an "EULA version ..." line among the first ten, or an empty text.
QString versionOf(const QString &text);
bool needsConsent(const QString &version, const QString &acceptedVersion);
/// Never fails: any problem reads as NoAgreement.
EulaCheck check(const QString &licensesDirectory, const QString &configPath);

} // namespace EulaConsent
