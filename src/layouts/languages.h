#pragma once

#include <QStringList>

#include <span>

/// The languages that the program can name. Each function takes a language code ("el") or a layout code ("gr"), in
/// any case and with blanks around it; those that return a text give an unknown code back as it came.
namespace Languages {

struct Language
{
    QLatin1StringView code;
    QLatin1StringView layoutCode;
    QLatin1StringView englishName;
    bool supported = false; ///< Covered by detection and by the learned words.
};

std::span<const Language> table();
const Language *find(const QString &code);

bool isKnown(const QString &code);
QString displayName(const QString &code);
QString languageCode(const QString &code);
QString layoutCode(const QString &code);

/// The language codes of the supported languages, in the table's order.
QStringList supportedCodes();

} // namespace Languages

/// Whether the text has letters, and all of them in the script of this supported language (exact code).
bool textInLanguageScript(const QString &languageCode, const QString &text);
