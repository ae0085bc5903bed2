#include "detection/layoutprofile.h"

#include "detection/runtimelayoutmaps.h"
#include "detection/wordforms.h"

bool Vocabulary::recognises(const QString &word) const
{
    return word.size() >= minWordLength && isKnown(word);
}

QString ConvertingProfile::toLatin(const QString &word) const
{
    QString keys = runtimeMaps->convert(letterCase == LetterCase::Kept ? word : word.toLower(), layoutCode, usLayout);
    if (!keys.isEmpty())
        return std::move(keys).toLower();
    return builtInToLatin ? builtInToLatin(word) : QString();
}

QString ConvertingProfile::fromLatin(const QString &keys) const
{
    // A comma stands for tav, whatever a variant of the Hebrew layout has on that key.
    if (!keys.contains(u',') || languageCode != u"he") {
        QString word = runtimeMaps->convert(keys.toLower(), usLayout, layoutCode);
        if (!word.isEmpty())
            return letterCase == LetterCase::Kept ? word : std::move(word).toLower();
    }
    return builtInFromLatin ? builtInFromLatin(keys) : QString();
}
