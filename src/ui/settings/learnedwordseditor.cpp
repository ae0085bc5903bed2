#include "ui/settings/learnedwordseditor.h"

#include "detection/mismatchdetector.h"
#include "detection/wordforms.h"
#include "layouts/languages.h"
#include "support/settingsstore.h"
#include "ui/settings/editablelist.h"
#include "ui/settings/settingschrome.h"
#include "ui/settings/settingspage.h"
#include "ui/settings/unsavedmarks.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace SettingsChrome;

namespace {

constexpr int lowestListHeight = 66;

/// So that a Hebrew or Arabic word does not reorder the sentence around it.
QString isolated(const QString &word)
{
    return QChar(0x2068) + word + QChar(0x2069);
}

QList<Choice> languageChoices()
{
    QList<Choice> choices;
    for (const QString &code : Languages::supportedCodes())
        choices.append({Languages::displayName(code), code});
    std::ranges::sort(choices, {}, &Choice::text);
    return choices;
}

} // namespace

LearnedWordsEditor::LearnedWordsEditor(SettingsContext &context, QVBoxLayout *group, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_learnedWords(listsOf(context.detector()))
    , m_savedLearnedWords(m_learnedWords)
    , m_list(new EditableList(context))
{
    m_list->setAccessibleName(tr("Learned dictionaries"));
    m_list->setToolTip(tr("Words that never get a warning in this language. Select words and press Delete to remove "
                          "them; Ctrl+Z puts them back."));
    m_list->setMinimumHeight(lowestListHeight);
    // Or the page would scroll before the list shrinks.
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    connect(m_list, &EditableList::removalRequested, this, &LearnedWordsEditor::removeSelectedWords);

    group->addWidget(makeHint(tr("Words added here, through the Learn shortcut, or with Not a mistake are accepted by "
                                 "detection and are not warned about again.")));
    group->addLayout(makeLanguageRow());
    group->addWidget(m_list, 1);
    group->addLayout(makeEntryRow());
    showWords();

    // Looking at another language changes what both show, but edits nothing.
    WidgetSnapshot::markTransientField(m_language);
    WidgetSnapshot::markTransientField(m_list);
}

LearnedWordLists LearnedWordsEditor::listsOf(const MismatchDetector *detector)
{
    LearnedWordLists lists;
    for (const QString &code : Languages::supportedCodes())
        lists.insert(code, detector ? detector->model().learnedDictionary().sortedWords(code) : QStringList());
    return lists;
}

void LearnedWordsEditor::markSaved()
{
    m_savedLearnedWords = m_learnedWords;
    m_hasEdits = false;
}

QLayout *LearnedWordsEditor::makeLanguageRow()
{
    const QString last = m_context.settings().lastLearnedLanguage();
    m_language = makeCombo(languageChoices(), m_learnedWords.contains(last) ? last : u"en"_s,
                           tr("Each language has its own list. A word added here is accepted only while you are typing "
                              "in that language."));
    m_language->setObjectName("learnedLanguageCombo"_L1);
    connect(m_language, &QComboBox::currentIndexChanged, this, [this] {
        showWords();
        m_context.settings().setLastLearnedLanguage(languageCode());
    });

    auto *form = new QFormLayout;
    styleForm(form);
    form->setContentsMargins({});
    addFormRow(form, tr("Dictionary:"), makeComboField(m_language));
    return form;
}

QLayout *LearnedWordsEditor::makeEntryRow()
{
    m_newWord = new QLineEdit;
    m_newWord->setObjectName("newLearnedWord"_L1);
    m_newWord->setAccessibleName(tr("New word"));
    m_newWord->setClearButtonEnabled(true);
    m_newWord->setPlaceholderText(tr("New word"));
    m_newWord->setToolTip(tr("One word, letters only. Detection looks at nothing else, so spaces, digits and "
                             "punctuation cannot be part of it."));
    QPushButton *addButton =
        makeButton(tr("Add"), tr("Adds the word to the list. Pressing Enter in the box does the same."));
    addButton->setEnabled(false);
    QPushButton *removeButton =
        m_list->makeRemoveButton(tr("Removes the selected words after asking. Ctrl+Z puts them back."));
    equalizeButtonWidths({addButton, removeButton});

    connect(m_newWord, &QLineEdit::textChanged, addButton,
            [addButton](const QString &text) { addButton->setEnabled(!text.trimmed().isEmpty()); });
    connect(m_newWord, &QLineEdit::returnPressed, this, &LearnedWordsEditor::addWord);
    connect(addButton, &QPushButton::clicked, this, &LearnedWordsEditor::addWord);

    auto *row = new QHBoxLayout;
    row->addWidget(m_newWord, 1);
    row->addWidget(addButton);
    row->addWidget(removeButton);
    return row;
}

QString LearnedWordsEditor::languageCode() const
{
    return chosenValue(m_language);
}

void LearnedWordsEditor::showWords()
{
    m_list->clear();
    m_list->addItems(m_learnedWords.value(languageCode()));
    // A Hebrew or Arabic word starts at the right, as it is read.
    for (int row = 0; row < m_list->count(); ++row) {
        if (QListWidgetItem *item = m_list->item(row); item->text().isRightToLeft())
            item->setTextAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    }
}

void LearnedWordsEditor::setWords(const QString &code, QStringList words)
{
    words.sort(Qt::CaseInsensitive);
    m_learnedWords.insert(code, words);
    m_hasEdits = !learnedWordsEqual(m_savedLearnedWords, m_learnedWords);
    if (code == languageCode())
        showWords();
}

/// Why the text can be no word of the chosen language; empty if it can.
QString LearnedWordsEditor::objectionTo(const QString &text) const
{
    if (!m_context.detector() || !m_context.detector()->model().isLearnableWord(text))
        return tr("Enter one word: letters only, with no spaces, digits or punctuation.");
    if (!textInLanguageScript(languageCode(), text)) {
        return tr("\"%1\" is not written in the %2 alphabet, so this dictionary could never match it. Choose the "
                  "dictionary of the language it is written in.")
            .arg(isolated(text), m_language->currentText());
    }
    if (LearnedDictionary::normalize(languageCode(), text).size() < minWordLength)
        return tr("That word is too short to save.");
    return {};
}

bool LearnedWordsEditor::hasWord(const QString &code, const QString &text) const
{
    return m_learnedWords.value(code).contains(LearnedDictionary::normalize(code, text), Qt::CaseInsensitive);
}

void LearnedWordsEditor::addWord()
{
    const QString text = m_newWord->text().trimmed();
    if (text.isEmpty())
        return;
    if (const QString objection = objectionTo(text); !objection.isEmpty()) {
        m_context.showStatus(objection);
        return;
    }

    const QString code = languageCode();
    const QString word = LearnedDictionary::normalize(code, text);
    m_newWord->clear();
    if (hasWord(code, text)) {
        m_context.showStatus(tr("\"%1\" is already in this dictionary.").arg(isolated(word)));
        return;
    }

    const QStringList codes = Languages::supportedCodes();
    const auto other = std::ranges::find_if(codes, [&](const QString &each) { return hasWord(each, text); });
    if (other != codes.end()) {
        m_context.showStatus(tr("Added, but \"%1\" is also in the %2 dictionary. Tolvane cannot tell which you mean, "
                                "so it will leave that word alone. Remove one of them if that is not what you want.")
                                 .arg(isolated(word), Languages::displayName(*other)));
    }
    setWords(code, m_learnedWords.value(code) << word);
    m_list->scrollToItem(m_list->item(int(m_learnedWords.value(code).indexOf(word))));

    const QString removed = tr("Removed \"%1\" from the %2 dictionary.").arg(isolated(word), m_language->currentText());
    m_context.pushUndo(removed, [this, code, word] {
        QStringList words = m_learnedWords.value(code);
        words.removeAll(word);
        setWords(code, words);
    });
}

void LearnedWordsEditor::removeSelectedWords()
{
    const QString code = languageCode();
    const QList<int> rows = m_list->selectedRows();
    QStringList kept = m_learnedWords.value(code);
    QStringList removed;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        removed.append(kept.takeAt(*row));

    const bool single = removed.size() == 1;
    const QString question = single ? tr("Remove \"%1\" from this dictionary?").arg(isolated(removed.first()))
                                    : tr("Remove the %1 selected words from this dictionary?").arg(removed.size());
    if (!m_list->confirmRemoval(tr("Remove learned words?"), question,
                                tr("They will be warned about again. Press Ctrl+Z to undo, or add them back later."))) {
        return;
    }
    setWords(code, kept);
    // Where the user was, which in a long list is hard to find again.
    m_list->setCurrentRow(std::min(rows.first(), m_list->count() - 1), QItemSelectionModel::NoUpdate);

    const QString language = m_language->currentText();
    const QString restored = single
                                 ? tr("Restored \"%1\" to the %2 dictionary.").arg(isolated(removed.first()), language)
                                 : tr("Restored %1 words to the %2 dictionary.").arg(removed.size()).arg(language);
    m_context.pushUndo(restored, [this, code, removed] { restoreWords(code, removed); });
}

void LearnedWordsEditor::restoreWords(const QString &code, const QStringList &words)
{
    // A word that the list holds meanwhile in another case keeps the list's spelling.
    QStringList all = m_learnedWords.value(code);
    QSet<QString> kept;
    for (const QString &word : std::as_const(all))
        kept.insert(word.toCaseFolded());
    for (const QString &word : words) {
        if (!kept.contains(word.toCaseFolded()))
            all.append(word);
    }
    setWords(code, all);
    m_language->setCurrentIndex(m_language->findData(code));

    // As ranges: selecting thousands of rows one by one takes seconds. What came back is shown in the list's spelling.
    QSet<QString> restored;
    for (const QString &word : words)
        restored.insert(word.toCaseFolded());
    const auto isRestored = [&](int row) {
        return row < m_list->count() && restored.contains(m_list->item(row)->text().toCaseFolded());
    };
    QItemSelection selection;
    for (int row = 0; row < m_list->count(); ++row) {
        if (!isRestored(row))
            continue;
        const int first = row;
        while (isRestored(row + 1))
            ++row;
        selection.select(m_list->model()->index(first, 0), m_list->model()->index(row, 0));
    }
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_list->setCurrentRow(selection.last().bottom(), QItemSelectionModel::NoUpdate);
    m_list->scrollToItem(m_list->currentItem());
}
