#include "layouts/languages.h"

using namespace Qt::StringLiterals;

namespace {

constexpr Languages::Language languages[] = {
    {"en"_L1, "us"_L1, "English"_L1, true}, {"el"_L1, "gr"_L1, "Greek"_L1, true},
    {"ru"_L1, "ru"_L1, "Russian"_L1, true}, {"uk"_L1, "uk"_L1, "Ukrainian"_L1, true},
    {"he"_L1, "he"_L1, "Hebrew"_L1, true},  {"ar"_L1, "ar"_L1, "Arabic"_L1, true},
    {"de"_L1, "de"_L1, "German"_L1, true},  {"fr"_L1, "fr"_L1, "French"_L1, true},
    {"zh"_L1, "zh"_L1, "Chinese"_L1},       {"ja"_L1, "ja"_L1, "Japanese"_L1},
    {"ko"_L1, "ko"_L1, "Korean"_L1},        {"es"_L1, "es"_L1, "Spanish"_L1},
    {"it"_L1, "it"_L1, "Italian"_L1},       {"pt"_L1, "pt"_L1, "Portuguese"_L1},
    {"nl"_L1, "nl"_L1, "Dutch"_L1},         {"sv"_L1, "sv"_L1, "Swedish"_L1},
    {"da"_L1, "da"_L1, "Danish"_L1},        {"no"_L1, "no"_L1, "Norwegian"_L1},
    {"fi"_L1, "fi"_L1, "Finnish"_L1},       {"pl"_L1, "pl"_L1, "Polish"_L1},
    {"tr"_L1, "tr"_L1, "Turkish"_L1},       {"hi"_L1, "hi"_L1, "Hindi"_L1},
    {"cs"_L1, "cs"_L1, "Czech"_L1},         {"sk"_L1, "sk"_L1, "Slovak"_L1},
    {"hu"_L1, "hu"_L1, "Hungarian"_L1},     {"ro"_L1, "ro"_L1, "Romanian"_L1},
    {"bg"_L1, "bg"_L1, "Bulgarian"_L1},     {"hr"_L1, "hr"_L1, "Croatian"_L1},
    {"sr"_L1, "sr"_L1, "Serbian"_L1},       {"sl"_L1, "sl"_L1, "Slovenian"_L1},
    {"et"_L1, "et"_L1, "Estonian"_L1},      {"lv"_L1, "lv"_L1, "Latvian"_L1},
    {"lt"_L1, "lt"_L1, "Lithuanian"_L1},
};

constexpr std::pair<QLatin1StringView, QChar::Script> scripts[] = {
    {"en"_L1, QChar::Script_Latin},    {"de"_L1, QChar::Script_Latin},    {"fr"_L1, QChar::Script_Latin},
    {"ru"_L1, QChar::Script_Cyrillic}, {"uk"_L1, QChar::Script_Cyrillic}, {"el"_L1, QChar::Script_Greek},
    {"he"_L1, QChar::Script_Hebrew},   {"ar"_L1, QChar::Script_Arabic},
};

QString lookUp(const QString &code, QLatin1StringView Languages::Language::*column)
{
    const Languages::Language *language = Languages::find(code);
    return language ? QString(language->*column) : code;
}

bool isWrittenIn(QChar::Script script, const QString &text)
{
    bool hasLetter = false;
    for (const QChar unit : text) {
        if (unit.script() == script)
            hasLetter = true;
        else if (unit.script() != QChar::Script_Common && unit.script() != QChar::Script_Inherited)
            return false;
    }
    return hasLetter;
}

} // namespace

namespace Languages {

std::span<const Language> table()
{
    return languages;
}

const Language *find(const QString &code)
{
    const QString wanted = code.trimmed().toLower();
    for (const Language &language : languages) {
        if (wanted == language.code || wanted == language.layoutCode)
            return &language;
    }
    return nullptr;
}

bool isKnown(const QString &code)
{
    return find(code) != nullptr;
}

QString displayName(const QString &code)
{
    return lookUp(code, &Language::englishName);
}

QString languageCode(const QString &code)
{
    return lookUp(code, &Language::code);
}

QString layoutCode(const QString &code)
{
    return lookUp(code, &Language::layoutCode);
}

QStringList supportedCodes()
{
    QStringList codes;
    for (const Language &language : languages) {
        if (language.supported)
            codes.append(language.code);
    }
    return codes;
}

} // namespace Languages

bool textInLanguageScript(const QString &languageCode, const QString &text)
{
    for (const auto &[code, script] : scripts) {
        if (languageCode == code)
            return isWrittenIn(script, text);
    }
    return false;
}
