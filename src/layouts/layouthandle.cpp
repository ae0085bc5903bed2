#include "layouts/layouthandle.h"

#include <span>

using namespace Qt::StringLiterals;

namespace {

/// The bits of a language identifier that name the language; the others name the region.
constexpr quint16 primaryLanguageMask = 0x3FF;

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
