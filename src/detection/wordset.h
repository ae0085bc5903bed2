#pragma once

#include <QString>

#include <vector>

/// A fixed set of words in one buffer, with one hash probe a lookup.
class WordSet
{
public:
    WordSet() = default;
    /// Takes one word a line. Lines are trimmed; empty and repeated ones are dropped.
    explicit WordSet(QStringView lines);

    qsizetype size() const { return qsizetype(m_offsets.size()) - 1; }
    bool isEmpty() const { return size() == 0; }
    QStringView at(qsizetype index) const;

    /// -1 for a word that is not in the set. The comparison is exact.
    qsizetype indexOf(QStringView word) const;
    bool contains(QStringView word) const { return indexOf(word) >= 0; }

private:
    /// The slot that holds the word, or the free one where it belongs.
    size_t slotFor(QStringView word, size_t hash) const;

    QString m_buffer;
    std::vector<quint32> m_offsets = {0}; ///< Where each word starts, and where the last one ends.

    // The hash table, whose size is a power of two. Most words looked up are not in the set, and for those the tags
    // are all that is read: few enough bytes to stay in the processor's cache.
    std::vector<quint8> m_tags = {0}; ///< A few bits of the word's hash; 0 in a free slot.
    std::vector<quint32> m_indexes = {0};
};

/// The spelling, with accents and final sigma, of the words of a set that holds them without.
class AccentTable
{
public:
    AccentTable() = default;
    /// Takes lines of a plain word, a tab and its spelling. Lines for words outside the set, which must outlive the
    /// table, are dropped; of two lines for one word the later holds.
    AccentTable(QStringView lines, const WordSet &plainWords);

    /// The spelling of the plain word, or the fallback if the table has none.
    QString value(QStringView plainWord, const QString &fallback) const;

private:
    struct Span
    {
        quint32 offset = 0;
        quint32 length = 0;
    };

    const WordSet *m_plainWords = nullptr;
    QString m_buffer;
    std::vector<Span> m_spellings; ///< By the index of the plain word.
};
