#pragma once

#include <QObject>

class X11Hotkeys;

enum class HotkeyAvailability { Available, InUse, LayoutSwitchKeys, SystemReserved };

/// Registers system-wide hotkeys by whatever means the session offers. They are given as in input/hotkeyencoding.h.
class GlobalHotkeyManager : public QObject
{
    Q_OBJECT

public:
    explicit GlobalHotkeyManager(QObject *parent = nullptr);

    /// The id is the caller's choice; what it stood for before is released.
    bool registerHotkey(int id, uint modifierFlags, uint virtualKey);
    void unregisterHotkey(int id);
    void unregisterAll();

    /// Whether the hotkey could be registered now. One that this program holds counts as in use too.
    static HotkeyAvailability probeX11(uint modifierFlags, uint virtualKey);
    /// The modifiers that, pressed together, switch the layout in this session; 0 if none do.
    static uint layoutSwitchModifiers();

Q_SIGNALS:
    void hotkeyPressed(int id);
    /// For KeyListener::refresh(), from a route that sees every key. Grabs do not.
    void rawKeyboardActivity();

private:
    X11Hotkeys *m_x11;
};
