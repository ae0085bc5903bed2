#include "testing/xclient.h"

#include "input/x11/x11errortrap.h"
#include "support/owned.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr int masterKeyboard = 3;

void destroyImage(XImage *image)
{
    XDestroyImage(image);
}

struct Tree
{
    Window parent = None;
    QList<Window> children; ///< From the bottom of the stack to its top.
};

Tree treeOf(Display *display, Window window)
{
    const X11ErrorTrap trap;
    Window root = None;
    Tree tree;
    Window *children = nullptr;
    uint count = 0;
    XQueryTree(display, window, &root, &tree.parent, &children, &count);
    tree.children = QList<Window>(children, children + count);
    XFree(children);
    return tree;
}

Window parentOf(Display *display, Window window)
{
    return treeOf(display, window).parent;
}

QList<Window> childrenOf(Display *display, Window window)
{
    return treeOf(display, window).children;
}

} // namespace

XClient::XClient(const char *displayName)
    : m_display(XOpenDisplay(displayName))
{
    if (!m_display)
        qFatal("Cannot open the test display");
    int major = 2;
    int minor = 2;
    XIQueryVersion(m_display, &major, &minor);
}

XClient::~XClient()
{
    // Closing does not wait for the server to let go of what the client held; the next test must find it free.
    XUngrabKeyboard(m_display, CurrentTime);
    XUngrabKey(m_display, AnyKey, AnyModifier, rootWindow());
    XIGrabModifiers any = {int(XIAnyModifier), 0};
    XIUngrabKeycode(m_display, masterKeyboard, XIAnyKeycode, rootWindow(), 1, &any);
    XCloseDisplay(m_display);
}

quintptr XClient::rootWindow() const
{
    return XDefaultRootWindow(m_display);
}

quintptr XClient::createWindow(const QRect &geometry)
{
    const Window window = XCreateSimpleWindow(m_display, rootWindow(), geometry.x(), geometry.y(), geometry.width(),
                                              geometry.height(), 0, 0, 0);
    XSync(m_display, True);
    return window;
}

quintptr XClient::createUnmanagedWindow()
{
    const Window window = createWindow({100, 100, 10, 10});
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    XChangeWindowAttributes(m_display, window, CWOverrideRedirect, &attributes);
    XMapWindow(m_display, window);
    XSync(m_display, True);
    return window;
}

quintptr XClient::createTopPanel(int height)
{
    const Window window = createWindow({0, 0, DisplayWidth(m_display, DefaultScreen(m_display)), height});
    const Atom dock = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&dock), 1);
    const long strut[] = {0, 0, height, 0}; // left, right, top, bottom
    XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(strut), std::size(strut));
    XMapWindow(m_display, window);
    XSync(m_display, True);
    return window;
}

void XClient::destroyWindow(quintptr window)
{
    XDestroyWindow(m_display, window);
    XSync(m_display, True);
}

QRect XClient::geometryOf(quintptr window) const
{
    const X11ErrorTrap trap;
    XWindowAttributes attributes = {};
    QPoint origin;
    Window child = None;
    XGetWindowAttributes(m_display, window, &attributes);
    XTranslateCoordinates(m_display, window, rootWindow(), 0, 0, &origin.rx(), &origin.ry(), &child);
    return {origin, QSize(attributes.width, attributes.height)};
}

QList<quintptr> XClient::numbersOf(quintptr window, const char *property) const
{
    constexpr long longest = 1024;
    const X11ErrorTrap trap;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(m_display, window, XInternAtom(m_display, property, False), 0, longest, False, AnyPropertyType,
                       &type, &format, &count, &remaining, &data);
    const Owned<unsigned char, XFree> owner(data);
    const auto *numbers = reinterpret_cast<const unsigned long *>(data);
    return format == 32 ? QList<quintptr>(numbers, numbers + count) : QList<quintptr>();
}

void XClient::setNumber(quintptr window, const char *property, quintptr number)
{
    XChangeProperty(m_display, window, XInternAtom(m_display, property, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&number), 1);
    XSync(m_display, True);
}

quintptr XClient::selectionOwner(const char *selection) const
{
    return XGetSelectionOwner(m_display, XInternAtom(m_display, selection, False));
}

quintptr XClient::focusedWindow() const
{
    // The window manager's word is not enough: it may be of a closed window, whose id the next program gets again.
    const quintptr active = numbersOf(rootWindow(), "_NET_ACTIVE_WINDOW").value(0);
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(m_display, &focus, &revertTo);
    return focus == active || parentOf(m_display, focus) == active ? active : 0;
}

void XClient::setFocus(quintptr window)
{
    XSetInputFocus(m_display, window != 0 ? window : PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(m_display, True);
}

void XClient::askWindowManager(quintptr window, const char *request, long argument)
{
    XEvent event = {};
    event.xclient = {ClientMessage, 0, True, m_display, window, XInternAtom(m_display, request, False), 32, {}};
    event.xclient.data.l[0] = argument;
    XSendEvent(m_display, rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(m_display, True);
}

int XClient::activeLayout() const
{
    XkbStateRec state = {};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    return state.group;
}

void XClient::lockLayout(int position)
{
    XkbLockGroup(m_display, XkbUseCoreKbd, position);
    XSync(m_display, True);
}

void XClient::lockModifiers(uint modifiers)
{
    XkbLockModifiers(m_display, XkbUseCoreKbd, XkbAllModifiersMask, modifiers);
    XSync(m_display, True);
}

void XClient::assignModifier(uint keyCode, int bit)
{
    const Owned<XModifierKeymap, XFreeModifiermap> map(XGetModifierMapping(m_display));
    std::replace(map->modifiermap, map->modifiermap + XkbNumModifiers * map->max_keypermod, int(keyCode), 0);
    KeyCode *row = map->modifiermap + bit * map->max_keypermod;
    std::fill_n(row, map->max_keypermod, 0);
    row[0] = KeyCode(keyCode);
    if (XSetModifierMapping(m_display, map.get()) != MappingSuccess)
        qFatal("Cannot change the modifiers");
}

bool XClient::grabKeyboard()
{
    return XGrabKeyboard(m_display, rootWindow(), False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

void XClient::ungrabKeyboard()
{
    XUngrabKeyboard(m_display, CurrentTime);
    XSync(m_display, True);
}

bool XClient::grabKey(Protocol protocol, uint keyCode, uint modifiers)
{
    if (protocol == Protocol::Core) {
        const X11ErrorTrap trap;
        XGrabKey(m_display, int(keyCode), modifiers, rootWindow(), False, GrabModeAsync, GrabModeAsync);
        return !trap.failedAfterSync(m_display);
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask = {masterKeyboard, sizeof bits, bits};
    XIGrabModifiers entry = {int(modifiers), 0};
    return XIGrabKeycode(m_display, masterKeyboard, int(keyCode), rootWindow(), GrabModeAsync, GrabModeAsync, False,
                         &mask, 1, &entry)
           == 0;
}

void XClient::movePointer(QPoint position)
{
    XTestFakeMotionEvent(m_display, -1, position.x(), position.y(), CurrentTime);
    XSync(m_display, True);
}

quintptr XClient::windowAt(QPoint position) const
{
    const Window root = rootWindow();
    Window top = None;
    int x = 0;
    int y = 0;
    if (!XTranslateCoordinates(m_display, root, root, position.x(), position.y(), &x, &y, &top))
        return None;
    return top;
}

XClient::Pointer XClient::pointer() const
{
    Window root = None;
    Window top = None;
    QPoint position;
    int windowX = 0;
    int windowY = 0;
    uint buttons = 0;
    if (!XQueryPointer(m_display, rootWindow(), &root, &top, &position.rx(), &position.ry(), &windowX, &windowY,
                       &buttons))
        return {};
    return {top, position};
}

qint64 XClient::processAt(QPoint position) const
{
    // The innermost window there that names its process: a window manager's frame names none, as openbox's, or its
    // own, as those that mutter has another client draw.
    const X11ErrorTrap trap;
    const Window root = rootWindow();
    qint64 process = 0;
    for (Window window = root; window != None;) {
        if (const QList<quintptr> ids = numbersOf(window, "_NET_WM_PID"); !ids.isEmpty())
            process = qint64(ids.first());
        Window child = None;
        int x = 0;
        int y = 0;
        if (!XTranslateCoordinates(m_display, root, window, position.x(), position.y(), &x, &y, &child))
            break;
        window = child;
    }
    return process;
}

QList<QRect> XClient::popupsOf(qint64 processId, const QList<const char *> &types) const
{
    QList<quintptr> leftOut;
    for (const char *type : types)
        leftOut.append(XInternAtom(m_display, type, False));
    QList<QRect> shown;
    for (const Window window : childrenOf(m_display, rootWindow())) {
        const X11ErrorTrap trap;
        XWindowAttributes attributes = {};
        if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable
            || !attributes.override_redirect || numbersOf(window, "_NET_WM_PID").value(0) != quintptr(processId)) {
            continue;
        }
        const QList<quintptr> windowTypes = numbersOf(window, "_NET_WM_WINDOW_TYPE");
        if (std::ranges::none_of(windowTypes, [&](quintptr type) { return leftOut.contains(type); }))
            shown.append(geometryOf(window));
    }
    return shown;
}

QList<XClient::Embedded> XClient::embeddedAt(QPoint position) const
{
    QList<Embedded> embedded;
    QList<Window> windows = {windowAt(position)};
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const Window window = windows[i];
        if (window == None)
            continue;
        if (numbersOf(window, "_XEMBED_INFO").isEmpty()) {
            windows += childrenOf(m_display, window);
            continue;
        }
        const X11ErrorTrap trap;
        XWindowAttributes attributes = {};
        if (XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable)
            embedded.append({geometryOf(window), qint64(numbersOf(window, "_NET_WM_PID").value(0))});
    }
    return embedded;
}

void XClient::click(QPoint position)
{
    movePointer(position);
    XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
    XSync(m_display, True);
}

QImage XClient::screenshot() const
{
    const QSize size = geometryOf(rootWindow()).size();
    const Owned<XImage, destroyImage> image(
        XGetImage(m_display, rootWindow(), 0, 0, size.width(), size.height(), AllPlanes, ZPixmap));
    const auto *bytes = reinterpret_cast<const uchar *>(image->data);
    return QImage(bytes, size.width(), size.height(), image->bytes_per_line, QImage::Format_RGB32)
        .convertToFormat(QImage::Format_RGB888);
}
