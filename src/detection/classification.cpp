// The model's judgement of a single word.

#include "detection/detectionmodel.h"

#include "detection/keytables.h"
#include "detection/wordforms.h"

#include <QVarLengthArray>

using namespace Qt::StringLiterals;

namespace {

struct ScriptRange
{
    QChar first;
    QChar last;
    ScriptFamily family;
};

/// Russian stands for all of Cyrillic here.
constexpr ScriptRange scriptRanges[] = {
    {u'\u0370', u'\u03FF', ScriptFamily::Greek},   {u'\u1F00', u'\u1FFF', ScriptFamily::Greek},
    {u'\u0400', u'\u052F', ScriptFamily::Russian}, {u'\u0590', u'\u05FF', ScriptFamily::Hebrew},
    {u'\u0600', u'\u06FF', ScriptFamily::Arabic},  {u'\u0750', u'\u077F', ScriptFamily::Arabic},
};

constexpr QStringView ukrainianOnlyLetters = u"ґєії";
constexpr QStringView russianOnlyLetters = u"ёъыэ";

/// With an accent, the one Greek word of a single letter that a dead key gives away: "or".
constexpr QChar eta = u'η';

bool containsAnyOf(const QString &word, QStringView letters)
{
    return std::ranges::any_of(letters, [&word](QChar letter) { return word.contains(letter); });
}

Classification mismatch(const Vocabulary &intended, const QString &corrected)
{
    return {WordVerdict::Mismatch, intended.languageCode, corrected, int(corrected.size())};
}

/// Between Latin layouts most keys agree, so only a listed word that differs from the typed one is evidence.
Classification latinReading(const Vocabulary &intended, const QString &converted, const QString &lower)
{
    const bool counts = converted.size() >= minWordLength && converted != lower && intended.isListed(converted);
    return counts ? mismatch(intended, converted) : Classification();
}

/// US keys that were meant for a German or French layout.
Classification readThrough(const LatinLayoutProfile &meant, const QString &word, const QString &lower)
{
    return latinReading(meant, meant.fromLatin(word), lower);
}

/// Collects the readings of one word: a mismatch for as long as they all agree.
class Readings
{
public:
    void add(const Classification &reading)
    {
        if (!reading.isMismatch())
            return;
        if (m_result.isUndecided())
            m_result = reading;
        else if (reading.intendedLang != m_result.intendedLang || reading.corrected != m_result.corrected)
            m_result = {WordVerdict::UndecidedKeepRun};
    }

    Classification result() const { return m_result; }

private:
    Classification m_result;
};

} // namespace

ScriptFamily DetectionModel::scriptFamily(const QString &word) const
{
    bool hasLatinLetter = false;
    for (const QChar unit : word) {
        for (const auto &[first, last, family] : scriptRanges) {
            if (unit >= first && unit <= last)
                return family == ScriptFamily::Russian ? cyrillicFamily(word) : family;
        }
        hasLatinLetter = hasLatinLetter || (unit.toLower() >= u'a' && unit.toLower() <= u'z');
    }
    return hasLatinLetter ? ScriptFamily::Latin : ScriptFamily::None;
}

ScriptFamily DetectionModel::cyrillicFamily(const QString &word) const
{
    using enum ScriptFamily;

    const QString lower = word.toLower();
    if (containsAnyOf(lower, ukrainianOnlyLetters))
        return Ukrainian;
    if (containsAnyOf(lower, russianOnlyLetters))
        return Russian;

    const bool ukrainianKnown = profileForFamily(Ukrainian)->isKnown(lower);
    if (ukrainianKnown != profileForFamily(Russian)->isKnown(lower))
        return ukrainianKnown ? Ukrainian : Russian;
    return m_activeLayoutCode == u"uk" || m_preferredFamily == Ukrainian ? Ukrainian : Russian;
}

Classification DetectionModel::classify(ScriptFamily family, const QString &word, ClassifyHints hints) const
{
    if (const LayoutProfile *profile = profileForFamily(family))
        return classifyNativeWord(*profile, word);
    return family == ScriptFamily::Latin ? classifyLatinWord(word, hints) : Classification();
}

Classification DetectionModel::classifyNativeWord(const LayoutProfile &profile, const QString &word) const
{
    const QString norm = profile.normalize(word);
    if (profile.recognises(norm))
        return {WordVerdict::ValidAsTyped};

    const QString latin = profile.toLatin(word);
    if (m_english.recognises(latin))
        return mismatch(m_english, latin);
    if (Classification other = classifyInOtherScripts(profile, word, latin); !other.isUndecided())
        return other;
    if (ngramFavours(latin, ScriptFamily::Latin, norm, profile.family))
        return mismatch(m_english, latin);
    return {};
}

Classification DetectionModel::classifyInOtherScripts(const LayoutProfile &source, const QString &word,
                                                      const QString &latin) const
{
    const QString lower = word.toLower();
    for (const ScriptFamily family : m_installedFamilies) {
        if (family == source.family)
            continue;
        const LayoutProfile &target = *profileForFamily(family);
        const bool isGreek = family == ScriptFamily::Greek;

        QString converted = m_runtimeMaps.convert(lower, source.layoutCode, target.layoutCode);
        if (converted.isEmpty())
            converted = target.fromLatin(isGreek ? withoutGreekDeadKeys(latin) : latin);
        const QString norm = target.normalize(converted);
        if (target.recognises(norm))
            return mismatch(target, isGreek && m_restoreAccents ? m_greekAccents.value(norm, converted) : norm);
    }
    return {};
}

Classification DetectionModel::classifyLatinWord(const QString &word, ClassifyHints hints) const
{
    const QString lower = word.toLower();
    if (!hints.skipEnglish && m_english.recognises(lower))
        return {WordVerdict::ValidAsTyped};

    if (m_latinLayoutCheck) {
        if (Classification result = classifyLatinLayouts(word, lower); !result.isUndecided())
            return result;
    }
    if (Classification result = classifyAsOtherScript(word, lower, hints.deadKeyHint); !result.isUndecided())
        return result;

    // Another script may have been typed on a German or French layout: go back to the US keys and try again.
    for (const LatinLayoutProfile &typedOn : m_latinProfiles) {
        if (hints.allLatinLayouts ? !typedOn.installed : typedOn.layoutCode != m_activeLayoutCode)
            continue;
        const QString keys = withoutGreekDeadKeys(m_runtimeMaps.convert(lower, typedOn.layoutCode, usLayout));
        if (keys.isEmpty() || keys == lower)
            continue;
        if (Classification result = classifyAsOtherScript(keys, keys, hints.deadKeyHint); !result.isUndecided())
            return result;
    }
    return {};
}

Classification DetectionModel::classifyLatinLayouts(const QString &word, const QString &lower) const
{
    if (const LatinLayoutProfile *active = latinProfileFor(m_activeLayoutCode))
        return active->recognises(lower) ? Classification{WordVerdict::ValidAsTyped}
                                         : readAsEnglish(*active, word, lower);
    if (m_activeLayoutCode != usLayout)
        return {};

    Readings readings;
    for (const LatinLayoutProfile &profile : m_latinProfiles) {
        if (profile.installed)
            readings.add(readThrough(profile, word, lower));
    }
    return readings.result();
}

Classification DetectionModel::classifyAsOtherScript(const QString &word, const QString &lower, bool deadKeyHint) const
{
    QVarLengthArray<const LayoutProfile *, 5> profiles;
    for (const LayoutProfile &profile : m_profiles) {
        if (std::ranges::count(m_installedFamilies, profile.family) > 0)
            profiles.insert(profile.family == m_preferredFamily ? profiles.cbegin() : profiles.cend(), &profile);
    }

    // A known word of any language beats a merely plausible one of the preferred language.
    QVarLengthArray<ScriptReading, 5> readings;
    for (const LayoutProfile *profile : profiles) {
        const ScriptReading &reading = readings.emplace_back(readLatinAs(*profile, word, lower));
        const bool isAccentedEta = deadKeyHint && profile->family == ScriptFamily::Greek && reading.word == eta;
        if (isAccentedEta ? profile->isKnown(reading.word) : profile->recognises(reading.word))
            return accept(reading);
    }
    for (const ScriptReading &reading : readings) {
        if (reading.mayBeGuessed && ngramFavours(reading.word, reading.profile->family, lower, ScriptFamily::Latin))
            return accept(reading);
    }
    return {};
}

DetectionModel::ScriptReading DetectionModel::readLatinAs(const LayoutProfile &profile, const QString &word,
                                                          const QString &lower)
{
    if (profile.family != ScriptFamily::Greek)
        return {&profile, profile.fromLatin(lower)};

    const QString keys = withoutCapitalWDeadKeys(word);
    return {
        .profile = &profile,
        .word = profile.normalize(profile.fromLatin(keys)),
        .mayBeGuessed = !word.endsWith(u'w') && !word.endsWith(u'W'),
        .greekDeadKey = keys.size() != word.size(),
    };
}

Classification DetectionModel::accept(const ScriptReading &reading) const
{
    Classification result = mismatch(*reading.profile, reading.word);
    result.greekDeadKey = reading.greekDeadKey;
    if (reading.profile->family == ScriptFamily::Greek && m_restoreAccents)
        result.corrected = m_greekAccents.value(reading.word, reading.word == eta ? u"ή"_s : reading.word);
    return result;
}

Classification DetectionModel::readAsEnglish(const LatinLayoutProfile &typedOn, const QString &word,
                                             const QString &lower) const
{
    return latinReading(m_english, typedOn.toLatin(word), lower);
}

bool DetectionModel::readsAsLatinLayoutWord(const QString &word) const
{
    const QString lower = word.toLower();
    if (lower.isEmpty())
        return false;

    // An English word with punctuation before or after it is just that.
    if (!isLetterOrMark(lower.front()) || !isLetterOrMark(lower.back())) {
        if (std::ranges::any_of(letterRuns(lower), [this](const QString &run) { return m_english.recognises(run); }))
            return false;
    }
    return std::ranges::any_of(m_latinProfiles, [&](const LatinLayoutProfile &profile) {
        return profile.installed && readThrough(profile, word, lower).isMismatch();
    });
}

Classification DetectionModel::classifyLatinWordForConversion(const QString &word) const
{
    const QString lower = word.toLower();
    if (lower.size() < minWordLength)
        return {};

    // The layout that was in use last is the likeliest, and settles what would otherwise be a tie.
    const LatinLayoutProfile *source = latinProfileFor(m_activeLatinLayoutCode);
    if (source && source->installed && !source->isKnown(lower)) {
        if (Classification result = readAsEnglish(*source, word, lower); result.isMismatch())
            return result;
        if (Classification result = readThrough(*source, word, lower); result.isMismatch())
            return result;
    }

    Readings readings;
    for (const LatinLayoutProfile &profile : m_latinProfiles) {
        if (profile.installed) {
            readings.add(readAsEnglish(profile, word, lower));
            readings.add(readThrough(profile, word, lower));
        }
    }
    return readings.result();
}
