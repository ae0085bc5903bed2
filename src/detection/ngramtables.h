#pragma once

#include <QString>

#include <vector>

class WordSet;

/// Which pairs and triples of letters are common in the words of one list, word starts and ends included.
///
/// The tables have a bit for every combination of the list's letters: small and fast, as long as that is an alphabet.
class NgramTables
{
public:
    explicit NgramTables(const WordSet &words);

    /// The share, from 0 to 100, of the word's n-grams that are common in the list. Trigrams weigh double. A word of
    /// five units or fewer scores 0, since too many of those look plausible by chance.
    ///
    /// A score below the lowest of interest is given as 0, which is known after a few letters of gibberish.
    int score(const QString &word, int lowestOfInterest = 0) const;

private:
    class Window;

    void addLetter(QChar unit);
    size_t letterOf(QChar unit) const { return unit.unicode() < m_letters.size() ? m_letters[unit.unicode()] : 0; }

    std::vector<quint16> m_letters; ///< Numbers the units of the list from 1; 0 stands for every other unit.
    size_t m_letterCount = 1;
    std::vector<bool> m_bigrams;
    std::vector<bool> m_trigrams;
};
