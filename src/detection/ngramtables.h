#pragma once

#include <QString>

#include <vector>

class WordSet;

/// How often each pair and triple of letters occurs in the words of one list, word starts and ends included.
class NgramTables
{
public:
    /// Shorter words score 0: too many of them look plausible by chance.
    static constexpr qsizetype shortestScoredWord = 6;

    explicit NgramTables(const WordSet &words);

    /// The share, from 0 to 100, of the word's n-grams that are common in the list. Trigrams weigh double.
    int score(const QString &word) const;

private:
    /// Counts by n-gram, the units of which are packed into a number.
    class Counts
    {
    public:
        void add(quint64 ngram);
        int value(quint64 ngram) const;

    private:
        size_t slotFor(quint64 ngram) const;
        void grow();

        /// The n-gram above 16 bits of count, which stops at its maximum; 0 when free. The size is a power of two.
        std::vector<quint64> m_slots = std::vector<quint64>(1024);
        size_t m_used = 0;
    };

    Counts m_bigrams;
    Counts m_trigrams;
};
