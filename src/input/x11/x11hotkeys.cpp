#include "input/x11/x11hotkeys.h"

#include "input/hotkeyencoding.h"
#include "input/x11/x11desktop.h"
#include "input/x11/x11errortrap.h"
#include "support/owned.h"

#include <QDebug>

#include <span>

#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace {

constexpr int probeId = -1;
constexpr int modifierBits = 8;

QList<X11Hotkeys *> &liveInstances()
{
    static QList<X11Hotkeys *> instances;
    return instances;
}

/// Made anew for each request, because a grab writes its failures over the list.
std::vector<XIGrabModifiers> grabModifiers(uint modifiers, const QList<uint> &locks)
{
    std::vector<XIGrabModifiers> entries;
    for (const uint lock : locks)
        entries.push_back({int(modifiers | lock), 0});
    return entries;
}

} // namespace

uint lockModifierMask(Display *display)
{
    uint mask = LockMask;
    const Owned<XModifierKeymap, XFreeModifiermap> map(XGetModifierMapping(display));
    if (!map)
        return mask;

    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    const KeyCode scrollLock = XKeysymToKeycode(display, XK_Scroll_Lock);
    for (int bit = 0; bit < modifierBits; ++bit) {
        for (const KeyCode key : std::span(map->modifiermap + bit * map->max_keypermod, map->max_keypermod)) {
            if (key != 0 && (key == numLock || key == scrollLock))
                mask |= 1U << bit;
        }
    }
    return mask;
}

QList<uint> lockCombinations(uint mask)
{
    QList<uint> combinations;
    for (uint bits = 0; bits < 1U << modifierBits; ++bits) {
        if ((bits & ~mask) == 0)
            combinations.append(bits);
    }
    return combinations;
}

bool holdsLayoutSwitchKeys(uint modifierFlags)
{
    const uint toggle = X11Desktop::groupToggleModifiers();
    return toggle != 0 && (modifierFlags & toggle) == toggle;
}

bool isReservedCombination(uint modifierFlags, uint virtualKey)
{
    constexpr uint ctrlAlt = HotkeyFlag::ctrl | HotkeyFlag::alt;
    const bool switchesTerminal = (modifierFlags & ctrlAlt) == ctrlAlt && virtualKey >= functionVirtualKey(1)
                                  && virtualKey <= functionVirtualKey(12);
    return switchesTerminal || holdsLayoutSwitchKeys(modifierFlags);
}

X11Hotkeys::X11Hotkeys(QObject *parent)
    : QObject(parent)
    , m_masterKeyboard(findMasterKeyboard())
{
    if (m_masterKeyboard == 0)
        return;
    m_connection.watch([this] { processEvents(); });
    liveInstances().append(this);
}

X11Hotkeys::~X11Hotkeys()
{
    liveInstances().removeOne(this);
    unregisterAll();
}

bool X11Hotkeys::registerHotkey(int id, uint modifierFlags, uint virtualKey)
{
    if (m_masterKeyboard == 0)
        return false;
    unregisterHotkey(id);

    const Keysym keysym = keysymForVirtualKey(virtualKey);
    if (keysym == NoSymbol)
        return false;

    // Before the key is looked up: the round trips here bring the news of a keymap that has only just changed.
    followLockModifiers();
    const int keyCode = XKeysymToKeycode(m_connection.display(), keysym);
    const bool grabbed = keyCode != 0 && grab(id, keyCode, xModifiersForFlags(modifierFlags));
    m_connection.processQueuedEventsSoon();
    return grabbed;
}

void X11Hotkeys::unregisterHotkey(int id)
{
    if (!m_registrations.contains(id))
        return;
    ungrab(m_registrations.take(id));
    m_pressedIds.remove(id);
    m_connection.processQueuedEventsSoon();
}

void X11Hotkeys::unregisterAll()
{
    for (const int id : m_registrations.keys())
        unregisterHotkey(id);
}

bool X11Hotkeys::canRegister(uint modifierFlags, uint virtualKey)
{
    if (isReservedCombination(modifierFlags, virtualKey) || !registerHotkey(probeId, modifierFlags, virtualKey))
        return false;
    unregisterHotkey(probeId);
    return true;
}

bool X11Hotkeys::isRegisteredCombination(int keyCode, uint modifiers)
{
    return std::ranges::any_of(std::as_const(liveInstances()), [=](const X11Hotkeys *hotkeys) {
        return hotkeys->idFor(keyCode, modifiers).has_value();
    });
}

int X11Hotkeys::findMasterKeyboard()
{
    if (!m_connection.display()) {
        qWarning("Global hotkeys unavailable: cannot open the X display.");
        return 0;
    }
    switch (m_connection.initializeXInput()) {
    case X11Connection::XInputStatus::Missing:
        qWarning("Global hotkeys unavailable: this X server has no XInput.");
        return 0;
    case X11Connection::XInputStatus::TooOld:
        qWarning("Global hotkeys unavailable: XInput 2 is required.");
        return 0;
    case X11Connection::XInputStatus::Usable:
        break;
    }
    for (const X11Connection::Device &device : m_connection.devices()) {
        if (device.use == XIMasterKeyboard)
            return device.id;
    }
    qWarning("Global hotkeys unavailable: no master keyboard.");
    return 0;
}

bool X11Hotkeys::grab(int id, int keyCode, uint modifiers)
{
    const Registration registration = {keyCode, modifiers, lockCombinations(m_lockMask)};
    if (isHeldByCoreGrab(registration))
        return false;

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_KeyPress);
    XISetMask(bits, XI_KeyRelease);
    XIEventMask mask = {m_masterKeyboard, sizeof bits, bits};
    std::vector<XIGrabModifiers> entries = grabModifiers(modifiers, registration.grabbedLocks);

    Display *display = m_connection.display();
    const X11ErrorTrap trap;
    const int refused = XIGrabKeycode(display, m_masterKeyboard, keyCode, XDefaultRootWindow(display), GrabModeAsync,
                                      GrabModeAsync, False, &mask, int(entries.size()), entries.data());
    if (trap.failedAfterSync(display) || refused != 0) {
        ungrab(registration);
        return false;
    }
    m_registrations.insert(id, registration);
    return true;
}

/// Most window managers and hotkey daemons grab through the core protocol. The server sees no conflict between that
/// and an XInput 2 grab, and would let ours take their keys away. Only trying a core grab shows theirs.
bool X11Hotkeys::isHeldByCoreGrab(const Registration &registration) const
{
    Display *display = m_connection.display();
    const Window root = XDefaultRootWindow(display);
    const X11ErrorTrap trap;
    for (const uint lock : registration.grabbedLocks) {
        const uint modifiers = registration.modifiers | lock;
        XGrabKey(display, registration.keycode, modifiers, root, False, GrabModeAsync, GrabModeAsync);
        XUngrabKey(display, registration.keycode, modifiers, root);
    }
    return trap.failedAfterSync(display);
}

void X11Hotkeys::ungrab(const Registration &registration) const
{
    Display *display = m_connection.display();
    std::vector<XIGrabModifiers> entries = grabModifiers(registration.modifiers, registration.grabbedLocks);
    const X11ErrorTrap trap;
    XIUngrabKeycode(display, m_masterKeyboard, registration.keycode, XDefaultRootWindow(display), int(entries.size()),
                    entries.data());
    XSync(display, False);
}

void X11Hotkeys::followLockModifiers()
{
    // The server also reports a mapping change whenever typing passes from one keyboard to another, which the first
    // modifier of a hotkey can cause. Letting go of grabs that are still right would lose that very hotkey.
    const uint lockMask = lockModifierMask(m_connection.display());
    if (std::exchange(m_lockMask, lockMask) != lockMask)
        regrabAll();
}

void X11Hotkeys::regrabAll()
{
    const QHash<int, Registration> registrations = m_registrations;
    unregisterAll();
    for (const auto &[id, registration] : registrations.asKeyValueRange()) {
        if (!grab(id, registration.keycode, registration.modifiers))
            qWarning() << "Hotkey" << id << "could not be re-registered after a keyboard mapping change.";
    }
}

void X11Hotkeys::processEvents()
{
    using Type = X11Connection::KeyEvent::Type;

    XEvent event;
    while (m_connection.nextEvent(&event)) {
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            if (event.xmapping.request != MappingPointer && !m_registrations.isEmpty())
                followLockModifiers();
        } else if (const auto key = m_connection.keyEvent(&event)) {
            if (key->type == Type::Release)
                onKeyRelease(key->keyCode);
            else if (!key->repeat)
                onKeyPress(key->keyCode, key->modifiers);
        }
    }
}

void X11Hotkeys::onKeyPress(int keyCode, uint modifiers)
{
    // A hotkey that was still down when the grab of another ended has had its release unseen.
    m_pressedIds.removeIf([&](int id) { return m_registrations.value(id).keycode == keyCode; });
    if (const std::optional<int> id = idFor(keyCode, modifiers))
        m_pressedIds.insert(*id);
}

/// By the key alone, since the modifiers are often let go first.
void X11Hotkeys::onKeyRelease(int keyCode)
{
    for (const int id : m_pressedIds.values()) {
        if (m_registrations.value(id).keycode == keyCode) {
            m_pressedIds.remove(id);
            Q_EMIT pressed(id);
            return;
        }
    }
}

std::optional<int> X11Hotkeys::idFor(int keyCode, uint modifiers) const
{
    for (const auto &[id, registration] : m_registrations.asKeyValueRange()) {
        if (registration.keycode == keyCode && registration.modifiers == (modifiers & ~m_lockMask))
            return id;
    }
    return std::nullopt;
}
