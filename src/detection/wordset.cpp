#include "detection/wordset.h"

#include <QHashFunctions>
#include <QStringTokenizer>

#include <bit>

namespace {

/// Never 0, and taken from bits that play no part in choosing the slot.
quint8 tagOf(size_t hash)
{
    return quint8(hash >> 24 | 1);
}

} // namespace

WordSet::WordSet(QStringView lines)
{
    const auto mostWords = size_t(lines.count(u'\n')) + 1;
    m_buffer.reserve(lines.size());
    m_offsets.reserve(mostWords + 1);
    m_tags.resize(std::bit_ceil(mostWords * 2));
    m_indexes.resize(m_tags.size());

    for (const QStringView line : qTokenize(lines, u'\n')) {
        const QStringView word = line.trimmed();
        const size_t hash = qHash(word);
        const size_t slot = slotFor(word, hash);
        if (word.isEmpty() || m_tags[slot] != 0)
            continue;
        m_tags[slot] = tagOf(hash);
        m_indexes[slot] = quint32(size());
        m_buffer.append(word);
        m_offsets.push_back(quint32(m_buffer.size()));
    }
}

QStringView WordSet::at(qsizetype index) const
{
    return {m_buffer.constData() + m_offsets[index], m_buffer.constData() + m_offsets[index + 1]};
}

qsizetype WordSet::indexOf(QStringView word) const
{
    const size_t slot = slotFor(word, qHash(word));
    return m_tags[slot] == 0 ? -1 : qsizetype(m_indexes[slot]);
}

size_t WordSet::slotFor(QStringView word, size_t hash) const
{
    const size_t mask = m_tags.size() - 1;
    size_t slot = hash & mask;
    while (m_tags[slot] != 0 && (m_tags[slot] != tagOf(hash) || at(m_indexes[slot]) != word))
        slot = (slot + 1) & mask;
    return slot;
}

AccentTable::AccentTable(QStringView lines, const WordSet &plainWords)
    : m_plainWords(&plainWords)
    , m_spellings(plainWords.size())
{
    m_buffer.reserve(lines.size() / 2);
    for (const QStringView line : qTokenize(lines, u'\n')) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0)
            continue;
        const qsizetype index = plainWords.indexOf(line.first(tab));
        const QStringView spelling = line.sliced(tab + 1);
        if (index < 0 || spelling.isEmpty())
            continue;
        m_spellings[index] = {quint32(m_buffer.size()), quint32(spelling.size())};
        m_buffer.append(spelling);
    }
}

QString AccentTable::value(QStringView plainWord, const QString &fallback) const
{
    const qsizetype index = m_plainWords ? m_plainWords->indexOf(plainWord) : -1;
    if (index < 0 || m_spellings[index].length == 0)
        return fallback;
    return m_buffer.sliced(m_spellings[index].offset, m_spellings[index].length);
}
