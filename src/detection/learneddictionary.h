#pragma once

#include "detection/learnedwordlists.h"

#include <QMetaType>
#include <QSet>

#include <array>

class QJsonObject;

/// The words that the user has declared correct, by language, kept in learned_words.json.
///
/// Every change is saved at once and undone if that fails, so memory and file always agree.
class LearnedDictionary
{
public:
    enum class Status {
        Ok,
        BackedUp,       ///< The file was unusable and is now at backupPath().
        SavingDisabled, ///< The file was unusable and could not be moved aside, so it is never written over.
    };
    enum class LearnResult { Learned, AlreadyKnown, Rejected, NotSaved };

    /// An empty path stands for the file in the data folder. Nothing is read before load().
    explicit LearnedDictionary(const QString &filePath);

    void load();
    bool save() const;
    Status status() const { return m_status; }
    QString backupPath() const { return m_backupPath; }

    /// \a alsoKnownIn receives the code of another language that has learned the same word, or an empty text.
    LearnResult learn(const QString &code, const QString &word, QString *alsoKnownIn = nullptr);
    /// Replaces the words of the languages named, all or none. Entries that are no word of their language are dropped.
    bool replaceWords(const LearnedWordLists &lists);

    /// The reference stays valid, and follows every change, for as long as the dictionary exists.
    const QSet<QString> &words(const QString &code) const;
    QStringList sortedWords(const QString &code) const;
    QStringList languageCodes() const;
    qsizetype totalCount() const;

    /// The form in which a word of that language is stored.
    static QString normalize(const QString &code, const QString &word);

private:
    struct Entry
    {
        QString code;
        QString jsonKey;
        QSet<QString> words;
    };
    using Entries = std::array<Entry, 8>;

    const Entry *entry(const QString &code) const;
    Entry *entry(const QString &code);
    QString otherLanguageKnowing(const QString &word, const QString &code) const;
    void readWords(const QJsonObject &json);
    void markUnusable(const char *reason);
    QByteArray serialized() const;

    Entries m_entries;
    QString m_filePath;
    QString m_backupPath;
    Status m_status = Status::Ok;
};

Q_DECLARE_METATYPE(LearnedDictionary::Status)
