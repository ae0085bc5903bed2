#include "windowwatch.h"

#include "support/owned.h"

#include <QtDebug>

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

namespace {

/// Top-level windows sit under the window manager's frames.
constexpr int treeDepth = 3;

int freeData(void *data)
{
    return XFree(data);
}

} // namespace

WindowWatch::WindowWatch(qint64 processId)
    : m_display(XOpenDisplay(nullptr))
    , m_processId(processId)
{
    int errorBase = 0;
    if (!m_display || !XDamageQueryExtension(m_display, &m_damageEventBase, &errorBase))
        qFatal("The display cannot be watched: it has no connection or no DAMAGE extension");
    // A window may go between hearing of it and asking about it.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    adoptExistingWindows(DefaultRootWindow(m_display), treeDepth);
    XSync(m_display, False);
}

WindowWatch::~WindowWatch()
{
    XCloseDisplay(m_display);
}

std::optional<WindowWatch::Appearance> WindowWatch::waitForAppearance(std::chrono::milliseconds timeout)
{
    if (m_stage != Stage::Hidden)
        qFatal("A window of the process is on the screen already");
    if (!reach(Stage::Painted, Clock::now() + timeout))
        return std::nullopt;
    return m_appearance;
}

bool WindowWatch::waitForDisappearance(std::chrono::milliseconds timeout)
{
    return reach(Stage::Hidden, Clock::now() + timeout);
}

bool WindowWatch::reach(Stage stage, Clock::time_point deadline)
{
    while (m_stage != stage) {
        while (XPending(m_display) > 0 && m_stage != stage) {
            XEvent event;
            XNextEvent(m_display, &event);
            handle(event, Clock::now());
        }
        if (m_stage == stage)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        ::poll(&connection, 1, int(left.count()));
    }
    return true;
}

void WindowWatch::handle(const XEvent &event, Clock::time_point arrival)
{
    switch (event.type) {
    case CreateNotify:
        adopt(event.xcreatewindow.window);
        return;
    case DestroyNotify:
        forgetDamage(event.xdestroywindow.window);
        return;
    case MapNotify:
        if (m_stage == Stage::Hidden && m_damageOf.contains(event.xmap.window) && belongsToProcess(event.xmap.window)) {
            m_shown = event.xmap.window;
            m_stage = Stage::Mapped;
            m_appearance.mapped = arrival;
            // What was drawn while it was away is not on the screen.
            XDamageSubtract(m_display, m_damageOf.value(m_shown), 0, 0);
        }
        return;
    case UnmapNotify:
        if (event.xunmap.window == m_shown) {
            m_shown = 0;
            m_stage = Stage::Hidden;
        }
        return;
    default:
        break;
    }
    if (event.type == m_damageEventBase + XDamageNotify) {
        const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
        // Every report must be taken back, or the next drawing into the window is not reported.
        XDamageSubtract(m_display, damage.damage, 0, 0);
        if (m_stage == Stage::Mapped && damage.drawable == m_shown) {
            m_stage = Stage::Painted;
            m_appearance.painted = arrival;
        }
    }
}

void WindowWatch::adoptExistingWindows(quintptr window, int depth)
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
        return;
    const Owned<void, freeData> owned(children);
    for (unsigned i = 0; i < count; ++i) {
        if (belongsToProcess(children[i]))
            adopt(children[i]);
        if (depth > 1)
            adoptExistingWindows(children[i], depth - 1);
    }
}

void WindowWatch::adopt(quintptr window)
{
    // Whose it is may not be known yet: a new window has no properties.
    if (m_damageOf.contains(window))
        return;
    XSelectInput(m_display, window, StructureNotifyMask);
    m_damageOf.insert(window, XDamageCreate(m_display, window, XDamageReportNonEmpty));
}

bool WindowWatch::belongsToProcess(quintptr window) const
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const Atom property = XInternAtom(m_display, "_NET_WM_PID", False);
    if (XGetWindowProperty(m_display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            != Success
        || !data) {
        return false;
    }
    const Owned<void, freeData> owned(data);
    return count == 1 && format == 32 && qint64(*reinterpret_cast<const unsigned long *>(data)) == m_processId;
}

void WindowWatch::forgetDamage(quintptr window)
{
    // The server has freed the damage object along with the window.
    m_damageOf.remove(window);
    if (window == m_shown) {
        m_shown = 0;
        m_stage = Stage::Hidden;
    }
}
