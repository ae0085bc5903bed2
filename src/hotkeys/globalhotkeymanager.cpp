#include "hotkeys/globalhotkeymanager.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/bridge/fcitx5layouts.h"
#include "input/hotkeyencoding.h"
#include "input/x11/x11desktop.h"
#include "input/x11/x11hotkeys.h"

#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QWindow>

namespace {

/// Set for the rest of the process by the first bridge: grabs can no longer be tested, nor do they matter.
bool hotkeysViaBridge = false;

/// The X modifier bits of a Qt key event; the keypad flag and the like play no part.
uint xModifiersOf(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 0x1 : 0) | (modifiers & Qt::ControlModifier ? 0x4 : 0)
           | (modifiers & Qt::AltModifier ? 0x8 : 0) | (modifiers & Qt::MetaModifier ? 0x40 : 0);
}

} // namespace

GlobalHotkeyManager::GlobalHotkeyManager(QObject *parent)
    : QObject(parent)
    , m_x11(new X11Hotkeys(this))
{
    connect(m_x11, &X11Hotkeys::pressed, this, &GlobalHotkeyManager::hotkeyPressed);
}

GlobalHotkeyManager::~GlobalHotkeyManager() = default;

bool GlobalHotkeyManager::registerHotkey(int id, uint modifierFlags, uint virtualKey)
{
    if (m_bridge) {
        tolvane_bridge::Hotkey hotkey;
        if (!fcitx5KeyFor(id, modifierFlags, virtualKey, &hotkey)) {
            qWarning() << "Global hotkey registration failed; id=" << id << "(unmappable)";
            return false;
        }
        m_hotkeysById.insert(id, hotkey);
        sendBridgeHotkeys();
        qInfo() << "Global hotkey registered with the Fcitx5 bridge; id=" << id;
        return true;
    }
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
    if (m_hotkeysById.remove(id) > 0)
        sendBridgeHotkeys();
}

void GlobalHotkeyManager::unregisterAll()
{
    m_x11->unregisterAll();
    if (!m_hotkeysById.isEmpty()) {
        m_hotkeysById.clear();
        sendBridgeHotkeys();
    }
}

void GlobalHotkeyManager::useFcitx5Bridge(Fcitx5Bridge *bridge)
{
    if (!bridge)
        return;
    unregisterAll();
    m_bridge = bridge;
    hotkeysViaBridge = true;
    connect(bridge, &Fcitx5Bridge::hotkeyPressed, this, &GlobalHotkeyManager::onBridgeHotkey);
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void GlobalHotkeyManager::onBridgeHotkey(int id)
{
    if (!m_hotkeysById.contains(id))
        return;
    qInfo() << "Global hotkey pressed; id=" << id;
    Q_EMIT hotkeyPressed(id);
}

QList<tolvane_bridge::Hotkey> GlobalHotkeyManager::bridgeHotkeys() const
{
    return m_hotkeysById.values();
}

void GlobalHotkeyManager::sendBridgeHotkeys()
{
    if (m_bridge)
        m_bridge->setHotkeys(bridgeHotkeys());
}

bool GlobalHotkeyManager::fcitx5KeyFor(int id, uint modifierFlags, uint virtualKey, tolvane_bridge::Hotkey *out)
{
    const Keysym keysym = keysymForVirtualKey(virtualKey);
    if (keysym == 0)
        return false;
    const int keycode = keycodeForKeysym(keysym);
    if (keycode == 0)
        return false;
    *out = {id, std::uint32_t(keycode), xModifiersForFlags(modifierFlags)};
    return true;
}

bool GlobalHotkeyManager::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_bridge || event->type() != QEvent::KeyPress || !qobject_cast<QWindow *>(watched))
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat())
        return QObject::eventFilter(watched, event);

    const uint modifiers = xModifiersOf(key->modifiers());
    int id = -1;
    for (const tolvane_bridge::Hotkey &hotkey : bridgeHotkeys()) {
        if (hotkey.keycode == key->nativeScanCode() && hotkey.modifiers == modifiers) {
            id = hotkey.id;
            break;
        }
    }
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        qInfo() << "Wayland: a key chord reached Tolvane's own window; hotkey" << id << "scan code known"
                << (key->nativeScanCode() != 0);
    }
    if (id < 0)
        return QObject::eventFilter(watched, event);
    qInfo() << "Global hotkey pressed in Tolvane's own window; id=" << id;
    Q_EMIT hotkeyPressed(id);
    return true;
}

HotkeyAvailability GlobalHotkeyManager::probeX11(uint modifierFlags, uint virtualKey)
{
    if (holdsLayoutSwitchKeys(modifierFlags))
        return HotkeyAvailability::LayoutSwitchKeys;
    if (isReservedCombination(modifierFlags, virtualKey))
        return HotkeyAvailability::SystemReserved;
    if (hotkeysViaBridge)
        return HotkeyAvailability::Available;

    // Never destroyed: the process may be exiting because the X server is gone, and then Xlib must not be called.
    static auto *const grabber = new X11Hotkeys;
    return grabber->canRegister(modifierFlags, virtualKey) ? HotkeyAvailability::Available : HotkeyAvailability::InUse;
}

uint GlobalHotkeyManager::layoutSwitchModifiers()
{
    return X11Desktop::groupToggleModifiers();
}
