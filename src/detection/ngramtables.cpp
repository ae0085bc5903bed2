#include "detection/ngramtables.h"

#include "detection/wordset.h"

#include <bit>
#include <utility>

namespace {

constexpr int commonBigramCount = 8;
constexpr int commonTrigramCount = 4;
constexpr int bigramWeight = 1;
constexpr int trigramWeight = 2;

constexpr int unitBits = 16;
constexpr int countBits = 16;
constexpr quint64 maxCount = (1 << countBits) - 1;

/// Walks over "^" + word + "$".
template<typename OnBigram, typename OnTrigram>
void forEachNgram(QStringView word, OnBigram onBigram, OnTrigram onTrigram)
{
    constexpr quint64 bigramMask = (quint64(1) << 2 * unitBits) - 1;
    constexpr quint64 trigramMask = (quint64(1) << 3 * unitBits) - 1;

    quint64 window = u'^';
    for (qsizetype i = 0; i <= word.size(); ++i) {
        window = window << unitBits | (i < word.size() ? word[i].unicode() : u'$');
        onBigram(window & bigramMask);
        if (i > 0)
            onTrigram(window & trigramMask);
    }
}

} // namespace

NgramTables::NgramTables(const WordSet &words)
{
    for (qsizetype i = 0; i < words.size(); ++i) {
        forEachNgram(
            words.at(i), [this](quint64 bigram) { m_bigrams.add(bigram); },
            [this](quint64 trigram) { m_trigrams.add(trigram); });
    }
}

int NgramTables::score(const QString &word) const
{
    if (word.size() < shortestScoredWord)
        return 0;

    qint64 hits = 0;
    qint64 weights = 0;
    const auto weigh = [&](int weight, bool isCommon) {
        weights += weight;
        hits += isCommon ? weight : 0;
    };
    forEachNgram(
        word.toLower(), [&](quint64 bigram) { weigh(bigramWeight, m_bigrams.value(bigram) >= commonBigramCount); },
        [&](quint64 trigram) { weigh(trigramWeight, m_trigrams.value(trigram) >= commonTrigramCount); });
    return int(hits * 100 / weights);
}

void NgramTables::Counts::add(quint64 ngram)
{
    quint64 &slot = m_slots[slotFor(ngram)];
    if (slot == 0) {
        slot = ngram << countBits | 1;
        if (++m_used * 2 > m_slots.size())
            grow();
    } else if ((slot & maxCount) < maxCount) {
        ++slot;
    }
}

int NgramTables::Counts::value(quint64 ngram) const
{
    return int(m_slots[slotFor(ngram)] & maxCount);
}

size_t NgramTables::Counts::slotFor(quint64 ngram) const
{
    // Fibonacci hashing: the top bits of the product depend on every unit.
    constexpr quint64 goldenRatio = 0x9E3779B97F4A7C15;
    const size_t mask = m_slots.size() - 1;
    auto slot = size_t((ngram * goldenRatio) >> std::countl_zero(quint64(mask)));
    while (m_slots[slot] != 0 && m_slots[slot] >> countBits != ngram)
        slot = (slot + 1) & mask;
    return slot;
}

void NgramTables::Counts::grow()
{
    const std::vector<quint64> old = std::exchange(m_slots, std::vector<quint64>(m_slots.size() * 2));
    for (const quint64 slot : old) {
        if (slot != 0)
            m_slots[slotFor(slot >> countBits)] = slot;
    }
}
