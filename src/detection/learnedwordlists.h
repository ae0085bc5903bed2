#pragma once

#include <QHash>
#include <QStringList>

/// The learned words by language code, in the form in which they are edited. A missing language has no words.
using LearnedWordLists = QHash<QString, QStringList>;

/// Whether both hold the same words, whatever their order, repeats and case.
bool learnedWordsEqual(const LearnedWordLists &a, const LearnedWordLists &b);

/// Applies to \a current what was added and removed between \a baseline and \a edited, so that words learned while
/// the lists were being edited survive.
LearnedWordLists mergeLearnedWordEdits(const LearnedWordLists &baseline, const LearnedWordLists &edited,
                                       const LearnedWordLists &current);
