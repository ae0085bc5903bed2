#pragma once

#include "fcitx5/protocol/codec.h"

#include <algorithm>
#include <string>
#include <vector>

/// The frame rule read straight from a whole stream, for comparing the two ends of the socket with.
namespace FrameReference {

struct Outcome
{
    std::vector<tolvane_bridge::Message> messages;
    bool broken = false; ///< A frame in the stream breaks the connection; the messages are those before it.
};

inline Outcome read(const std::string &stream)
{
    using namespace tolvane_bridge;
    Outcome outcome;
    std::size_t at = 0;
    while (stream.size() - at >= kLengthBytes) {
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < kLengthBytes; ++i)
            length = (length << 8) | std::uint8_t(stream[at + i]);
        if (length == 0 || length > kMaxPayloadBytes) {
            outcome.broken = true;
            break;
        }
        if (stream.size() - at - kLengthBytes < length)
            break;
        Message message;
        if (!decodePayload(stream.data() + at + kLengthBytes, length, &message)) {
            outcome.broken = true;
            break;
        }
        outcome.messages.push_back(message);
        at += kLengthBytes + length;
    }
    return outcome;
}

inline bool sameMessages(const std::vector<tolvane_bridge::Message> &a, const std::vector<tolvane_bridge::Message> &b)
{
    return std::ranges::equal(a, b, [](const tolvane_bridge::Message &x, const tolvane_bridge::Message &y) {
        return x.type == y.type && x.fields == y.fields;
    });
}

} // namespace FrameReference
