// A stream of bytes as it arrives on the bridge socket, in pieces of arbitrary sizes. The frame cutter must hand out
// the same messages, and break at the same frame, as reading the whole stream at once would.

#include "fuzzing.h"

#include "fcitx5/protocol/framecutter.h"
#include "framereference.h"

using namespace tolvane_bridge;

using FrameReference::Outcome;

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

    const Outcome expected = FrameReference::read(stream);
    FUZZ_CHECK(outcome.broken == expected.broken);
    FUZZ_CHECK(FrameReference::sameMessages(outcome.messages, expected.messages));
    if (outcome.broken) {
        cutter.append("\0\0\0\1A", 5);
        Message message;
        FUZZ_CHECK(cutter.next(&message) == FrameCutter::Result::Broken && cutter.pendingBytes() == 0);
    }
    return 0;
}
