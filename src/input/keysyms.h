#pragma once

#include <QString>

/// What a key stands for on the active layout, in X's numbering. 0 is nothing.
using Keysym = quint32;

/// Empty for a keysym that types nothing. Shift+Tab types a tab, as Tab does.
QString keysymText(Keysym keysym);

/// Shift, Control, AltGr, the locks, the keys that change the layout, and their like.
bool isModifierKeysym(Keysym keysym);
/// Whether the key may add to a text or take from it: not a modifier, a function key or a cursor key.
bool isTextualKeysym(Keysym keysym);
/// Whether a key that typed nothing moved the caret or changed the text: a cursor or editing key, or a Control chord
/// such as Ctrl+V. \a modifiers are those that had no part in choosing the keysym, with Control as 4, as X and Fcitx5
/// have it.
bool movesCaret(Keysym keysym, uint modifiers);
bool isKeypadKeysym(Keysym keysym);
/// What the desktop's keys for switching the layout produce.
bool isGroupSwitchKeysym(Keysym keysym);
