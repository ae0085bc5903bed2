#pragma once

#include "detection/learneddictionary.h"
#include "ui/mainwindow/mainwindowparts.h"

#include <QCoreApplication>

class DetectionModel;

/// Learns words at the user's wish, and says how that went.
class WordLearning
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    explicit WordLearning(const MainWindowParts &parts);

    /// Without one, no word can be saved.
    void setModel(DetectionModel *model) { m_model = model; }

    /// To be called with each warning. The word's language depends on the layout, which may be switched before the
    /// user says that the word was right.
    void noteWarnedWord(const QString &word);
    /// Learns the word of the present warning, or says that there is none.
    void learnLastMismatch();

    void learnSelectedWord(const QString &word);

    void offerToLearn(const QString &message, const QString &word, const QString &languageCode);
    void acceptLearnOffer();

    void reportLearnedWordsLoad(LearnedDictionary::Status status, const QString &backupPath) const;

private:
    void learnWord(const QString &languageCode, const QString &word);
    void reportLearnResult(LearnedDictionary::LearnResult result, const QString &word,
                           const QString &secondLanguage) const;

    const MainWindowParts m_parts;
    DetectionModel *m_model = nullptr;
    QString m_warnedWordLanguage;
};
