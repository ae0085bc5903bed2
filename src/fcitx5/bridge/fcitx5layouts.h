#pragma once

#include "fcitx5/protocol/inputmethodnames.h"
#include "layouts/layoutkeymap.h"

#include <QStringList>

// Keyboard layouts as Fcitx5 names them: an input method "keyboard-LAYOUT" or "keyboard-LAYOUT-VARIANT".
//
// On this route the position in a handle is an index into one reference list of input-method names, which the caller
// takes from the bridge (Fcitx5Bridge::allInputMethods). A handle stays valid only while that list is unchanged.

/// The start of every keyboard input method's name, compared with regard to case.
inline constexpr QLatin1StringView keyboardInputMethodPrefix{
    tolvane_bridge::kKeyboardInputMethodPrefix.data(), qsizetype(tolvane_bridge::kKeyboardInputMethodPrefix.size())};

/// False, with nothing written, for a name that is not a keyboard layout. Either pointer may be null.
bool parseKeyboardInputMethod(const QString &name, QString *layout, QString *variant);
/// The layout code of a keyboard input method ("keyboard-ua" gives "uk", "keyboard-cz" "cz"); empty for any other
/// name.
QString layoutCodeForInputMethod(const QString &name);
/// 0 for a name that is not a keyboard layout of a known language. A name missing from the list gets position 0.
LayoutHandle layoutHandleForInputMethod(const QString &name, const QStringList &inputMethods);
/// The first name of the list that has this handle; empty if none has.
QString inputMethodForLayoutHandle(LayoutHandle handle, const QStringList &inputMethods);
/// Each code once, in the order of the list; also codes of languages that have no handle.
QStringList layoutCodesForInputMethods(const QStringList &inputMethods);
/// Builds the keymap from the layout's own XKB description; false, with \a out left alone, if that cannot be done.
bool keymapForInputMethod(const QString &name, LayoutHandle handle, LayoutKeymap *out);
/// The key code that types the keysym without modifiers on a US keyboard; 0 if none does.
int keycodeForKeysym(uint keysym);
