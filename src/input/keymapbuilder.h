#pragma once

#include "input/keysyms.h"
#include "layouts/layoutkeymap.h"

#include <functional>
#include <optional>

inline constexpr uint firstKeyCode = 8;
inline constexpr uint lastKeyCode = 255;

/// What a key produces on one layout, by itself (level 0) or with Shift (level 1).
using KeysymSource = std::function<Keysym(uint keyCode, int level)>;

/// The printable characters of a layout, without the keypad. Of several keys for one character, the last counts.
/// Nothing for a layout without a handle, a code or any character.
std::optional<LayoutKeymap> buildKeymap(LayoutHandle handle, const QString &layoutCode, const KeysymSource &keysymAt);
