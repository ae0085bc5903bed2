#include "layouts/layouthandle.h"

#include <span>

using namespace Qt::StringLiterals;

namespace {

struct LanguageId
{
    QLatin1StringView layoutCode;
    quint16 id;
};

constexpr LanguageId keyboardLayouts[] = {
    {"us"_L1, 0x0409}, {"gr"_L1, 0x0408}, {"de"_L1, 0x0407}, {"fr"_L1, 0x040C}, {"es"_L1, 0x040A}, {"it"_L1, 0x0410},
    {"ru"_L1, 0x0419}, {"uk"_L1, 0x0422}, {"pt"_L1, 0x0816}, {"he"_L1, 0x040D}, {"ar"_L1, 0x0401}, {"nl"_L1, 0x0413},
    {"sv"_L1, 0x041D}, {"da"_L1, 0x0406}, {"no"_L1, 0x0414}, {"fi"_L1, 0x040B},
};

/// Typed through an input method: recognised in a handle, but never given one here.
constexpr LanguageId inputMethodLanguages[] = {{"zh"_L1, 0x04}, {"ja"_L1, 0x11}, {"ko"_L1, 0x12}};

/// XKB names its layouts after countries.
constexpr std::pair<QLatin1StringView, QLatin1StringView> xkbAliases[] = {
    {"ua"_L1, "uk"_L1}, {"il"_L1, "he"_L1}, {"ara"_L1, "ar"_L1}, {"se"_L1, "sv"_L1},
    {"dk"_L1, "da"_L1}, {"gb"_L1, "us"_L1}, {"br"_L1, "pt"_L1},  {"ch"_L1, "de"_L1},
    {"at"_L1, "de"_L1}, {"be"_L1, "fr"_L1}, {"ca"_L1, "fr"_L1},
};

} // namespace

QString layoutCodeForHandle(LayoutHandle handle)
{
    using Table = std::span<const LanguageId>;
    for (const Table table : {Table(keyboardLayouts), Table(inputMethodLanguages)}) {
        for (const auto &[layoutCode, id] : table) {
            if ((id & primaryLanguageMask) == (handle & primaryLanguageMask))
                return layoutCode;
        }
    }
    return {};
}

quint16 languageIdForLayoutCode(const QString &layoutCode)
{
    const QString wanted = layoutCode.trimmed().toLower();
    for (const auto &[code, id] : keyboardLayouts) {
        if (wanted == code)
            return id;
    }
    return 0;
}

QString layoutCodeForXkbLayout(const QString &xkbLayout)
{
    const QString name = xkbLayout.trimmed().toLower();
    for (const auto &[alias, code] : xkbAliases) {
        if (name == alias)
            return code;
    }
    return languageIdForLayoutCode(name) != 0 ? name : QString();
}
