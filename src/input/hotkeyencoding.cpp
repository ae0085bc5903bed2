#include "input/hotkeyencoding.h"

#include <X11/X.h>
#include <xkbcommon/xkbcommon-keysyms.h>

Keysym keysymForVirtualKey(uint virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XKB_KEY_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XKB_KEY_0 + (virtualKey - '0');
    if (virtualKey >= functionVirtualKey(1) && virtualKey <= functionVirtualKey(24))
        return XKB_KEY_F1 + (virtualKey - functionVirtualKey(1));
    return XKB_KEY_NoSymbol;
}

uint xModifiersForFlags(uint flags)
{
    return (flags & HotkeyFlag::alt ? Mod1Mask : 0) | (flags & HotkeyFlag::ctrl ? ControlMask : 0)
           | (flags & HotkeyFlag::shift ? ShiftMask : 0) | (flags & HotkeyFlag::win ? Mod4Mask : 0);
}
