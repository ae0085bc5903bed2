#pragma once

#include "input/keysyms.h"

/// Key presses on the user's behalf, through XTest. They go to whatever has the focus. GUI thread only.
namespace X11SyntheticKeys {

/// Lets go of Alt, Shift, Super and Meta, which the user may still be holding. False without a display.
bool releaseHeldModifiers();

/// Presses the key with Ctrl and no other modifier, and tells SyntheticKeyAllowance. False if it was not sent.
bool sendCtrlChord(Keysym keysym);

} // namespace X11SyntheticKeys
