#include "fcitx5/protocol/codec.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace tolvane_bridge {

namespace {

constexpr char lineBreak = '\n';
constexpr char backslash = '\\';

bool isTypeName(std::string_view text)
{
    if (text.empty() || text.size() > kMaxNameLength)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

bool isKeyName(std::string_view text)
{
    if (text.empty() || text.size() > kMaxNameLength || text.front() < 'a' || text.front() > 'z')
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

void appendEscaped(std::string *out, std::string_view value)
{
    for (const char c : value) {
        if (c == backslash) {
            out->append(2, backslash);
        } else if (c == lineBreak) {
            out->push_back(backslash);
            out->push_back('n');
        } else {
            out->push_back(c);
        }
    }
}

bool unescape(std::string_view value, std::string *out)
{
    out->clear();
    out->reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != backslash) {
            out->push_back(value[i]);
            continue;
        }
        if (++i == value.size())
            return false;
        if (value[i] == backslash)
            out->push_back(backslash);
        else if (value[i] == 'n')
            out->push_back(lineBreak);
        else
            return false;
    }
    return true;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool isValidUtf8(const char *data, std::size_t length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    std::size_t i = 0;
    while (i < length) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t continuations = 0;
        std::uint32_t value = 0;
        std::uint32_t smallest = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuations = 1;
            value = lead & 0x1F;
            smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuations = 2;
            value = lead & 0x0F;
            smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuations = 3;
            value = lead & 0x07;
            smallest = 0x10000;
        } else {
            return false;
        }
        if (length - i <= continuations)
            return false;
        for (std::size_t k = 1; k <= continuations; ++k) {
            const unsigned char next = bytes[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += continuations + 1;
    }
    return true;
}

std::string encode(const Message &message)
{
    if (!isTypeName(message.type))
        return {};
    std::string frame(kLengthBytes, '\0');
    frame += message.type;
    std::unordered_set<std::string_view> keys;
    for (const auto &[key, value] : message.fields) {
        if (!isKeyName(key) || !keys.insert(key).second || !isValidUtf8(value.data(), value.size()))
            return {};
        // An escaped value is never shorter than the value: a huge text (a long document) is refused before it is
        // copied.
        if (frame.size() + key.size() + value.size() + 2 > kMaxFrameBytes)
            return {};
        frame.push_back(lineBreak);
        frame += key;
        frame.push_back('=');
        appendEscaped(&frame, value);
        if (frame.size() > kMaxFrameBytes)
            return {};
    }
    const std::size_t length = frame.size() - kLengthBytes;
    for (std::size_t i = 0; i < kLengthBytes; ++i)
        frame[i] = static_cast<char>((length >> (8 * (kLengthBytes - 1 - i))) & 0xFF);
    return frame;
}

bool decodePayload(const char *data, std::size_t length, Message *out)
{
    if (length == 0 || !isValidUtf8(data, length))
        return false;
    const std::string_view payload(data, length);
    std::size_t lineEnd = payload.find(lineBreak);
    const std::string_view type = payload.substr(0, lineEnd);
    if (!isTypeName(type))
        return false;

    Message decoded{std::string(type)};
    std::unordered_set<std::string_view> keys;
    while (lineEnd != std::string_view::npos) {
        const std::size_t lineStart = lineEnd + 1;
        lineEnd = payload.find(lineBreak, lineStart);
        const std::string_view line =
            payload.substr(lineStart, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - lineStart);
        const std::size_t equals = line.find('=');
        if (line.empty() || equals == std::string_view::npos || decoded.fields.size() == kMaxFields)
            return false;
        const std::string_view key = line.substr(0, equals);
        if (!isKeyName(key) || !keys.insert(key).second)
            return false;
        std::string value;
        if (!unescape(line.substr(equals + 1), &value))
            return false;
        decoded.fields.emplace_back(std::string(key), std::move(value));
    }
    *out = std::move(decoded);
    return true;
}

std::string joinList(const std::vector<std::string> &items)
{
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            joined.push_back(',');
        joined += items[i];
    }
    return joined;
}

std::vector<std::string> splitList(const std::string &value)
{
    std::vector<std::string> items;
    if (value.empty())
        return items;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = value.find(',', start);
        items.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

std::uint64_t contextId(const unsigned char *data, std::size_t length)
{
    constexpr std::uint64_t offsetBasis = 14695981039346656037ULL;
    constexpr std::uint64_t prime = 1099511628211ULL;
    std::uint64_t hash = offsetBasis;
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= data[i];
        hash *= prime;
    }
    return hash == 0 ? 1 : hash;
}

std::string hex64(std::uint64_t value)
{
    constexpr char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[text.size() - 1 - i] = digits[(value >> (4 * i)) & 0xF];
    return text;
}

std::uint64_t parseContextId(const std::string &text)
{
    if (text.empty() || text.size() > 16)
        return 0;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return 0;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

bool parseNumber(const std::string &text, std::uint32_t *out)
{
    constexpr std::size_t maxDigits = 9;
    if (text.empty() || text.size() > maxDigits)
        return false;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    *out = value;
    return true;
}

std::uint32_t nextRequestId(std::uint32_t last)
{
    return last >= kMaxRequestId ? 1 : last + 1;
}

} // namespace tolvane_bridge
