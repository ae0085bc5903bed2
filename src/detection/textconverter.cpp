#include "detection/textconverter.h"

#include "detection/detectionmodel.h"
#include "detection/keytables.h"
#include "detection/textsegments.h"
#include "detection/wordforms.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto english = "en"_L1;
constexpr auto greek = "el"_L1;

/// One distinct word of the selection.
struct WordResult
{
    QString typed;
    QString cleaned; ///< Without dead keys.
    ScriptFamily family = ScriptFamily::None;
    Classification reading;
    int occurrences = 0;
    QString converted; ///< Empty if the word stays as typed.

    bool hasDeadKeyUnits() const { return std::ranges::any_of(typed, isGreekDeadKey); }
    bool readsAsEnglish() const { return reading.intendedLang == english; }
};

/// The language, other than English, with more votes than any other; empty if there is none.
QString majorityLanguage(const QHash<QString, int> &vote)
{
    QString leader;
    int highest = 0;
    for (const auto &[language, count] : vote.asKeyValueRange()) {
        if (language == english || count < highest)
            continue;
        leader = count > highest ? language : QString();
        highest = count;
    }
    return leader;
}

/// The work of one call. Each distinct word is judged and converted once, however often it occurs.
class Conversion
{
public:
    Conversion(const DetectionModel &model, bool followMajority, const QString &text);

    bool changesAnything() const;
    QString result() const;
    TextConverter::Report report() const;

private:
    void collectWords();
    WordResult judge(const Segment &segment) const;
    void tally();

    bool isWithheld(const WordResult &word) const;
    QString convertWord(const WordResult &word) const;
    QString ownReading(const WordResult &word) const;
    QString latinWordInMajority(const WordResult &word) const;
    QString otherScriptInMajority(const WordResult &word) const;
    QString englishReading(const WordResult &word) const;
    QString withAccents(const QString &plainWord, const QString &fallback) const;

    static constexpr qsizetype NoWord = -1;

    const DetectionModel &m_model;
    const bool m_followMajority;
    const QString m_text;
    const std::vector<Segment> m_segments;
    std::vector<WordResult> m_words;        ///< In the order of their first occurrence.
    std::vector<qsizetype> m_wordOfSegment; ///< Indexes into m_words, or NoWord.

    QString m_majority;
    bool m_anyEnglish = false;
    QSet<ScriptFamily> m_notEnglish; ///< The scripts in which some word is not English on the wrong layout.
};

Conversion::Conversion(const DetectionModel &model, bool followMajority, const QString &text)
    : m_model(model)
    , m_followMajority(followMajority)
    , m_text(canonicallyComposed(text))
    , m_segments(splitIntoSegments(m_text, model))
{
    collectWords();
    tally();
    for (WordResult &word : m_words) {
        if (const QString converted = convertWord(word); !converted.isEmpty())
            word.converted = transferCase(word.cleaned, converted);
    }
}

bool Conversion::changesAnything() const
{
    return std::ranges::any_of(m_words, [](const WordResult &word) { return !word.converted.isEmpty(); });
}

QString Conversion::result() const
{
    QString text;
    text.reserve(m_text.size());
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const qsizetype index = m_wordOfSegment[i];
        if (index != NoWord && !m_words[index].converted.isEmpty())
            text.append(m_words[index].converted);
        else
            text.append(m_segments[i].text);
    }
    return text;
}

TextConverter::Report Conversion::report() const
{
    TextConverter::Report report;
    for (const WordResult &word : m_words) {
        if (!isWithheld(word))
            continue;
        if (report.withheldCount == 0) {
            report.withheldWord = word.reading.corrected;
            report.withheldLanguage = word.reading.intendedLang;
        }
        report.withheldCount += word.occurrences;
    }
    if (changesAnything())
        report.convertedLanguage = m_majority.isEmpty() && m_anyEnglish ? QString(english) : m_majority;
    return report;
}

void Conversion::collectWords()
{
    QHash<Segment, qsizetype> indexes;
    m_wordOfSegment.reserve(m_segments.size());
    for (const Segment &segment : m_segments) {
        if (!segment.isWord() || segment.kind == Segment::Kind::Skipped) {
            m_wordOfSegment.push_back(NoWord);
            continue;
        }
        auto index = indexes.constFind(segment);
        if (index == indexes.cend()) {
            index = indexes.insert(segment, qsizetype(m_words.size()));
            m_words.push_back(judge(segment));
        }
        ++m_words[*index].occurrences;
        m_wordOfSegment.push_back(*index);
    }
}

WordResult Conversion::judge(const Segment &segment) const
{
    WordResult word;
    word.typed = segment.text.toString();
    word.cleaned = segment.kind == Segment::Kind::JoinedWord ? word.typed : withoutGreekDeadKeys(word.typed);
    // As in the detector, what is too long for a word is not judged. It could not be a known one either.
    if (word.cleaned.size() > maxWordLength)
        return word;
    word.family = m_model.scriptFamily(word.cleaned);

    const bool hasDeadKey = word.cleaned.size() != word.typed.size();
    const bool isAccentedLetter = hasDeadKey && word.cleaned.size() == 1 && word.typed.startsWith(tonosKey);
    word.reading =
        m_model.classify(word.family, word.cleaned,
                         {.skipEnglish = hasDeadKey, .deadKeyHint = isAccentedLetter, .allLatinLayouts = true});

    const bool isOpen = word.reading.isUndecided() || word.reading.verdict == WordVerdict::UndecidedKeepRun;
    if (isOpen && word.family == ScriptFamily::Latin && m_model.latinLayoutCheck())
        word.reading = m_model.classifyLatinWordForConversion(word.cleaned);
    return word;
}

void Conversion::tally()
{
    QHash<QString, int> vote;
    for (const WordResult &word : m_words) {
        if (word.reading.isMismatch() && word.cleaned.size() >= minWordLength)
            vote[word.reading.intendedLang] += word.occurrences;

        const bool isUnderSuspicion = m_model.profileForFamily(word.family) && !m_notEnglish.contains(word.family);
        if (isUnderSuspicion && !word.readsAsEnglish() && englishReading(word).isEmpty())
            m_notEnglish.insert(word.family);
    }
    m_majority = majorityLanguage(vote);
    m_anyEnglish = vote.contains(english);
}

bool Conversion::isWithheld(const WordResult &word) const
{
    // German and French readings are listed words to begin with.
    const Classification &reading = word.reading;
    return reading.isMismatch() && (word.readsAsEnglish() || m_model.hasProfile(reading.intendedLang))
           && !m_model.isKnownWord(reading.intendedLang, reading.corrected);
}

QString Conversion::convertWord(const WordResult &word) const
{
    if (word.reading.isMismatch() && !isWithheld(word))
        return ownReading(word);
    if (!m_majority.isEmpty() && word.family == ScriptFamily::Latin)
        return latinWordInMajority(word);
    if (!m_majority.isEmpty() && m_followMajority)
        return otherScriptInMajority(word);
    if (m_anyEnglish && !word.reading.isMismatch() && !m_notEnglish.contains(word.family))
        return englishReading(word);
    return {};
}

QString Conversion::ownReading(const WordResult &word) const
{
    const QString &corrected = word.reading.corrected;
    if (word.reading.intendedLang != greek)
        return corrected;
    if (word.hasDeadKeyUnits()) {
        // A tonos that was typed beats the accent table, which has one spelling for both "when" and "never".
        const QString asTyped = greekFromLatinWithDeadKeys(word.typed);
        if (normalizeGreek(asTyped) == (word.typed.contains(tonosKey) ? normalizeGreek(corrected) : corrected))
            return fixFinalSigma(asTyped);
    }
    return fixFinalSigma(withAccents(corrected, corrected));
}

QString Conversion::latinWordInMajority(const WordResult &word) const
{
    const bool toGreek = m_majority == greek;
    const QString candidate =
        toGreek ? greekFromLatinWithDeadKeys(word.typed) : m_model.fromLatin(m_majority, word.cleaned.toLower());
    const QString norm = toGreek ? normalizeGreek(candidate) : candidate;
    if (norm.size() < minWordLength || !m_model.containsWord(m_majority, norm))
        return {};
    if (!toGreek)
        return candidate;
    return fixFinalSigma(word.hasDeadKeyUnits() ? candidate : withAccents(norm, candidate));
}

QString Conversion::otherScriptInMajority(const WordResult &word) const
{
    QString raw;
    const QString norm = m_model.convertToLanguage(word.family, word.cleaned, m_majority, &raw);
    if (norm.isEmpty() || m_majority != greek)
        return norm;
    return fixFinalSigma(m_model.restoreAccents() ? withAccents(norm, raw) : norm);
}

QString Conversion::englishReading(const WordResult &word) const
{
    const QString latin = m_model.toLatin(word.family, word.cleaned).toLower();
    const bool isLongEnough = latin.size() >= minWordLength || latin == u'a' || latin == u'i';
    return isLongEnough && m_model.inWordList(u"en"_s, latin) ? latin : QString();
}

QString Conversion::withAccents(const QString &plainWord, const QString &fallback) const
{
    return m_model.restoreAccents() ? m_model.greekAccents().value(plainWord, fallback) : fallback;
}

} // namespace

TextConverter::TextConverter(const DetectionModel *model)
    : m_model(model)
{
}

QString TextConverter::convert(const QString &text, Report *report) const
{
    if (report)
        *report = {};
    if (!m_model->wordListsLoaded())
        return text;

    const Conversion conversion(*m_model, m_followMajority, text);
    if (report)
        *report = conversion.report();
    return conversion.changesAnything() ? conversion.result() : text;
}
