// One payload as the bridge receives it. What decodes must encode back to the same bytes, and every field value
// must survive the readers of lists, hotkey tables, context ids and numbers.

#include "fuzzing.h"

#include "fcitx5/protocol/codec.h"
#include "fcitx5/protocol/hotkey.h"

#include <QString>

using namespace tolvane_bridge;

namespace {

void checkValue(const std::string &value)
{
    FUZZ_CHECK(joinList(splitList(value)) == value);

    std::vector<Hotkey> table = {{7, 9, 1}};
    if (parseHotkeys(value, &table)) {
        std::vector<Hotkey> again;
        FUZZ_CHECK(parseHotkeys(formatHotkeys(table), &again) && again == table);
    } else {
        FUZZ_CHECK((table == std::vector<Hotkey>{{7, 9, 1}}));
    }

    if (const std::uint64_t id = parseContextId(value); id != 0)
        FUZZ_CHECK(parseContextId(hex64(id)) == id);
    std::uint32_t number = 0;
    if (parseNumber(value, &number))
        FUZZ_CHECK(number <= kMaxRequestId && std::to_string(number).size() <= value.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    const std::string payload(bytes, size);

    if (isValidUtf8(bytes, size))
        FUZZ_CHECK(QString::fromUtf8(bytes, qsizetype(size)).toUtf8().toStdString() == payload);

    Message message("UNTOUCHED");
    message.set("kept", "1");
    if (!decodePayload(bytes, size, &message)) {
        FUZZ_CHECK(message.type == "UNTOUCHED" && message.fields.size() == 1);
        return 0;
    }
    FUZZ_CHECK(isValidUtf8(bytes, size));
    FUZZ_CHECK(message.fields.size() <= kMaxFields);
    if (size <= kMaxPayloadBytes) {
        const std::string frame = encode(message);
        FUZZ_CHECK(frame.size() == kLengthBytes + size && frame.compare(kLengthBytes, size, payload) == 0);
        const std::uint32_t length = (std::uint32_t(std::uint8_t(frame[0])) << 24)
                                     | (std::uint32_t(std::uint8_t(frame[1])) << 16)
                                     | (std::uint32_t(std::uint8_t(frame[2])) << 8) | std::uint8_t(frame[3]);
        FUZZ_CHECK(length == size);
    }
    for (const auto &[key, value] : message.fields) {
        FUZZ_CHECK(message.get(key) == value);
        checkValue(value);
    }
    return 0;
}
