#pragma once

#include <string_view>

namespace tolvane_bridge {

/// What the names of Fcitx5's keyboard input methods begin with: "keyboard-" + layout, and "-" + variant after it when
/// there is one. Both ends of the bridge tell keyboard layouts from other input methods by it.
inline constexpr std::string_view kKeyboardInputMethodPrefix = "keyboard-";

/// The detail of the answer to a group that names an input method Fcitx5 does not have: one not installed, or
/// installed since Fcitx5 started.
inline constexpr std::string_view kUnknownInputMethodDetail = "unknown input method";

} // namespace tolvane_bridge
