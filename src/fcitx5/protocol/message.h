#pragma once

#include <string>
#include <utility>
#include <vector>

/// The messages that the program and its Fcitx5 addon exchange over the bridge socket.
namespace tolvane_bridge {

/// One message: a type and key/value fields in the order they were set or received. It enforces nothing itself;
/// `encode` refuses what cannot be sent and `decodePayload` what is not well formed.
struct Message
{
    std::string type;
    std::vector<std::pair<std::string, std::string>> fields;

    Message() = default;
    explicit Message(std::string messageType)
        : type(std::move(messageType))
    {
    }

    /// The value of the first field with the key, else the fallback.
    std::string get(const std::string &key, const std::string &fallback = {}) const;
    /// Replaces the value of the first field with the key in place, or appends the field.
    Message &set(const std::string &key, const std::string &value);
};

// Addon to program.
inline constexpr char kHello[] = "HELLO";
inline constexpr char kReserved[] = "RESERVED";
inline constexpr char kFocus[] = "FOCUS";
inline constexpr char kIm[] = "IM";
inline constexpr char kBlur[] = "BLUR";
inline constexpr char kKey[] = "KEY";
inline constexpr char kHotkey[] = "HOTKEY";
inline constexpr char kResult[] = "RESULT";
inline constexpr char kSurrounding[] = "SURROUNDING";
inline constexpr char kPrimary[] = "PRIMARY";

// Program to addon.
inline constexpr char kMute[] = "MUTE";
inline constexpr char kHotkeys[] = "HOTKEYS";
inline constexpr char kSwitch[] = "SWITCH";
inline constexpr char kReplace[] = "REPLACE";
inline constexpr char kSetGroup[] = "SET_GROUP";
inline constexpr char kGetSurrounding[] = "GET_SURROUNDING";
inline constexpr char kGetPrimary[] = "GET_PRIMARY";

/// The version that HELLO names in `proto`.
inline constexpr char kProtocolVersion[] = "1";

} // namespace tolvane_bridge
