#include "detection/ngramtables.h"

#include "detection/wordset.h"

namespace {

constexpr QChar wordStart = u'^';
constexpr QChar wordEnd = u'$';

constexpr qsizetype shortestScoredWord = 6;
constexpr int commonBigramCount = 8;
constexpr int commonTrigramCount = 4;
constexpr int bigramWeight = 1;
constexpr int trigramWeight = 2;

std::vector<bool> reaching(int count, const std::vector<int> &counts)
{
    std::vector<bool> result(counts.size());
    for (size_t i = 0; i < counts.size(); ++i)
        result[i] = counts[i] >= count;
    return result;
}

} // namespace

/// Slides over a word between its start and end marks, and numbers the n-grams that end at each unit.
class NgramTables::Window
{
public:
    Window(const NgramTables &tables, QStringView word)
        : m_tables(tables)
        , m_word(word)
        , m_letter(tables.letterOf(wordStart))
    {
    }

    bool advance()
    {
        if (m_next > m_word.size())
            return false;
        const size_t letter = m_tables.letterOf(m_next < m_word.size() ? m_word[m_next] : wordEnd);
        m_trigram = m_bigram * m_tables.m_letterCount + letter;
        m_bigram = m_letter * m_tables.m_letterCount + letter;
        m_letter = letter;
        ++m_next;
        return true;
    }

    size_t bigram() const { return m_bigram; }
    bool hasTrigram() const { return m_next > 1; }
    size_t trigram() const { return m_trigram; }

private:
    const NgramTables &m_tables;
    QStringView m_word;
    qsizetype m_next = 0;
    size_t m_letter;
    size_t m_bigram = 0;
    size_t m_trigram = 0;
};

NgramTables::NgramTables(const WordSet &words)
{
    addLetter(wordStart);
    addLetter(wordEnd);
    for (qsizetype i = 0; i < words.size(); ++i) {
        for (const QChar unit : words.at(i)) {
            if (letterOf(unit) == 0)
                addLetter(unit);
        }
    }

    std::vector<int> bigramCounts(m_letterCount * m_letterCount);
    std::vector<int> trigramCounts(bigramCounts.size() * m_letterCount);
    for (qsizetype i = 0; i < words.size(); ++i) {
        for (Window window(*this, words.at(i)); window.advance();) {
            ++bigramCounts[window.bigram()];
            if (window.hasTrigram())
                ++trigramCounts[window.trigram()];
        }
    }
    m_bigrams = reaching(commonBigramCount, bigramCounts);
    m_trigrams = reaching(commonTrigramCount, trigramCounts);
}

int NgramTables::score(const QString &word, int lowestOfInterest) const
{
    if (word.size() < shortestScoredWord)
        return 0;

    const QString lower = word.toLower();
    const qint64 weights = (lower.size() + 1) * bigramWeight + lower.size() * trigramWeight;
    qint64 hits = weights;
    for (Window window(*this, lower); window.advance();) {
        hits -= m_bigrams[window.bigram()] ? 0 : bigramWeight;
        if (window.hasTrigram())
            hits -= m_trigrams[window.trigram()] ? 0 : trigramWeight;
        if (hits * 100 < lowestOfInterest * weights)
            return 0;
    }
    return int(hits * 100 / weights);
}

void NgramTables::addLetter(QChar unit)
{
    m_letters.resize(std::max(m_letters.size(), size_t(unit.unicode()) + 1));
    m_letters[unit.unicode()] = quint16(m_letterCount++);
}
