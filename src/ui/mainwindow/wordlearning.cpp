#include "ui/mainwindow/wordlearning.h"

#include "detection/detectionmodel.h"
#include "layouts/languages.h"
#include "ui/mainwindow/cardpresenter.h"
#include "ui/mainwindow/soundplayer.h"

#include <QFileInfo>

using CardKind = ToastCoordinator::CardKind;
using LearnResult = LearnedDictionary::LearnResult;

namespace {

/// So that a right-to-left word does not take the sentence around it along.
QString isolated(const QString &word)
{
    constexpr QChar firstStrongIsolate(0x2068);
    constexpr QChar popDirectionalIsolate(0x2069);
    return firstStrongIsolate + word + popDirectionalIsolate;
}

} // namespace

WordLearning::WordLearning(const MainWindowParts &parts)
    : m_parts(parts)
{
}

void WordLearning::noteWarnedWord(const QString &word)
{
    m_warnedWordLanguage = m_model ? m_model->languageToLearnIn(word) : QString();
}

void WordLearning::learnLastMismatch()
{
    ToastCoordinator &toasts = m_parts.cards.toasts();
    if (!toasts.mismatchWarningActive()) {
        m_parts.cards.showWarningToast(tr("No active warning"), tr("There is no recent warning to mark as a mistake."));
        return;
    }
    const QString word = toasts.mismatchWarning().sample();
    toasts.endMismatchWarning(false);
    learnWord(m_warnedWordLanguage, word);
}

void WordLearning::learnSelectedWord(const QString &word)
{
    QString secondLanguage;
    const LearnResult result = m_model ? m_model->learnSelectedWord(word, &secondLanguage) : LearnResult::NotSaved;
    reportLearnResult(result, word, secondLanguage);
}

void WordLearning::offerToLearn(const QString &message, const QString &word, const QString &languageCode)
{
    m_parts.cards.showToast(tr("Not in the dictionary"), message, Notification::Type::Warning,
                            m_parts.cards.durationMs(), CardKind::LearnOffer, tr("Learn \"%1\"").arg(isolated(word)));
    m_parts.cards.toasts().setLastMismatch(word, languageCode);
}

void WordLearning::acceptLearnOffer()
{
    ToastCoordinator &toasts = m_parts.cards.toasts();
    const QString word = toasts.offeredWord();
    const QString language = toasts.offeredLanguage();
    toasts.setKind(CardKind::NoCard);
    if (m_model && !word.isEmpty() && !language.isEmpty())
        learnWord(language, word);
}

void WordLearning::reportLearnedWordsLoad(LearnedDictionary::Status status, const QString &backupPath) const
{
    if (status == LearnedDictionary::Status::SavingDisabled) {
        m_parts.cards.showErrorToast(
            tr("Saved words locked"),
            tr("Tolvane could not read its dictionary of saved words and could not move it aside, so it will not save "
               "new words this session. Check the permissions on learned_words.json."));
    } else if (status == LearnedDictionary::Status::BackedUp) {
        const QString backup = QFileInfo(backupPath).fileName();
        m_parts.cards.showWarningToast(
            tr("Saved words unavailable"),
            backup.isEmpty() ? tr("Tolvane could not read its dictionary of saved words, so it started without them.")
                             : tr("Tolvane could not read its dictionary of saved words, so it started without them. "
                                  "The unreadable file was kept as %1.")
                                   .arg(backup));
    }
}

void WordLearning::learnWord(const QString &languageCode, const QString &word)
{
    QString secondLanguage;
    const LearnResult result =
        m_model ? m_model->learnWordIn(languageCode, word, &secondLanguage) : LearnResult::NotSaved;
    reportLearnResult(result, word, secondLanguage);
}

void WordLearning::reportLearnResult(LearnResult result, const QString &word, const QString &secondLanguage) const
{
    CardPresenter &cards = m_parts.cards;
    switch (result) {
    case LearnResult::Learned:
        m_parts.sounds.playSuccessSound();
        if (secondLanguage.isEmpty()) {
            cards.showInfoToast(tr("Learned"),
                                tr("\"%1\" is saved. Tolvane will stop warning about it.").arg(isolated(word)));
        } else {
            cards.showWarningToast(
                tr("Learned, in two languages"),
                tr("\"%1\" is now saved for this language and was already saved for %2. Tolvane cannot tell which one "
                   "you mean, so it will leave that word alone from now on. Remove one of them in Settings if that is "
                   "not what you want.")
                    .arg(isolated(word), Languages::displayName(secondLanguage)));
        }
        break;
    case LearnResult::AlreadyKnown:
        cards.showWarningToast(tr("Not added"), tr("That word is already saved."));
        break;
    case LearnResult::Rejected:
        cards.showWarningToast(tr("Not added"), tr("Only a single word in a supported language can be saved."));
        break;
    case LearnResult::NotSaved:
        cards.showErrorToast(
            tr("Not saved"),
            tr("Tolvane could not write to its dictionary file, so \"%1\" will be flagged again.").arg(isolated(word)));
        break;
    }
}
