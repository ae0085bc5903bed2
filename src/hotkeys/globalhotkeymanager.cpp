#include "hotkeys/globalhotkeymanager.h"

#include "input/x11/x11desktop.h"
#include "input/x11/x11hotkeys.h"

#include <QDebug>

GlobalHotkeyManager::GlobalHotkeyManager(QObject *parent)
    : QObject(parent)
    , m_x11(new X11Hotkeys(this))
{
    connect(m_x11, &X11Hotkeys::pressed, this, &GlobalHotkeyManager::hotkeyPressed);
}

bool GlobalHotkeyManager::registerHotkey(int id, uint modifierFlags, uint virtualKey)
{
    if (!m_x11->registerHotkey(id, modifierFlags, virtualKey)) {
        qWarning() << "Global hotkey registration failed; id=" << id
                   << "(unmappable, or already taken by another application)";
        return false;
    }
    qInfo() << "Global hotkey registered; id=" << id;
    return true;
}

void GlobalHotkeyManager::unregisterHotkey(int id)
{
    m_x11->unregisterHotkey(id);
}

void GlobalHotkeyManager::unregisterAll()
{
    m_x11->unregisterAll();
}

HotkeyAvailability GlobalHotkeyManager::probeX11(uint modifierFlags, uint virtualKey)
{
    if (holdsLayoutSwitchKeys(modifierFlags))
        return HotkeyAvailability::LayoutSwitchKeys;
    if (isReservedCombination(modifierFlags, virtualKey))
        return HotkeyAvailability::SystemReserved;

    // Never destroyed: the process may be exiting because the X server is gone, and then Xlib must not be called.
    static auto *const grabber = new X11Hotkeys;
    return grabber->canRegister(modifierFlags, virtualKey) ? HotkeyAvailability::Available : HotkeyAvailability::InUse;
}

uint GlobalHotkeyManager::layoutSwitchModifiers()
{
    return X11Desktop::groupToggleModifiers();
}
