#pragma once

#include "detection/learnedwordlists.h"

#include <QCoreApplication>

class EditableList;
class MismatchDetector;
class QComboBox;
class QLayout;
class QLineEdit;
class QVBoxLayout;
class SettingsContext;

/// The lower half of the Detection page. It edits a copy of the learned words, and never the dictionary itself.
class LearnedWordsEditor : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(DetectionPage)

public:
    /// Puts its widgets into \a group.
    LearnedWordsEditor(SettingsContext &context, QVBoxLayout *group, QObject *parent);

    /// The words that the detector has now, sorted. None if it is null.
    static LearnedWordLists listsOf(const MismatchDetector *detector);

    const LearnedWordLists &learnedWords() const { return m_learnedWords; }
    /// As they were when the editor was built, or last saved.
    const LearnedWordLists &savedLearnedWords() const { return m_savedLearnedWords; }
    /// Whether those two differ. Costs nothing.
    bool hasEdits() const { return m_hasEdits; }
    void markSaved();

private:
    QLayout *makeLanguageRow();
    QLayout *makeEntryRow();

    QString languageCode() const;
    void showWords();
    void setWords(const QString &code, QStringList words);

    QString objectionTo(const QString &text) const;
    bool hasWord(const QString &code, const QString &text) const;
    void addWord();
    void removeSelectedWords();
    void restoreWords(const QString &code, const QStringList &words);

    SettingsContext &m_context;
    LearnedWordLists m_learnedWords;
    LearnedWordLists m_savedLearnedWords;
    bool m_hasEdits = false;

    QComboBox *m_language = nullptr;
    EditableList *m_list; ///< Its rows are the chosen language's words, in their order.
    QLineEdit *m_newWord = nullptr;
};
