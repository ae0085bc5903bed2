#include "detection/wordforms.h"

#include <algorithm>

namespace {

constexpr QChar sigma = u'σ';
constexpr QChar finalSigma = u'ς';
constexpr QChar tatweel = u'\u0640';

/// Whether all units lie in the range; a word of bare letters has nothing to decompose, which is the costly part.
bool allWithin(const QString &text, QChar first, QChar last)
{
    return std::ranges::all_of(text, [=](QChar unit) { return unit >= first && unit <= last; });
}

QString withoutMarks(const QString &text)
{
    QString decomposed = text.normalized(QString::NormalizationForm_D);
    return decomposed.removeIf([](QChar unit) { return unit.category() == QChar::Mark_NonSpacing; });
}

/// Whether composition never joins this unit to what stands before it.
bool startsCharacter(QChar unit)
{
    const bool isJoiningJamo = unit >= u'\u1160' && unit <= u'\u11FF';
    return !unit.isMark() && !unit.isSurrogate() && !isJoiningJamo;
}

/// Greek in capitals carries no accents, but keeps its diaeresis.
QString withoutGreekAccents(const QString &capitals)
{
    constexpr QStringView accented = u"ΆΈΉΊΌΎΏΐΰ";
    constexpr QStringView plain = u"ΑΕΗΙΟΥΩΪΫ";
    constexpr QStringView combiningAccents = u"\u0300\u0301\u0342";
    constexpr QChar tonos = u'\u0384';

    QString result;
    bool afterGreek = false;
    for (const QChar unit : capitals) {
        if (unit == tonos || (afterGreek && combiningAccents.contains(unit)))
            continue;
        const qsizetype index = accented.indexOf(unit);
        result.append(index < 0 ? unit : plain[index]);
        if (!unit.isMark())
            afterGreek = unit >= u'\u0370' && unit <= u'\u03FF';
    }
    return result.normalized(QString::NormalizationForm_C);
}

bool isLetter(QChar unit)
{
    return unit.isLetter();
}

} // namespace

bool isWordLike(const QString &text)
{
    const QStringView word = QStringView(text).trimmed();
    return word.size() >= minWordLength && word.size() <= maxWordLength
           && std::ranges::all_of(word, [](QChar unit) { return isLetterOrMark(unit) || unit == u','; });
}

QString normalizeWord(const QString &languageCode, const QString &word)
{
    const QString trimmed = word.trimmed();
    if (languageCode == u"el")
        return normalizeGreek(trimmed);
    if (languageCode == u"ar")
        return normalizeArabic(trimmed);
    if (languageCode == u"he")
        return normalizeHebrew(trimmed);

    constexpr QStringView lowerCased[] = {u"en", u"ru", u"uk", u"de", u"fr"};
    return std::ranges::find(lowerCased, QStringView(languageCode)) != std::end(lowerCased) ? trimmed.toLower()
                                                                                            : trimmed;
}

QString normalizeGreek(const QString &text)
{
    QString word = allWithin(text, u'α', u'ω') ? text : withoutMarks(text.toLower());
    return word.replace(finalSigma, sigma);
}

QString normalizeArabic(const QString &text)
{
    return withoutMarks(text).remove(tatweel).normalized(QString::NormalizationForm_C);
}

QString normalizeHebrew(const QString &text)
{
    constexpr QChar alef = u'\u05D0';
    constexpr QChar tav = u'\u05EA';
    return allWithin(text, alef, tav) ? text : withoutMarks(text).normalized(QString::NormalizationForm_C);
}

QString canonicallyComposed(const QString &text)
{
    // QString::normalized() takes quadratic time, so it is given short pieces, cut between characters. Only a pile of
    // marks that no writing system has is cut in the middle.
    constexpr qsizetype shortestPiece = 64;
    constexpr qsizetype longestPiece = 128;

    QString result;
    result.reserve(text.size());
    for (QStringView rest = text; !rest.isEmpty();) {
        qsizetype length = std::min(shortestPiece, rest.size());
        while (length < std::min(longestPiece, rest.size()) && !startsCharacter(rest[length]))
            ++length;
        if (length < rest.size() && rest[length].isLowSurrogate())
            ++length;
        result.append(rest.first(length).toString().normalized(QString::NormalizationForm_C));
        rest = rest.sliced(length);
    }
    return result;
}

QString fixFinalSigma(QString word)
{
    if (word.endsWith(sigma))
        word.back() = finalSigma;
    return word;
}

QString transferCase(const QString &sample, const QString &corrected)
{
    const auto capitals = std::ranges::count_if(sample, [](QChar unit) { return unit.isUpper(); });
    if (capitals > 1 && capitals == std::ranges::count_if(sample, isLetter))
        return withoutGreekAccents(corrected.toUpper());

    QString result = corrected;
    if (capitals == 1 && std::ranges::find_if(sample, isLetter)->isUpper()) {
        if (const auto first = std::ranges::find_if(result, isLetter); first != result.end())
            *first = first->toUpper();
    }
    return result;
}

QStringList letterRuns(const QString &text)
{
    QStringList runs;
    auto start = std::ranges::find_if(text, isLetterOrMark);
    while (start != text.end()) {
        const auto end = std::find_if_not(start, text.end(), isLetterOrMark);
        runs.append(QStringView(start, end).toString());
        start = std::find_if(end, text.end(), isLetterOrMark);
    }
    return runs;
}
