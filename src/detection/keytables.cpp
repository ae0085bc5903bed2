#include "detection/keytables.h"

#include <utility>

namespace {

/// Two rows of the same length: each unit of the first stands for the one below it.
struct KeyTable
{
    QStringView from;
    QStringView to;

    constexpr KeyTable reversed() const { return {to, from}; }

    /// Null for a unit that the table lacks.
    QChar operator[](QChar unit) const
    {
        const qsizetype index = from.indexOf(unit.toLower());
        return index < 0 ? QChar() : to[index];
    }

    QString convert(const QString &text) const
    {
        QString result = text;
        for (QChar &unit : result) {
            unit = (*this)[unit];
            if (unit.isNull())
                return {};
        }
        return result;
    }
};

// clang-format off
constexpr KeyTable greekKeys{
    u"abcdefghijklmnoprstuvwxyz",
    u"αβψδεφγηιξκλμνοπρστθωςχυζ"};
constexpr KeyTable greekAccentedKeys{
    u"aehioyviy",
    u"άέήίόύώϊϋ"};
constexpr KeyTable tonosKeys{
    u"aehioyv",
    u"άέήίόύώ"};
constexpr KeyTable dialytikaKeys{
    u"iy",
    u"ϊϋ"};
constexpr KeyTable dialytikaTonosKeys{
    u"iy",
    u"ΐΰ"};
constexpr KeyTable russianKeys{
    u"abcdefghijklmnopqrstuvwxyz",
    u"фисвуапршолдьтщзйкыегмцчня"};
constexpr KeyTable germanKeys{
    u"abcdefghijklmnopqrstuvwxyz",
    u"abcdefghijklmnopqrstuvwxzy"};
// The French m lies on a US punctuation key, and the other way round.
constexpr KeyTable frenchKeys{
    u"abcdefghijklnopqrstuvwxyz",
    u"qbcdefghijklnoparstuvzxyw"};
// Escaped, because an editor would show these letters from right to left.
constexpr KeyTable hebrewKeysWithTav{
    u"abcdefghijkl"
    u"mnoprstuvxyz"
    u",",
    u"\u05E9\u05E0\u05D1\u05D2\u05E7\u05DB\u05E2\u05D9\u05DF\u05D7\u05DC\u05DA"
    u"\u05E6\u05DE\u05DD\u05E4\u05E8\u05D3\u05D0\u05D5\u05D4\u05E1\u05D8\u05D6"
    u"\u05EA"};
// clang-format on

/// Tav is read from the comma key, but not written back as one: that would not be a word in any Latin language.
constexpr KeyTable hebrewKeys{hebrewKeysWithTav.from.chopped(1), hebrewKeysWithTav.to.chopped(1)};

QChar accentedGreekLetter(QChar key, bool tonos, bool dialytika)
{
    if (tonos)
        return dialytika ? dialytikaTonosKeys[key] : tonosKeys[key];
    return dialytika ? dialytikaKeys[key] : QChar();
}

bool isCapitalWDeadKey(const QString &keys, qsizetype position)
{
    return keys[position] == u'W' && position + 1 < keys.size() && !dialytikaTonosKeys[keys[position + 1]].isNull();
}

} // namespace

QString greekToLatin(const QString &word)
{
    QString keys;
    keys.reserve(word.size());
    for (const QChar letter : word) {
        if (const QChar key = greekKeys.reversed()[letter]; !key.isNull())
            keys.append(key);
        else if (const QChar vowel = greekAccentedKeys.reversed()[letter]; !vowel.isNull())
            keys.append(vowel);
        else if (const QChar second = dialytikaTonosKeys.reversed()[letter]; !second.isNull())
            keys.append(u'w').append(second);
        else
            return {};
    }
    return keys;
}

QString greekFromLatin(const QString &keys)
{
    return greekKeys.convert(keys);
}

QString russianToLatin(const QString &word)
{
    return russianKeys.reversed().convert(word);
}

QString russianFromLatin(const QString &keys)
{
    return russianKeys.convert(keys);
}

QString hebrewToLatin(const QString &word)
{
    return hebrewKeys.reversed().convert(word);
}

QString hebrewFromLatin(const QString &keys)
{
    return hebrewKeysWithTav.convert(keys);
}

QString swapGermanKeys(const QString &word)
{
    return germanKeys.convert(word);
}

QString swapFrenchKeys(const QString &word)
{
    return frenchKeys.convert(word);
}

QString withoutGreekDeadKeys(QString keys)
{
    keys.removeIf(isGreekDeadKey);
    return keys;
}

QString withoutCapitalWDeadKeys(const QString &keys)
{
    if (!keys.contains(u'W'))
        return keys;
    QString result;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (!isCapitalWDeadKey(keys, i))
            result.append(keys[i]);
    }
    return result;
}

bool greekDeadKeyCombines(QChar deadKey, QChar nextKey)
{
    return !accentedGreekLetter(nextKey, deadKey == tonosKey, deadKey == dialytikaKey).isNull();
}

QString greekFromLatinWithDeadKeys(const QString &keys)
{
    QString word;
    word.reserve(keys.size());
    bool tonos = false;
    bool dialytika = false;
    for (const QChar key : withoutCapitalWDeadKeys(keys)) {
        if (isGreekDeadKey(key)) {
            (key == tonosKey ? tonos : dialytika) = true;
            continue;
        }
        const QChar accented = accentedGreekLetter(key, std::exchange(tonos, false), std::exchange(dialytika, false));
        const QChar letter = accented.isNull() ? greekKeys[key] : accented;
        if (letter.isNull())
            return {};
        word.append(letter);
    }
    return word;
}
