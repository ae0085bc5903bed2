#pragma once

#include "input/keysyms.h"

// Inside the program a hotkey is a set of these flags and a Windows-style virtual key.

namespace HotkeyFlag {

inline constexpr uint alt = 0x1;
inline constexpr uint ctrl = 0x2;
inline constexpr uint shift = 0x4;
inline constexpr uint win = 0x8;
inline constexpr uint noRepeat = 0x4000;

} // namespace HotkeyFlag

/// The virtual key of F1 to F24. That of a digit or a capital letter is its ASCII code.
constexpr uint functionVirtualKey(int number)
{
    return 0x70 + number - 1;
}

/// 0 for anything but a letter, a digit or a function key.
Keysym keysymForVirtualKey(uint virtualKey);

/// The modifier bits of an X key event that stand for the flags.
uint xModifiersForFlags(uint flags);
