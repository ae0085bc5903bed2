#include "detection/typingsampler.h"

#include "layouts/keytext.h"

#include <utility>

namespace {

constexpr qsizetype sampleLength = 20;
constexpr qsizetype fewestLetters = 10;

} // namespace

TypingSampler::TypingSampler(Clock clock)
    : m_clock(std::move(clock))
{
}

std::optional<QString> TypingSampler::add(const QString &keyText)
{
    expireIfIdle(idleLimitMs);
    if (keyText == deleteKey)
        m_text.clear();
    else if (keyText == backspaceKey)
        m_text.chop(1);

    std::optional<QString> sample;
    for (const QChar unit : keyText) {
        // Neither the editing keys nor the halves of a surrogate pair are printable.
        if (!unit.isPrint())
            continue;
        m_text.append(unit);
        m_lastInputMs = m_clock.now();
        if (sample || m_text.size() < sampleLength)
            continue;

        const QString candidate = std::exchange(m_text, {});
        if (std::ranges::count_if(candidate, [](QChar c) { return c.isLetter(); }) >= fewestLetters)
            sample = candidate;
    }
    return sample;
}

bool TypingSampler::expireIfIdle(qint64 idleMs)
{
    if (m_text.isEmpty() || m_clock.now() - m_lastInputMs < idleMs)
        return false;
    clear();
    return true;
}

void TypingSampler::clear()
{
    m_text.clear();
    m_lastInputMs = -1;
}
