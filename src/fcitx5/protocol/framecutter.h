#pragma once

#include "fcitx5/protocol/message.h"

#include <cstddef>
#include <string>

namespace tolvane_bridge {

/// Cuts the bytes received on a bridge socket into messages. Both ends of the socket use it.
///
/// It holds at most one incomplete frame plus what was appended since the last `next` that ran out: consumed bytes
/// are erased only when it runs out, not after every message. A length of 0 or above kMaxPayloadBytes, or a payload
/// that does not decode, breaks it: it then drops its bytes, ignores what is appended and answers Broken until reset.
class FrameCutter
{
public:
    enum class Result { Message, NeedMore, Broken };

    /// Ignored while broken.
    void append(const char *data, std::size_t length);
    /// Hands out the next complete message, in order.
    Result next(Message *out);
    void reset();

    bool isBroken() const { return m_broken; }
    /// Received bytes not yet handed out as messages.
    std::size_t pendingBytes() const { return m_bytes.size() - m_consumed; }

private:
    Result breakStream();
    void compact();

    std::string m_bytes;
    std::size_t m_consumed = 0;
    bool m_broken = false;
};

} // namespace tolvane_bridge
