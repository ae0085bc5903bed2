// The model's data and state. Its judgement is in classification.cpp.

#include "detection/detectionmodel.h"

#include "detection/keytables.h"
#include "detection/ngramtables.h"
#include "detection/wordforms.h"
#include "layouts/languages.h"

#include <QDebug>
#include <QResource>

using namespace Qt::StringLiterals;

namespace {

constexpr int lowestFavouredScore = 78;
constexpr int smallestFavouredLead = 18;

/// Empty if the resource is missing.
QString wordListText(QLatin1StringView name)
{
    const QResource resource(u":/resources/wordlists/%1.txt"_s.arg(name));
    QString text = QString::fromUtf8(resource.uncompressedData());
    text.remove(u'\r');
    return text;
}

WordSet loadWordList(QLatin1StringView name, const char *warningIfEmpty = nullptr)
{
    WordSet words(wordListText(name));
    if (words.isEmpty() && warningIfEmpty)
        qWarning() << warningIfEmpty;
    return words;
}

QString lowerCased(const QString &word)
{
    return word.toLower();
}

template<typename Profile, size_t Count, typename Member, typename Value>
const Profile *findProfile(const std::array<Profile, Count> &profiles, Member member, const Value &value)
{
    const auto found = std::ranges::find(profiles, value, member);
    return found == profiles.end() ? nullptr : &*found;
}

DetectionModel::LearnResult rejected(QString *alsoKnownIn)
{
    if (alsoKnownIn)
        alsoKnownIn->clear();
    return DetectionModel::LearnResult::Rejected;
}

} // namespace

DetectionModel::DetectionModel(const QString &learnedWordsPath)
    : m_learnedDictionary(learnedWordsPath)
{
    loadWordLists();
    m_learnedDictionary.load();
    buildProfiles();
    for (const LayoutProfile &profile : m_profiles)
        m_installedFamilies.append(profile.family);
}

void DetectionModel::loadWordLists()
{
    m_greekWords = loadWordList("el"_L1);
    m_greekAccents = AccentTable(wordListText("el_accents"_L1), m_greekWords);
    m_englishWords = loadWordList("en"_L1);
    m_russianWords = loadWordList("ru"_L1, "Russian word list unavailable; Russian<->English detection disabled.");
    m_ukrainianWords = loadWordList("uk"_L1, "Ukrainian word list unavailable; Ukrainian detection disabled.");
    m_hebrewWords = loadWordList("he"_L1, "Hebrew word list unavailable; Hebrew<->English detection disabled.");
    m_arabicWords = loadWordList("ar"_L1, "Arabic word list unavailable; Arabic detection disabled.");
    m_germanWords = loadWordList("de"_L1, "German word list unavailable; German<->English detection disabled.");
    m_frenchWords = loadWordList("fr"_L1, "French word list unavailable; French<->English detection disabled.");

    // Built now, so that no key press has to wait for it.
    ngramTables(ScriptFamily::Latin);
}

void DetectionModel::buildProfiles()
{
    using enum ScriptFamily;
    using enum ConvertingProfile::LetterCase;
    const RuntimeLayoutMaps *maps = &m_runtimeMaps;

    m_english = vocabulary(u"en"_s, m_englishWords);
    m_profiles = {{
        {{vocabulary(u"el"_s, m_greekWords), maps, greekToLatin, greekFromLatin, Folded}, Greek, normalizeGreek},
        {{vocabulary(u"ru"_s, m_russianWords), maps, russianToLatin, russianFromLatin, Folded}, Russian, lowerCased},
        {{vocabulary(u"uk"_s, m_ukrainianWords), maps, nullptr, nullptr, Folded}, Ukrainian, lowerCased},
        {{vocabulary(u"he"_s, m_hebrewWords), maps, hebrewToLatin, hebrewFromLatin, Kept}, Hebrew, normalizeHebrew},
        {{vocabulary(u"ar"_s, m_arabicWords), maps, nullptr, nullptr, Kept}, Arabic, normalizeArabic},
    }};
    m_latinProfiles = {{
        {{vocabulary(u"de"_s, m_germanWords), maps, swapGermanKeys, swapGermanKeys, Folded}},
        {{vocabulary(u"fr"_s, m_frenchWords), maps, swapFrenchKeys, swapFrenchKeys, Folded}},
    }};
}

Vocabulary DetectionModel::vocabulary(const QString &languageCode, const WordSet &words) const
{
    return {languageCode, Languages::layoutCode(languageCode), &words, &m_learnedDictionary.words(languageCode)};
}

const Vocabulary *DetectionModel::vocabularyFor(const QString &languageCode) const
{
    return languageCode == m_english.languageCode ? &m_english : profileForCode(languageCode);
}

qsizetype DetectionModel::wordCount(const QString &languageCode) const
{
    const Vocabulary *language = vocabularyFor(languageCode);
    if (!language)
        language = findProfile(m_latinProfiles, &Vocabulary::languageCode, languageCode);
    return language ? language->words->size() : 0;
}

bool DetectionModel::isKnownWord(const QString &languageCode, const QString &word) const
{
    const LayoutProfile *profile = profileForCode(languageCode);
    return containsWord(languageCode, profile ? profile->normalize(word) : word.toLower());
}

bool DetectionModel::containsWord(const QString &languageCode, const QString &word) const
{
    const Vocabulary *language = vocabularyFor(languageCode);
    return language && language->isKnown(word);
}

bool DetectionModel::inWordList(const QString &languageCode, const QString &word) const
{
    const Vocabulary *language = vocabularyFor(languageCode);
    return language && language->isListed(word);
}

const NgramTables &DetectionModel::ngramTables(ScriptFamily family) const
{
    // Every model has the same lists, so the tables of the first serve them all. In the order of ScriptFamily.
    static const std::array tables = {
        NgramTables(m_greekWords),     NgramTables(m_englishWords), NgramTables(m_russianWords),
        NgramTables(m_ukrainianWords), NgramTables(m_hebrewWords),  NgramTables(m_arabicWords),
    };
    const auto index = size_t(family);
    return tables[index < tables.size() ? index : size_t(ScriptFamily::Latin)];
}

int DetectionModel::ngramScore(const QString &word, ScriptFamily family) const
{
    return ngramTables(family).score(word);
}

bool DetectionModel::ngramFavours(const QString &a, ScriptFamily familyA, const QString &b, ScriptFamily familyB) const
{
    const int score = ngramTables(familyA).score(a, lowestFavouredScore);
    return score >= lowestFavouredScore && score - ngramScore(b, familyB) >= smallestFavouredLead;
}

DetectionModel::LearnResult DetectionModel::learnWord(const QString &word, QString *alsoKnownIn)
{
    return learnWordIn(languageToLearnIn(word.trimmed()), word, alsoKnownIn);
}

DetectionModel::LearnResult DetectionModel::learnSelectedWord(const QString &text, QString *alsoKnownIn)
{
    return isLearnableWord(text) ? learnWord(text, alsoKnownIn) : rejected(alsoKnownIn);
}

DetectionModel::LearnResult DetectionModel::learnWordIn(const QString &languageCode, const QString &word,
                                                        QString *alsoKnownIn)
{
    return m_learnedDictionary.learn(languageCode, word, alsoKnownIn);
}

QString DetectionModel::languageToLearnIn(const QString &word) const
{
    const ScriptFamily family = scriptFamily(word);
    if (family == ScriptFamily::Latin) {
        const LatinLayoutProfile *active = latinProfileFor(m_activeLayoutCode);
        return active ? active->languageCode : m_english.languageCode;
    }
    const LayoutProfile *profile = profileForFamily(family);
    return profile ? profile->languageCode : QString();
}

bool DetectionModel::isLearnableWord(const QString &text) const
{
    return isWordLike(text) && (!text.contains(u',') || isHebrewCommaWord(text.trimmed()));
}

bool DetectionModel::isHebrewCommaWord(const QString &word) const
{
    const LayoutProfile *hebrew = profileForFamily(ScriptFamily::Hebrew);
    return hebrew->isKnown(hebrew->fromLatin(word));
}

bool DetectionModel::setActiveLayout(const QString &layoutCode, LayoutHandle handle)
{
    m_runtimeMaps.noteActiveLayout(handle, layoutCode);
    if (layoutCode == m_activeLayoutCode && (handle == 0 || handle == m_activeLayoutHandle))
        return false;

    m_activeLayoutCode = layoutCode;
    m_activeLayoutHandle = handle;
    if (const ScriptFamily family = familyOfLayout(layoutCode); family != ScriptFamily::None)
        m_preferredFamily = family;
    if (latinProfileFor(layoutCode))
        m_activeLatinLayoutCode = layoutCode;
    return true;
}

void DetectionModel::setInstalledLayouts(const QStringList &layoutCodes)
{
    m_installedFamilies.clear();
    for (const QString &code : layoutCodes) {
        const ScriptFamily family = familyOfLayout(code);
        if (family != ScriptFamily::None && !m_installedFamilies.contains(family))
            m_installedFamilies.append(family);
    }
    for (LatinLayoutProfile &profile : m_latinProfiles)
        profile.installed = layoutCodes.contains(profile.layoutCode);
    if (!m_installedFamilies.contains(m_preferredFamily))
        m_preferredFamily = m_installedFamilies.value(0, ScriptFamily::Greek);
}

ScriptFamily DetectionModel::familyOfLayout(const QString &layoutCode) const
{
    for (const LayoutProfile &profile : m_profiles) {
        if (layoutCode == profile.layoutCode || layoutCode == profile.languageCode)
            return profile.family;
    }
    return ScriptFamily::None;
}

const LayoutProfile *DetectionModel::profileForFamily(ScriptFamily family) const
{
    return findProfile(m_profiles, &LayoutProfile::family, family);
}

const LayoutProfile *DetectionModel::profileForCode(const QString &languageCode) const
{
    return findProfile(m_profiles, &Vocabulary::languageCode, languageCode);
}

const LatinLayoutProfile *DetectionModel::latinProfileFor(const QString &layoutCode) const
{
    return findProfile(m_latinProfiles, &Vocabulary::layoutCode, layoutCode);
}

QString DetectionModel::toLatin(ScriptFamily family, const QString &word) const
{
    const LayoutProfile *profile = profileForFamily(family);
    return profile ? profile->toLatin(word) : QString();
}

QString DetectionModel::fromLatin(const QString &languageCode, const QString &keys) const
{
    const LayoutProfile *profile = profileForCode(languageCode);
    return profile ? profile->fromLatin(keys) : QString();
}

QString DetectionModel::convertToLanguage(ScriptFamily family, const QString &text, const QString &languageCode,
                                          QString *raw) const
{
    const LayoutProfile *source = profileForFamily(family);
    const LayoutProfile *target = profileForCode(languageCode);
    if (!source || !target || source == target)
        return {};

    QString converted = m_runtimeMaps.convert(text.toLower(), source->layoutCode, target->layoutCode);
    if (converted.isEmpty())
        converted = target->fromLatin(withoutGreekDeadKeys(source->toLatin(text)));
    if (raw)
        *raw = converted;
    const QString norm = target->normalize(converted);
    return target->recognises(norm) ? norm : QString();
}

bool DetectionModel::usSymbolIsLatinLetter(QChar unit) const
{
    return !unit.isLetter() && std::ranges::any_of(m_latinProfiles, [&](const LatinLayoutProfile &profile) {
        return profile.installed && m_runtimeMaps.convert(unit, usLayout, profile.layoutCode).isLower();
    });
}

bool DetectionModel::activeLayoutSymbolIsUsLetter(QChar unit) const
{
    return !unit.isLetter() && latinProfileFor(m_activeLayoutCode)
           && m_runtimeMaps.convert(unit, m_activeLayoutCode, usLayout).isLower();
}

bool DetectionModel::latinSymbolIsUsLetter(QChar unit) const
{
    return !unit.isLetter() && std::ranges::any_of(m_latinProfiles, [&](const LatinLayoutProfile &profile) {
        return profile.installed && m_runtimeMaps.convert(unit, profile.layoutCode, usLayout).isLetter();
    });
}
