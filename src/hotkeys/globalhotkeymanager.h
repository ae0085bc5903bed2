#pragma once

#include "fcitx5/protocol/hotkey.h"

#include <QMap>
#include <QObject>
#include <QPointer>

class Fcitx5Bridge;
class X11Hotkeys;

enum class HotkeyAvailability { Available, InUse, LayoutSwitchKeys, SystemReserved };

/// Registers system-wide hotkeys by whatever means the session offers. They are given as in input/hotkeyencoding.h.
///
/// On X11 they are key grabs. Once a Fcitx5 bridge is in use they are a table that the addon matches inside the input
/// method, and the manager matches the same table itself for keys that reach the program's own windows.
class GlobalHotkeyManager : public QObject
{
    Q_OBJECT

public:
    explicit GlobalHotkeyManager(QObject *parent = nullptr);
    ~GlobalHotkeyManager() override;

    /// The id is the caller's choice; what it stood for before is released.
    bool registerHotkey(int id, uint modifierFlags, uint virtualKey);
    void unregisterHotkey(int id);
    void unregisterAll();

    /// From now on hotkeys go through the addon, while the bridge lives. The X11 grabs are released.
    void useFcitx5Bridge(Fcitx5Bridge *bridge);
    /// The table that the addon is given, in the order of the ids.
    QList<tolvane_bridge::Hotkey> bridgeHotkeys() const;
    void sendBridgeHotkeys();
    /// A letter, digit or function key as the addon matches it; false for any other key.
    static bool fcitx5KeyFor(int id, uint modifierFlags, uint virtualKey, tolvane_bridge::Hotkey *out);

    /// Whether the hotkey could be registered now. One that this program holds counts as in use too.
    static HotkeyAvailability probeX11(uint modifierFlags, uint virtualKey);
    /// The modifiers that, pressed together, switch the layout in this session; 0 if none do.
    static uint layoutSwitchModifiers();

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void hotkeyPressed(int id);
    /// For KeyListener::refresh(), from a route that sees every key. Grabs do not.
    void rawKeyboardActivity();

private:
    void onBridgeHotkey(int id);

    X11Hotkeys *m_x11;
    QPointer<Fcitx5Bridge> m_bridge;
    QMap<int, tolvane_bridge::Hotkey> m_hotkeysById;
};
