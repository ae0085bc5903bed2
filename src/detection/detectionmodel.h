#pragma once

#include "detection/layoutprofile.h"
#include "detection/learneddictionary.h"
#include "detection/runtimelayoutmaps.h"

class NgramTables;

enum class WordVerdict {
    ValidAsTyped,
    Mismatch,
    Undecided,
    UndecidedKeepRun, ///< More than one Latin language fits equally well.
};

/// The judgement of one word. Everything but the verdict is set only for a mismatch.
struct Classification
{
    WordVerdict verdict = WordVerdict::Undecided;
    QString intendedLang = {};
    QString corrected = {};    ///< In lower case.
    int normLen = 0;           ///< The length of the word that the verdict rests on.
    bool greekDeadKey = false; ///< A capital W was read as a Greek dead key.

    bool isMismatch() const { return verdict == WordVerdict::Mismatch; }
    bool isUndecided() const { return verdict == WordVerdict::Undecided; }
};

struct ClassifyHints
{
    /// The word was typed with a Greek dead key, so its being an English word is a coincidence.
    bool skipEnglish = false;
    /// The word began with a single ';' and ended at a space.
    bool deadKeyHint = false;
    /// The word may have been typed on any installed Latin layout, not just on the active one.
    bool allLatinLayouts = false;
};

/// What the engine knows of words and layouts, and its judgement of a single word. Needs no display.
class DetectionModel
{
public:
    using LearnResult = LearnedDictionary::LearnResult;

    /// Loads the word lists and the learned words. An empty path stands for the file in the data folder.
    explicit DetectionModel(const QString &learnedWordsPath = {});

    // Words

    /// Whether the English and the Greek list are there. Without them nothing should be judged.
    bool wordListsLoaded() const { return !m_englishWords.isEmpty() && !m_greekWords.isEmpty(); }
    qsizetype wordCount(const QString &languageCode) const;
    const AccentTable &greekAccents() const { return m_greekAccents; }

    /// Whether the word is listed or learned. These three know English and the languages of other scripts only.
    bool isKnownWord(const QString &languageCode, const QString &word) const;
    /// The same, for a word that is in its normal form already.
    bool containsWord(const QString &languageCode, const QString &word) const;
    /// The same, not counting learned words.
    bool inWordList(const QString &languageCode, const QString &word) const;

    /// How much the word looks like one of the family, from 0 to 100.
    int ngramScore(const QString &word, ScriptFamily family) const;
    /// Whether the first word looks like one of its family, and clearly more so than the second does.
    bool ngramFavours(const QString &a, ScriptFamily familyA, const QString &b, ScriptFamily familyB) const;

    // Learning

    LearnedDictionary &learnedDictionary() { return m_learnedDictionary; }
    const LearnedDictionary &learnedDictionary() const { return m_learnedDictionary; }

    /// The language that the word's script, and for a Latin word the active layout, point to.
    QString languageToLearnIn(const QString &word) const;
    /// Learns the word under that language.
    LearnResult learnWord(const QString &word, QString *alsoKnownIn = nullptr);
    /// The same, for a text that must first pass isLearnableWord().
    LearnResult learnSelectedWord(const QString &text, QString *alsoKnownIn = nullptr);
    LearnResult learnWordIn(const QString &languageCode, const QString &word, QString *alsoKnownIn = nullptr);
    bool isLearnableWord(const QString &text) const;
    /// Whether the US keys, commas included, type a known Hebrew word.
    bool isHebrewCommaWord(const QString &word) const;

    // Options

    /// Whether Greek corrections get their accents back.
    bool restoreAccents() const { return m_restoreAccents; }
    void setRestoreAccents(bool on) { m_restoreAccents = on; }
    /// Whether English, German and French are checked against each other.
    bool latinLayoutCheck() const { return m_latinLayoutCheck; }
    void setLatinLayoutCheck(bool on) { m_latinLayoutCheck = on; }

    // Layouts

    /// True if this is a change. A handle of 0 stands for any layout with the code.
    bool setActiveLayout(const QString &layoutCode, LayoutHandle handle);
    const QString &activeLayoutCode() const { return m_activeLayoutCode; }
    /// Until this is called, every layout of another script counts as installed, and no Latin one.
    void setInstalledLayouts(const QStringList &layoutCodes);
    const QList<ScriptFamily> &installedFamilies() const { return m_installedFamilies; }
    /// The family that is tried first: that of the last active layout of another script.
    ScriptFamily preferredFamily() const { return m_preferredFamily; }

    RuntimeLayoutMaps &runtimeMaps() { return m_runtimeMaps; }
    bool runtimeMapsEnabled() const { return m_runtimeMaps.isEnabled(); }
    void setRuntimeMapsEnabled(bool enabled) { m_runtimeMaps.setEnabled(enabled); }
    /// True if the maps are enabled and their source gave at least one keymap.
    bool refreshRuntimeMaps() { return m_runtimeMaps.reload(); }

    // Conversion, which gives an empty text for a word that has no reading on the other layout

    const LayoutProfile *profileForFamily(ScriptFamily family) const;
    const LayoutProfile *profileForCode(const QString &languageCode) const;
    bool hasProfile(const QString &languageCode) const { return profileForCode(languageCode) != nullptr; }

    QString toLatin(ScriptFamily family, const QString &word) const;
    QString fromLatin(const QString &languageCode, const QString &keys) const;
    /// The known word, in its normal form, that the same keys type in another non-Latin language. \a raw receives what
    /// they type there, known or not.
    QString convertToLanguage(ScriptFamily family, const QString &text, const QString &languageCode,
                              QString *raw = nullptr) const;

    /// Whether the US key of this symbol types a small letter on an installed Latin layout.
    bool usSymbolIsLatinLetter(QChar unit) const;
    /// Whether the key of this symbol on the active Latin layout types a small letter on the US layout.
    bool activeLayoutSymbolIsUsLetter(QChar unit) const;
    /// Whether the key of this symbol on an installed Latin layout types a letter on the US layout.
    bool latinSymbolIsUsLetter(QChar unit) const;

    // Judgement

    ScriptFamily scriptFamily(const QString &word) const;
    Classification classify(ScriptFamily family, const QString &word, ClassifyHints hints = {}) const;
    /// Whether US keys that include symbols type a listed word on an installed Latin layout.
    bool readsAsLatinLayoutWord(const QString &word) const;
    /// Tries every direction between the Latin layouts, since selected text may have been typed on any of them.
    Classification classifyLatinWordForConversion(const QString &word) const;

private:
    // The profiles point at the model's own members.
    Q_DISABLE_COPY_MOVE(DetectionModel)

    /// What US keys type on the layout of another script, in the form in which it is looked up.
    struct ScriptReading
    {
        const LayoutProfile *profile = nullptr;
        QString word = {};
        bool mayBeGuessed = true; ///< Looking like the language is enough, if no reading is a known word.
        bool greekDeadKey = false;
    };

    void loadWordLists();
    void buildProfiles();
    Vocabulary vocabulary(const QString &languageCode, const WordSet &words) const;
    const Vocabulary *vocabularyFor(const QString &languageCode) const;
    const NgramTables &ngramTables(ScriptFamily family) const;
    const LatinLayoutProfile *latinProfileFor(const QString &layoutCode) const;
    ScriptFamily familyOfLayout(const QString &layoutCode) const;

    ScriptFamily cyrillicFamily(const QString &word) const;
    Classification classifyNativeWord(const LayoutProfile &profile, const QString &word) const;
    Classification classifyInOtherScripts(const LayoutProfile &source, const QString &word, const QString &latin) const;
    Classification classifyLatinWord(const QString &word, ClassifyHints hints) const;
    Classification classifyLatinLayouts(const QString &word, const QString &lower) const;
    Classification classifyAsOtherScript(const QString &word, const QString &lower, bool deadKeyHint) const;
    static ScriptReading readLatinAs(const LayoutProfile &profile, const QString &word, const QString &lower);
    Classification accept(const ScriptReading &reading) const;
    Classification readAsEnglish(const LatinLayoutProfile &typedOn, const QString &word, const QString &lower) const;

    WordSet m_greekWords;
    AccentTable m_greekAccents;
    WordSet m_englishWords;
    WordSet m_russianWords;
    WordSet m_ukrainianWords;
    WordSet m_hebrewWords;
    WordSet m_arabicWords;
    WordSet m_germanWords;
    WordSet m_frenchWords;
    LearnedDictionary m_learnedDictionary;
    RuntimeLayoutMaps m_runtimeMaps;

    Vocabulary m_english;
    std::array<LayoutProfile, 5> m_profiles;
    std::array<LatinLayoutProfile, 2> m_latinProfiles;

    bool m_latinLayoutCheck = true;
    bool m_restoreAccents = true;

    QList<ScriptFamily> m_installedFamilies;
    ScriptFamily m_preferredFamily = ScriptFamily::Greek;
    QString m_activeLayoutCode;
    LayoutHandle m_activeLayoutHandle = 0;
    QString m_activeLatinLayoutCode; ///< The last German or French layout that was active.
};
