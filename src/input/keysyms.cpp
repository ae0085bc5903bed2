#include "input/keysyms.h"

#include <xkbcommon/xkbcommon.h>

namespace {

constexpr bool isBetween(Keysym keysym, Keysym first, Keysym last)
{
    return keysym >= first && keysym <= last;
}

} // namespace

QString keysymText(Keysym keysym)
{
    // Shift+Tab goes back a field, or takes an indent back, where Tab goes on: each ends the word typed before it.
    // Fcitx5 reports it as Tab, so both routes tell the detector the same.
    if (keysym == XKB_KEY_ISO_Left_Tab)
        keysym = XKB_KEY_Tab;
    char utf8[8] = {};
    xkb_keysym_to_utf8(keysym, utf8, sizeof utf8);
    return QString::fromUtf8(utf8, qsizetype(qstrnlen(utf8, sizeof utf8)));
}

bool isModifierKeysym(Keysym keysym)
{
    return isBetween(keysym, XKB_KEY_Shift_L, XKB_KEY_Hyper_R)
           || isBetween(keysym, XKB_KEY_ISO_Lock, XKB_KEY_ISO_Level5_Lock) || keysym == XKB_KEY_Mode_switch
           || keysym == XKB_KEY_Num_Lock;
}

bool isTextualKeysym(Keysym keysym)
{
    return keysym != XKB_KEY_NoSymbol && !isModifierKeysym(keysym) && !isBetween(keysym, XKB_KEY_F1, XKB_KEY_F35)
           && !isBetween(keysym, XKB_KEY_Home, XKB_KEY_Break) && !isBetween(keysym, XKB_KEY_KP_F1, XKB_KEY_KP_F4);
}

bool movesCaret(Keysym keysym, uint modifiers)
{
    constexpr uint control = 1 << 2;
    if (keysym == XKB_KEY_NoSymbol || isModifierKeysym(keysym))
        return false;
    return (modifiers & control) != 0 || isBetween(keysym, XKB_KEY_Home, XKB_KEY_Begin)
           || isBetween(keysym, XKB_KEY_KP_Home, XKB_KEY_KP_Delete) || keysym == XKB_KEY_Insert
           || keysym == XKB_KEY_Undo || keysym == XKB_KEY_Redo || keysym == XKB_KEY_XF86Paste
           || keysym == XKB_KEY_XF86Cut;
}

bool isKeypadKeysym(Keysym keysym)
{
    return isBetween(keysym, XKB_KEY_KP_Space, XKB_KEY_KP_Equal);
}

bool isGroupSwitchKeysym(Keysym keysym)
{
    return keysym == XKB_KEY_ISO_Next_Group || keysym == XKB_KEY_ISO_Prev_Group || keysym == XKB_KEY_ISO_First_Group
           || keysym == XKB_KEY_ISO_Last_Group;
}
