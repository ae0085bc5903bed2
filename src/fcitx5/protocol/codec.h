#pragma once

#include "fcitx5/protocol/message.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The wire form of a message. A frame is a 4-byte big-endian payload length followed by the payload: the type, then
/// one line "key=value" per field, lines separated by LF, all of it UTF-8. In a value a backslash is written as two
/// and LF as a backslash and 'n'; nothing else is escaped.
namespace tolvane_bridge {

inline constexpr std::size_t kLengthBytes = 4;
inline constexpr std::size_t kMaxPayloadBytes = 65536;
inline constexpr std::size_t kMaxFrameBytes = kLengthBytes + kMaxPayloadBytes;
/// A receiver refuses a message with more fields; the encoder does not count them.
inline constexpr std::size_t kMaxFields = 32;
inline constexpr std::size_t kMaxNameLength = 32;

/// The complete frame, length included. Empty when the message cannot be sent: a type or key that breaks its
/// grammar, a repeated key, a value that is not valid UTF-8, or a payload above kMaxPayloadBytes.
std::string encode(const Message &message);

/// Reads one payload, without its length. On success replaces the type and fields of `out`; on failure leaves it
/// as it was.
bool decodePayload(const char *data, std::size_t length, Message *out);

/// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const char *data, std::size_t length);

/// The list encoding: items joined by ',' with nothing escaped.
std::string joinList(const std::vector<std::string> &items);
/// Splits at every ','. The empty value is the empty list; adjacent commas give an empty item.
std::vector<std::string> splitList(const std::string &value);

/// The id of an input context: 64-bit FNV-1a of the bytes (its uuid), never 0.
std::uint64_t contextId(const unsigned char *data, std::size_t length);
/// A context id as sent: exactly 16 lower-case hexadecimal digits.
std::string hex64(std::uint64_t value);
/// A context id as received: 1 to 16 hexadecimal digits in either case; anything else is 0, which names no context.
std::uint64_t parseContextId(const std::string &text);

/// A number as received: 1 to 9 ASCII digits and nothing else.
bool parseNumber(const std::string &text, std::uint32_t *out);

/// Request ids stay below ten digits, so that a receiver of numbers always reads the reply's id back.
inline constexpr std::uint32_t kMaxRequestId = 999'999'999;
/// The request id after `last`: counts up from 1 and wraps from kMaxRequestId back to 1; never 0.
std::uint32_t nextRequestId(std::uint32_t last);

} // namespace tolvane_bridge
