#pragma once

#include "detection/wordset.h"

#include <QSet>

class RuntimeLayoutMaps;

/// The script that a word is written in. The values serve as indexes and appear in the log.
enum class ScriptFamily { Greek, Latin, Russian, Ukrainian, Hebrew, Arabic, None };

inline constexpr QStringView usLayout = u"us";

/// The words of one language, in their normal form. The sets belong to the model.
struct Vocabulary
{
    QString languageCode;
    QString layoutCode;
    const WordSet *words = nullptr;
    const QSet<QString> *learnedWords = nullptr;

    bool isListed(const QString &word) const { return words->contains(word); }
    /// Listed or learned.
    bool isKnown(const QString &word) const { return isListed(word) || learnedWords->contains(word); }
    /// Known, and long enough for that to mean something.
    bool recognises(const QString &word) const;
};

/// A language that has a layout of its own, with the conversions between that layout and the US one.
///
/// The desktop's keymaps are preferred to the built-in key tables. A word without a reading converts to nothing.
struct ConvertingProfile : Vocabulary
{
    using Conversion = QString (*)(const QString &);
    enum class LetterCase { Folded, Kept };

    const RuntimeLayoutMaps *runtimeMaps = nullptr;
    Conversion builtInToLatin = nullptr; ///< Null, like its inverse, where there is no built-in table.
    Conversion builtInFromLatin = nullptr;
    LetterCase letterCase = LetterCase::Folded; ///< Kept in a script without capitals, where Shift types other things.

    /// The US keys that type the word on this layout.
    QString toLatin(const QString &word) const;
    /// The word that the US keys type on this layout.
    QString fromLatin(const QString &keys) const;
};

/// A layout of a script other than Latin.
struct LayoutProfile : ConvertingProfile
{
    ScriptFamily family = ScriptFamily::None;
    Conversion normalize = nullptr;
};

/// A Latin layout other than the US one.
struct LatinLayoutProfile : ConvertingProfile
{
    bool installed = false;
};
