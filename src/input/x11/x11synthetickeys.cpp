#include "input/x11/x11synthetickeys.h"

#include "input/synthetickeyallowance.h"
#include "input/x11/x11desktop.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace X11SyntheticKeys {
namespace {

constexpr KeySym modifiersInTheWay[] = {XK_Alt_L,   XK_Alt_R,   XK_Shift_L, XK_Shift_R,
                                        XK_Super_L, XK_Super_R, XK_Meta_L,  XK_Meta_R};
constexpr int pressesPerChord = 2;

bool hasXTest(Display *display)
{
    int unused = 0;
    return XTestQueryExtension(display, &unused, &unused, &unused, &unused);
}

} // namespace

bool releaseHeldModifiers()
{
    Display *display = X11Desktop::sharedDisplay();
    if (!display || !hasXTest(display))
        return false;

    char keysDown[32] = {};
    XQueryKeymap(display, keysDown);
    for (const KeySym keysym : modifiersInTheWay) {
        const KeyCode key = XKeysymToKeycode(display, keysym);
        if (key != 0 && (keysDown[key / 8] & (1 << key % 8)))
            XTestFakeKeyEvent(display, key, False, CurrentTime);
    }
    XFlush(display);
    return true;
}

bool sendCtrlChord(Keysym keysym)
{
    if (!releaseHeldModifiers())
        return false;

    Display *display = X11Desktop::sharedDisplay();
    const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode key = XKeysymToKeycode(display, keysym);
    if (ctrl == 0 || key == 0)
        return false;

    SyntheticKeyAllowance::instance().expect(pressesPerChord);
    XTestFakeKeyEvent(display, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XTestFakeKeyEvent(display, ctrl, False, CurrentTime);
    XFlush(display);
    return true;
}

} // namespace X11SyntheticKeys
