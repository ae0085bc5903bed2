#include "detection/mismatchdetector.h"

#include "detection/keytables.h"
#include "detection/wordforms.h"
#include "layouts/keytext.h"
#include "layouts/languages.h"
#include "support/sessionlog.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace {

struct Preset
{
    MismatchDetector::Sensitivity sensitivity;
    QLatin1StringView name;
    MismatchDetector::Thresholds thresholds;
};

constexpr Preset balanced = {MismatchDetector::Sensitivity::Balanced, "balanced"_L1, {3, 2}};
constexpr Preset presets[] = {
    {MismatchDetector::Sensitivity::Aggressive, "aggressive"_L1, {2, 1}},
    balanced,
    {MismatchDetector::Sensitivity::Conservative, "conservative"_L1, {6, 3}},
};

constexpr MismatchDetector::Thresholds lowestThresholds = {2, 1};
constexpr MismatchDetector::Thresholds highestThresholds = {6, 4};

constexpr int maxPendingDeadKeys = 64;
/// An English word of this length is no accident of typing syllables into an input method.
constexpr qsizetype strongImeWordLength = 7;

} // namespace

MismatchDetector::MismatchDetector(QObject *parent)
    : MismatchDetector(QString(), parent)
{
}

MismatchDetector::MismatchDetector(const QString &learnedWordsPath, QObject *parent)
    : QObject(parent)
    , m_model(learnedWordsPath)
{
    if (!m_model.wordListsLoaded()) {
        qDebug("MismatchDetector: word lists unavailable, mismatch warnings disabled");
        return;
    }
    qDebug() << "MismatchDetector: word lists loaded" << m_model.wordCount(u"el"_s) << "el /"
             << m_model.wordCount(u"en"_s) << "en /" << m_model.wordCount(u"ru"_s) << "ru /"
             << m_model.wordCount(u"uk"_s) << "uk /" << m_model.wordCount(u"he"_s) << "he /"
             << m_model.wordCount(u"ar"_s) << "ar";
}

MismatchDetector::Thresholds MismatchDetector::presetThresholds(Sensitivity sensitivity)
{
    const Preset *preset = std::ranges::find(presets, sensitivity, &Preset::sensitivity);
    return preset == std::end(presets) ? balanced.thresholds : preset->thresholds;
}

MismatchDetector::Sensitivity MismatchDetector::sensitivityFromName(const QString &name)
{
    const Preset *preset = std::ranges::find(presets, name.trimmed().toLower(), &Preset::name);
    return preset == std::end(presets) ? balanced.sensitivity : preset->sensitivity;
}

MismatchDetector::Thresholds MismatchDetector::thresholdsForSensitivity(const QString &name)
{
    return presetThresholds(sensitivityFromName(name));
}

QString MismatchDetector::sensitivityName(int strongLen, int minRun)
{
    const Preset *preset = std::ranges::find(presets, Thresholds{strongLen, minRun}, &Preset::thresholds);
    return preset == std::end(presets) ? "custom"_L1 : preset->name;
}

void MismatchDetector::setThresholds(int strongLen, int minRun)
{
    m_thresholds = {std::clamp(strongLen, lowestThresholds.strongLen, highestThresholds.strongLen),
                    std::clamp(minRun, lowestThresholds.minRun, highestThresholds.minRun)};
    m_run = {};
}

void MismatchDetector::applySensitivity(Sensitivity sensitivity)
{
    const auto [strongLen, minRun] = presetThresholds(sensitivity);
    setThresholds(strongLen, minRun);
}

void MismatchDetector::setCooldownMs(qint64 milliseconds)
{
    m_cooldownMs = std::max<qint64>(milliseconds, 1);
}

void MismatchDetector::setLatinLayoutCheckEnabled(bool enabled)
{
    m_model.setLatinLayoutCheck(enabled);
    m_run = {};
}

void MismatchDetector::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void MismatchDetector::setActiveLayout(const QString &layoutCode, quintptr layoutHandle)
{
    if (m_model.setActiveLayout(layoutCode, layoutHandle))
        startNewWord();
}

void MismatchDetector::setInstalledLayouts(const QStringList &layoutCodes)
{
    m_model.setInstalledLayouts(layoutCodes);
    if (!m_model.installedFamilies().contains(ScriptFamily::Greek))
        m_typing.deadKeys = {};
    if (!m_model.installedFamilies().contains(ScriptFamily::Hebrew))
        m_typing.comma = {};
}

void MismatchDetector::setImeState(bool open, bool native)
{
    if (open == m_imeOpen && native == m_imeNative)
        return;
    m_imeOpen = open;
    m_imeNative = native;
    m_imeWordCount = 0;
}

void MismatchDetector::reset()
{
    startNewWord();
    m_imeWordCount = 0;
    m_lastFired.clear();
}

void MismatchDetector::resetForFocusChange()
{
    reset();
}

void MismatchDetector::selectionHandled()
{
    reset();
}

void MismatchDetector::startNewWord()
{
    m_typing = {};
    m_run = {};
}

void MismatchDetector::setExcluded(bool excluded)
{
    if (std::exchange(m_excluded, excluded) != excluded)
        reset();
}

void MismatchDetector::processKey(const QString &keyText)
{
    if (m_excluded)
        return;

    if (keyText == deleteKey) {
        Q_EMIT inputObserved(true);
        reset();
    } else if (keyText == backspaceKey) {
        Q_EMIT inputObserved(false);
        takeBack();
    } else {
        for (const QChar unit : keyText) {
            if (!unit.isSurrogate())
                processChar(unit);
        }
    }
}

void MismatchDetector::takeBack()
{
    if (m_typing.comma.pending)
        m_typing.comma.pending = false;
    else if (m_typing.deadKeys.pendingCount > 0)
        --m_typing.deadKeys.pendingCount;
    else
        m_typing.word.chop(1);
}

void MismatchDetector::processChar(QChar unit)
{
    if (unit.isPrint())
        Q_EMIT inputObserved(!isLetterOrMark(unit));

    switch (roleOf(unit)) {
    case KeyRole::Letter:
        append(unit);
        break;
    case KeyRole::DeadKey:
        noteDeadKey(unit);
        break;
    case KeyRole::Comma:
        m_typing.comma.pending = true;
        break;
    case KeyRole::Boundary:
        reachBoundary(unit);
        break;
    }
}

MismatchDetector::KeyRole MismatchDetector::roleOf(QChar unit) const
{
    if (unit.isLetter())
        return KeyRole::Letter;

    const QString &active = m_model.activeLayoutCode();
    const bool greekInstalled = m_model.installedFamilies().contains(ScriptFamily::Greek);
    if (isGreekDeadKey(unit) && greekInstalled && active != u"gr" && active != u"el")
        return KeyRole::DeadKey;
    if (unit == u',' && m_model.preferredFamily() == ScriptFamily::Hebrew)
        return KeyRole::Comma;

    const bool symbolIsLetter = (active == usLayout && !greekInstalled && m_model.usSymbolIsLatinLetter(unit))
                                || m_model.activeLayoutSymbolIsUsLetter(unit);
    return symbolIsLetter || (unit.isMark() && !m_typing.word.isEmpty()) ? KeyRole::Letter : KeyRole::Boundary;
}

void MismatchDetector::noteDeadKey(QChar unit)
{
    DeadKeys &deadKeys = m_typing.deadKeys;
    deadKeys.semicolonOnly = unit == tonosKey && (deadKeys.pendingCount == 0 || deadKeys.semicolonOnly);
    deadKeys.pendingCount = std::min(deadKeys.pendingCount + 1, maxPendingDeadKeys);
}

void MismatchDetector::append(QChar unit)
{
    auto &[word, deadKeys, comma, overflowed] = m_typing;
    if (overflowed)
        return;

    if (const int count = std::exchange(deadKeys.pendingCount, 0); count > 0) {
        deadKeys.inWord = true;
        deadKeys.singleSemicolonStart = count == 1 && deadKeys.semicolonOnly && word.isEmpty();
    }
    if (std::exchange(comma.pending, false)) {
        word.append(u',');
        comma.inWord = true;
    }
    if (word.size() < maxWordLength) {
        word.append(unit);
        return;
    }
    m_typing = {};
    m_typing.overflowed = true;
    m_run = {};
}

void MismatchDetector::reachBoundary(QChar unit)
{
    if (m_typing.overflowed) {
        m_typing = {};
        return;
    }
    m_typing.deadKeys.pendingCount = 0;
    if (std::exchange(m_typing.comma.pending, false) && m_model.isHebrewCommaWord(m_typing.word + u',')) {
        m_typing.word.append(u',');
        m_typing.comma.inWord = true;
    }
    finishWord(unit.isSpace());
}

void MismatchDetector::finishWord(bool boundaryIsSpace)
{
    // Also when the word was erased, or its dead key would count for the next one.
    const Typing typed = std::exchange(m_typing, {});
    if (typed.word.isEmpty() || !m_model.wordListsLoaded())
        return;

    WordTraits traits = {
        .hadDeadKey = typed.deadKeys.inWord,
        .deadKeyHint = typed.deadKeys.inWord && typed.deadKeys.singleSemicolonStart && boundaryIsSpace,
        .hasComma = typed.comma.inWord,
    };
    if (!traits.hasComma || m_model.isHebrewCommaWord(typed.word)) {
        evaluateToken(typed.word, traits);
        return;
    }
    traits.hasComma = false;
    for (const QString &part : typed.word.split(u',', Qt::SkipEmptyParts))
        evaluateToken(part, traits);
}

void MismatchDetector::evaluateToken(const QString &token, WordTraits traits)
{
    if (readsAsOneWord(token, traits)) {
        evaluateWord(token, traits);
        return;
    }
    traits.hasComma = false;
    for (const QString &run : letterRuns(token))
        evaluateWord(run, traits);
}

bool MismatchDetector::readsAsOneWord(const QString &token, WordTraits traits) const
{
    if (std::ranges::all_of(token,
                            [&](QChar unit) { return isLetterOrMark(unit) || (traits.hasComma && unit == u','); }))
        return true;
    if (m_model.activeLayoutCode() == usLayout)
        return m_model.readsAsLatinLayoutWord(token);
    return m_model.classify(m_model.scriptFamily(token), token, {.skipEnglish = traits.hadDeadKey}).isMismatch();
}

void MismatchDetector::evaluateWord(const QString &word, WordTraits traits)
{
    const ScriptFamily family = m_model.scriptFamily(word);
    if (family == ScriptFamily::None)
        return;
    const Classification result =
        m_model.classify(family, word, {.skipEnglish = traits.hadDeadKey, .deadKeyHint = traits.deadKeyHint});

    // Debug lines also go to standard error, which a desktop keeps in its journal. The length and the time of every
    // word typed, passwords among them, belong there only if the user asked for it.
    if (SessionLog::isDebugEnabled()) {
        qDebug() << "[mismatch] len=" << word.size() << " family=" << int(family) << " class=" << int(result.verdict)
                 << " intended=" << result.intendedLang << " normLen=" << result.normLen
                 << " deadKey=" << (traits.hadDeadKey || result.greekDeadKey) << " run=" << m_run.count;
    }

    const bool isValid = result.verdict == WordVerdict::ValidAsTyped;
    if (m_imeOpen && m_imeNative) {
        if (isValid && family == ScriptFamily::Latin)
            noteEnglishInIme(word);
        else
            m_imeWordCount = 0;
    }
    if (isValid)
        m_run = {};
    if (!result.isMismatch())
        return;

    if (result.intendedLang != m_run.language)
        m_run = {result.intendedLang, 0};
    ++m_run.count;
    if (deservesWarning(result, traits))
        warn(word, family, result);
}

void MismatchDetector::noteEnglishInIme(const QString &word)
{
    ++m_imeWordCount;
    const QString imeLang = u"zh"_s;
    if ((word.size() >= strongImeWordLength || m_imeWordCount >= m_thresholds.minRun)
        && claimWarning(imeLang, u"en"_s)) {
        m_imeWordCount = 0;
        Q_EMIT imeInputMismatch(imeLang, word);
    }
}

bool MismatchDetector::deservesWarning(const Classification &result, WordTraits traits) const
{
    return result.normLen >= m_thresholds.strongLen
           || ((traits.hadDeadKey || result.greekDeadKey) && result.intendedLang == u"el")
           || (traits.hasComma && result.intendedLang == u"he") || m_run.count >= m_thresholds.minRun;
}

void MismatchDetector::warn(const QString &word, ScriptFamily family, const Classification &result)
{
    QString currentLang = u"en"_s;
    if (const LayoutProfile *profile = m_model.profileForFamily(family))
        currentLang = profile->languageCode;
    else if (result.intendedLang == u"en")
        currentLang = m_model.activeLayoutCode();

    if (!claimWarning(currentLang, result.intendedLang))
        return;
    m_run.count = 0;
    Q_EMIT mismatchDetected(result.intendedLang, currentLang, Languages::layoutCode(result.intendedLang), word,
                            transferCase(word, result.corrected));
}

/// False inside the repeat window of the two languages; otherwise starts a new one.
bool MismatchDetector::claimWarning(const QString &currentLang, const QString &intendedLang)
{
    const QString key = currentLang + u'>' + intendedLang;
    const qint64 now = m_clock.now();
    if (const qint64 last = m_lastFired.value(key, -1); last >= 0 && now - last < m_cooldownMs)
        return false;
    m_lastFired.insert(key, now);
    return true;
}
