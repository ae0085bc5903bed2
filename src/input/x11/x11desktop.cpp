#include "input/x11/x11desktop.h"

#include "input/hotkeyencoding.h"
#include "input/x11/x11errortrap.h"
#include "support/applicationnames.h"
#include "support/owned.h"

#include <QFile>
#include <QGuiApplication>
#include <QPoint>

#include <dlfcn.h>
#include <span>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace X11Desktop {
namespace {

constexpr int layoutsField = 2;
constexpr int optionsField = 4;
constexpr int rulesNamesFields = 5;
constexpr long rulesNamesLength = 1024;

constexpr std::pair<QLatin1StringView, uint> groupToggleOptions[] = {
    {"grp:alt_shift_toggle"_L1, HotkeyFlag::alt | HotkeyFlag::shift},
    {"grp:lalt_lshift_toggle"_L1, HotkeyFlag::alt | HotkeyFlag::shift},
    {"grp:ralt_rshift_toggle"_L1, HotkeyFlag::alt | HotkeyFlag::shift},
    {"grp:ctrl_shift_toggle"_L1, HotkeyFlag::ctrl | HotkeyFlag::shift},
    {"grp:lctrl_lshift_toggle"_L1, HotkeyFlag::ctrl | HotkeyFlag::shift},
    {"grp:rctrl_rshift_toggle"_L1, HotkeyFlag::ctrl | HotkeyFlag::shift},
    {"grp:ctrl_alt_toggle"_L1, HotkeyFlag::ctrl | HotkeyFlag::alt},
    {"grp:lctrl_lwin_toggle"_L1, HotkeyFlag::ctrl | HotkeyFlag::win},
};

/// Empty while stale.
QList<QStringList> rulesNames;

/// The X-Resource extension, through which the server itself names a window's process. Its library is optional.
class XResource
{
public:
    explicit XResource(Display *display)
    {
        int unused = 0;
        if (!XQueryExtension(display, "X-Resource", &unused, &unused, &unused))
            return;
        if (void *library = ::dlopen("libXRes.so.1", RTLD_NOW)) {
            m_queryClientIds = reinterpret_cast<decltype(m_queryClientIds)>(::dlsym(library, "XResQueryClientIds"));
            m_getClientPid = reinterpret_cast<decltype(m_getClientPid)>(::dlsym(library, "XResGetClientPid"));
            m_destroyIds = reinterpret_cast<decltype(m_destroyIds)>(::dlsym(library, "XResClientIdsDestroy"));
        }
    }

    qint64 pidOf(Display *display, Window window) const
    {
        if (!m_queryClientIds || !m_getClientPid || !m_destroyIds)
            return 0;

        const X11ErrorTrap trap;
        XResClientIdSpec client = {window, XRES_CLIENT_ID_PID_MASK};
        long count = 0;
        XResClientIdValue *ids = nullptr;
        if (m_queryClientIds(display, 1, &client, &count, &ids) != Success)
            return 0;

        qint64 pid = 0;
        for (XResClientIdValue &id : std::span(ids, count)) {
            if (pid == 0 && !trap.failed())
                pid = std::max(m_getClientPid(&id), 0);
        }
        m_destroyIds(count, ids);
        return pid;
    }

private:
    decltype(&XResQueryClientIds) m_queryClientIds = nullptr;
    decltype(&XResGetClientPid) m_getClientPid = nullptr;
    decltype(&XResClientIdsDestroy) m_destroyIds = nullptr;
};

/// Once Xlib has looked up a key it has itself told of keymap changes. Unread, these would pile up for good.
void discardQueuedEvents(Display *display)
{
    while (XEventsQueued(display, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MappingNotify)
            XRefreshKeyboardMapping(&event.xmapping);
    }
}

unsigned long numberProperty(Display *display, Window window, const char *name)
{
    const QByteArray bytes = windowProperty(display, window, name, AnyPropertyType, 1);
    unsigned long number = 0;
    if (size_t(bytes.size()) >= sizeof number)
        std::memcpy(&number, bytes.constData(), sizeof number);
    return number;
}

QList<QStringList> readRulesNames(Display *display)
{
    const QByteArray bytes =
        windowProperty(display, XDefaultRootWindow(display), "_XKB_RULES_NAMES", XA_STRING, rulesNamesLength);
    if (bytes.isEmpty())
        return {};

    QList<QStringList> fields;
    for (const QByteArray &field : bytes.split('\0'))
        fields.append(QString::fromLatin1(field).split(u',', Qt::SkipEmptyParts));
    fields.resize(rulesNamesFields);
    // The names may list more layouts than a keymap can hold. Those cannot be typed on or switched to.
    fields[layoutsField] = fields[layoutsField].mid(0, XkbNumKbdGroups);
    return fields;
}

} // namespace

Display *sharedDisplay()
{
    static Display *const display = XOpenDisplay(nullptr);
    if (display)
        discardQueuedEvents(display);
    return display;
}

QByteArray windowProperty(Display *display, quintptr window, const char *name, unsigned long type, long length)
{
    const Atom property = display ? XInternAtom(display, name, True) : None;
    if (property == None)
        return {};

    const X11ErrorTrap trap;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, length, False, type, &actualType, &format,
                                          &count, &remaining, &data);
    const Owned<unsigned char, XFree> owner(data);
    if (status != Success || !data)
        return {};

    const size_t itemSize = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    return {reinterpret_cast<const char *>(data), qsizetype(count * itemSize)};
}

void syncQtConnection()
{
    const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr)
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

quintptr activeWindow()
{
    Display *display = sharedDisplay();
    return display ? numberProperty(display, XDefaultRootWindow(display), "_NET_ACTIVE_WINDOW") : 0;
}

quintptr clipboardOwner()
{
    Display *display = sharedDisplay();
    if (!display)
        return 0;
    static const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    return XGetSelectionOwner(display, clipboard);
}

qint64 pidForWindow(quintptr window)
{
    Display *display = sharedDisplay();
    if (!display || window == 0)
        return 0;

    static const XResource resource(display);
    if (const qint64 pid = resource.pidOf(display, window); pid != 0)
        return pid;
    return qint64(numberProperty(display, window, "_NET_WM_PID"));
}

QString exeNameForWindow(quintptr window)
{
    const qint64 pid = pidForWindow(window);
    if (pid == 0)
        return {};
    if (const QString target = QFile::symLinkTarget(u"/proc/%1/exe"_s.arg(pid)); !target.isEmpty())
        return exeNameFromLinkTarget(target);

    QFile comm(u"/proc/%1/comm"_s.arg(pid));
    return comm.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

bool windowCenter(quintptr window, QPoint *center)
{
    Display *display = sharedDisplay();
    if (!display || window == 0)
        return false;

    const X11ErrorTrap trap;
    Window root = None;
    Window child = None;
    int x = 0;
    int y = 0;
    uint width = 0;
    uint height = 0;
    uint unused = 0;
    if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &unused, &unused))
        return false;
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    if (trap.failed() || width == 0 || height == 0)
        return false;

    *center = QPoint(x + int(width / 2), y + int(height / 2));
    return true;
}

QStringList rulesNamesField(Display *display, int index)
{
    if (!display)
        return {};
    if (rulesNames.isEmpty())
        rulesNames = readRulesNames(display);
    return rulesNames.value(index);
}

void invalidateRulesNames()
{
    rulesNames.clear();
}

QStringList xkbLayouts(Display *display)
{
    return rulesNamesField(display, layoutsField);
}

QStringList xkbOptions(Display *display)
{
    return rulesNamesField(display, optionsField);
}

std::optional<KeyboardState> keyboardState(Display *display)
{
    XkbStateRec state = {};
    if (!display || XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    return KeyboardState{state.mods, state.group};
}

LayoutHandle layoutHandleForGroup(Display *display, int group)
{
    const QString code = layoutCodeForXkbLayout(xkbLayouts(display).value(group));
    return makeLayoutHandle(languageIdForLayoutCode(code), group);
}

LayoutHandle currentLayout()
{
    Display *display = sharedDisplay();
    const std::optional<KeyboardState> state = keyboardState(display);
    return state ? layoutHandleForGroup(display, state->group) : 0;
}

QStringList installedLayoutCodes()
{
    QStringList codes;
    for (const QString &name : xkbLayouts(sharedDisplay())) {
        if (const QString code = layoutCodeForXkbLayout(name); !code.isEmpty() && !codes.contains(code))
            codes.append(code);
    }
    return codes;
}

uint groupToggleModifiers()
{
    return groupToggleModifiersOf(xkbOptions(sharedDisplay()));
}

uint groupToggleModifiersOf(const QStringList &options)
{
    uint flags = 0;
    for (const QString &option : options) {
        for (const auto &[name, optionFlags] : groupToggleOptions) {
            if (option.trimmed().compare(name, Qt::CaseInsensitive) == 0)
                flags |= optionFlags;
        }
    }
    return flags;
}

} // namespace X11Desktop
