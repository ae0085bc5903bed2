#include "detection/learnedwordlists.h"

#include <QSet>

namespace {

QSet<QString> caseFolded(const QStringList &words)
{
    QSet<QString> folded;
    folded.reserve(words.size());
    for (const QString &word : words)
        folded.insert(word.toCaseFolded());
    return folded;
}

QStringList wordsNotIn(QStringList list, const QStringList &other)
{
    const QSet<QString> unwanted = caseFolded(other);
    list.removeIf([&unwanted](const QString &word) { return unwanted.contains(word.toCaseFolded()); });
    return list;
}

QStringList languageKeysOf(const LearnedWordLists &a, const LearnedWordLists &b, const LearnedWordLists &c = {})
{
    QStringList keys = a.keys() + b.keys() + c.keys();
    keys.removeDuplicates();
    return keys;
}

} // namespace

bool learnedWordsEqual(const LearnedWordLists &a, const LearnedWordLists &b)
{
    // Lists that nobody has touched still share their data, and compare at no cost.
    return std::ranges::all_of(languageKeysOf(a, b), [&](const QString &key) {
        return a[key] == b[key] || caseFolded(a[key]) == caseFolded(b[key]);
    });
}

LearnedWordLists mergeLearnedWordEdits(const LearnedWordLists &baseline, const LearnedWordLists &edited,
                                       const LearnedWordLists &current)
{
    LearnedWordLists merged;
    for (const QString &key : languageKeysOf(baseline, edited, current)) {
        QStringList words = wordsNotIn(current[key], wordsNotIn(baseline[key], edited[key]));
        QSet<QString> present = caseFolded(words);
        for (const QString &added : wordsNotIn(edited[key], baseline[key])) {
            if (const QString folded = added.toCaseFolded(); !present.contains(folded)) {
                present.insert(folded);
                words.append(added);
            }
        }
        merged.insert(key, words);
    }
    return merged;
}
