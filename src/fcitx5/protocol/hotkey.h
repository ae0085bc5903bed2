#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane_bridge {

/// One entry of the hotkey table that the program sends in HOTKEYS and the addon matches before any input method.
struct Hotkey
{
    int id = 0;                  ///< Reported back in HOTKEY.
    std::uint32_t keycode = 0;   ///< The raw key code that Fcitx5 reports, never 0.
    std::uint32_t modifiers = 0; ///< Fcitx5 key states within kHotkeyModifiers.

    bool operator==(const Hotkey &) const = default;
};

/// Shift, Control, Alt and Super: the states that take part in a match. Caps Lock, Num Lock and the rest do not.
inline constexpr std::uint32_t kHotkeyModifiers = 0x4D;

/// The HOTKEYS list: items "id:keycode:modifiers" joined by ','; each number 1 to 9 digits.
std::string formatHotkeys(const std::vector<Hotkey> &table);
/// All or nothing: true with the table replaced by the parsed entries (none for the empty value); false with the
/// table unchanged when any item breaks the grammar, has key code 0 or a modifier outside kHotkeyModifiers.
bool parseHotkeys(const std::string &list, std::vector<Hotkey> *table);
/// The id of the first entry with this key code and these states (masked to kHotkeyModifiers); -1 for none.
int matchHotkey(const std::vector<Hotkey> &table, std::uint32_t keycode, std::uint32_t states);

} // namespace tolvane_bridge
