#pragma once

#include <string_view>

namespace tolvane_bridge {

/// What the names of Fcitx5's keyboard input methods begin with: "keyboard-" + layout, and "-" + variant after it when
/// there is one. Both ends of the bridge tell keyboard layouts from other input methods by it.
inline constexpr std::string_view kKeyboardInputMethodPrefix = "keyboard-";

} // namespace tolvane_bridge
