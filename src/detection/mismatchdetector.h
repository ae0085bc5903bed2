#pragma once

#include "detection/detectionmodel.h"
#include "detection/textconverter.h"
#include "support/clock.h"

#include <QObject>

/// Follows the typed text key by key, and reports words that were typed on the wrong layout.
///
/// It holds no more of the text than the word being typed. Signals are emitted from inside processKey().
class MismatchDetector : public QObject
{
    Q_OBJECT

public:
    using LearnedWordsStatus = LearnedDictionary::Status;

    enum class Sensitivity { Aggressive, Balanced, Conservative };

    struct Thresholds
    {
        int strongLen; ///< A wrong-layout word of this length warns by itself.
        int minRun;    ///< Shorter ones warn when this many come in a row.

        bool operator==(const Thresholds &) const = default;
    };

    explicit MismatchDetector(QObject *parent = nullptr);
    explicit MismatchDetector(const QString &learnedWordsPath, QObject *parent = nullptr);

    DetectionModel &model() { return m_model; }
    const DetectionModel &model() const { return m_model; }
    TextConverter &converter() { return m_converter; }
    const TextConverter &converter() const { return m_converter; }

    static Thresholds presetThresholds(Sensitivity sensitivity);
    /// Balanced for an unknown name.
    static Sensitivity sensitivityFromName(const QString &name);
    static Thresholds thresholdsForSensitivity(const QString &name);
    /// The name of the preset with these thresholds, or "custom".
    static QString sensitivityName(int strongLen, int minRun);

    /// Clamps them to 2..6 and 1..4.
    void setThresholds(int strongLen, int minRun);
    void applySensitivity(Sensitivity sensitivity);
    /// How long a warning keeps the next one for the same two languages back.
    void setCooldownMs(qint64 milliseconds);
    void setLatinLayoutCheckEnabled(bool enabled);
    void setClock(Clock clock);

Q_SIGNALS:
    /// A printable key, Backspace or Delete was seen.
    void inputObserved(bool reachedBoundary);
    /// \a sample is the word as typed, \a corrected the word that was meant, in the same case.
    void mismatchDetected(const QString &intendedLang, const QString &currentLang, const QString &suggestedLayout,
                          const QString &sample, const QString &corrected);
    /// English is being typed into an input method that is in its native mode.
    void imeInputMismatch(const QString &imeLang, const QString &sample);

public Q_SLOTS:
    void processKey(const QString &keyText);
    void setActiveLayout(const QString &layoutCode, quintptr layoutHandle = 0);
    void setInstalledLayouts(const QStringList &layoutCodes);
    void setImeState(bool open, bool native);

    /// These three forget the word being typed, the words before it and the warnings given.
    void reset();
    void resetForFocusChange();
    void selectionHandled();

    /// The caret has left the word being typed, or the text around it changed: the next letter begins another word,
    /// and no word before it counts towards a run. The warnings given are remembered.
    void startNewWord();

    /// While excluded, every key is ignored.
    void setExcluded(bool excluded);
    bool isExcluded() const { return m_excluded; }

private:
    /// The US keys of Greek accents, typed while Greek is installed but not active.
    struct DeadKeys
    {
        int pendingCount = 0;
        bool semicolonOnly = false; ///< Of the pending ones.
        bool inWord = false;
        bool singleSemicolonStart = false;
    };

    /// The US key of Hebrew tav. Whether it is a letter or punctuation shows only later.
    struct Comma
    {
        bool pending = false;
        bool inWord = false;
    };

    struct Typing
    {
        QString word;
        DeadKeys deadKeys;
        Comma comma;
        bool overflowed = false; ///< Too long for a word: ignored up to the next boundary.
    };

    /// Wrong-layout words in a row that point to the same language.
    struct Run
    {
        QString language;
        int count = 0;
    };

    /// How a finished word was typed.
    struct WordTraits
    {
        bool hadDeadKey = false;
        bool deadKeyHint = false;
        bool hasComma = false;
    };

    enum class KeyRole { Letter, DeadKey, Comma, Boundary };

    void takeBack();
    void processChar(QChar unit);
    KeyRole roleOf(QChar unit) const;
    void noteDeadKey(QChar unit);
    void append(QChar unit);
    void reachBoundary(QChar unit);

    void finishWord(bool boundaryIsSpace);
    void evaluateToken(const QString &token, WordTraits traits);
    bool readsAsOneWord(const QString &token, WordTraits traits) const;
    void evaluateWord(const QString &word, WordTraits traits);
    void noteEnglishInIme(const QString &word);
    bool deservesWarning(const Classification &result, WordTraits traits) const;
    void warn(const QString &word, ScriptFamily family, const Classification &result);
    bool claimWarning(const QString &currentLang, const QString &intendedLang);

    Clock m_clock;
    DetectionModel m_model;
    TextConverter m_converter{&m_model};

    Thresholds m_thresholds = presetThresholds(Sensitivity::Balanced);
    qint64 m_cooldownMs = 5000;
    bool m_excluded = false;
    bool m_imeOpen = false;
    bool m_imeNative = false;

    Typing m_typing;
    Run m_run;
    int m_imeWordCount = 0;
    QHash<QString, qint64> m_lastFired; ///< By "typed>intended".
};
