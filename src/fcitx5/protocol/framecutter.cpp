#include "fcitx5/protocol/framecutter.h"

#include "fcitx5/protocol/codec.h"

#include <cstdint>

namespace tolvane_bridge {

void FrameCutter::append(const char *data, std::size_t length)
{
    if (!m_broken)
        m_bytes.append(data, length);
}

FrameCutter::Result FrameCutter::next(Message *out)
{
    if (m_broken)
        return Result::Broken;
    if (pendingBytes() < kLengthBytes) {
        compact();
        return Result::NeedMore;
    }
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i)
        length = (length << 8) | static_cast<unsigned char>(m_bytes[m_consumed + i]);
    if (length == 0 || length > kMaxPayloadBytes)
        return breakStream();
    if (pendingBytes() - kLengthBytes < length) {
        compact();
        return Result::NeedMore;
    }
    if (!decodePayload(m_bytes.data() + m_consumed + kLengthBytes, length, out))
        return breakStream();
    m_consumed += kLengthBytes + length;
    return Result::Message;
}

void FrameCutter::reset()
{
    m_bytes.clear();
    m_consumed = 0;
    m_broken = false;
}

FrameCutter::Result FrameCutter::breakStream()
{
    m_bytes.clear();
    m_consumed = 0;
    m_broken = true;
    return Result::Broken;
}

void FrameCutter::compact()
{
    m_bytes.erase(0, m_consumed);
    m_consumed = 0;
}

} // namespace tolvane_bridge
