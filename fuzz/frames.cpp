// A stream of bytes as it arrives on the bridge socket, in pieces of arbitrary sizes. The frame cutter must hand out
// the same messages, and break at the same frame, as reading the whole stream at once would.

#include "fuzzing.h"

#include "fcitx5/protocol/codec.h"
#include "fcitx5/protocol/framecutter.h"

#include <algorithm>

using namespace tolvane_bridge;

namespace {

struct Outcome
{
    std::vector<Message> messages;
    bool broken = false;
};

bool sameMessages(const std::vector<Message> &a, const std::vector<Message> &b)
{
    return std::ranges::equal(
        a, b, [](const Message &x, const Message &y) { return x.type == y.type && x.fields == y.fields; });
}

/// The frame rule read straight from the whole stream.
Outcome reference(const std::string &stream)
{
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how the rest is cut into the pieces that the socket delivers.
    const std::size_t pieceSeed = data[0];
    const std::string stream(reinterpret_cast<const char *>(data) + 1, size - 1);

    FrameCutter cutter;
    Outcome outcome;
    std::size_t at = 0;
    for (std::size_t piece = 0; at < stream.size() && !outcome.broken; ++piece) {
        const std::size_t length = std::min(stream.size() - at, 1 + (pieceSeed * (piece + 1)) % 97);
        cutter.append(stream.data() + at, length);
        at += length;
        Message message;
        for (;;) {
            const FrameCutter::Result result = cutter.next(&message);
            if (result == FrameCutter::Result::NeedMore)
                break;
            if (result == FrameCutter::Result::Broken) {
                outcome.broken = true;
                break;
            }
            outcome.messages.push_back(message);
        }
        FUZZ_CHECK(cutter.pendingBytes() <= stream.size());
        FUZZ_CHECK(outcome.broken || cutter.pendingBytes() < kMaxFrameBytes);
    }

    const Outcome expected = reference(stream);
    FUZZ_CHECK(outcome.broken == expected.broken);
    FUZZ_CHECK(sameMessages(outcome.messages, expected.messages));
    if (outcome.broken) {
        cutter.append("\0\0\0\1A", 5);
        Message message;
        FUZZ_CHECK(cutter.next(&message) == FrameCutter::Result::Broken && cutter.pendingBytes() == 0);
    }
    return 0;
}
