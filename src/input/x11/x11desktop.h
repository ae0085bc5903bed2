#pragma once

#include "input/x11/x11types.h"
#include "layouts/layouthandle.h"

#include <QStringList>

#include <optional>

class QPoint;

/// Questions to the X server. Without a display, or about a window that is gone, the answer is 0, false or empty.
/// GUI thread only.
namespace X11Desktop {

/// The connection for questions: opened at the first call and never closed. If that failed it stays null.
Display *sharedDisplay();

/// Up to \a length 32-bit units of a property of the given type (0 for any). A 32-bit item comes as a native long.
QByteArray windowProperty(Display *display, quintptr window, const char *name, unsigned long type, long length);

/// Returns once Qt's own connection has received all that the X server sent it so far; Qt handles it when its event
/// loop runs next.
void syncQtConnection();

quintptr activeWindow();
/// The window that owns the clipboard now, as the X server has it, whatever Qt has yet to hear; 0 for none.
quintptr clipboardOwner();
qint64 pidForWindow(quintptr window);
QString exeNameForWindow(quintptr window);
bool windowCenter(quintptr window, QPoint *center);

/// One comma-separated field of the names that the keymap was built from. They are read once and then remembered
/// until invalidateRulesNames().
QStringList rulesNamesField(Display *display, int index);
void invalidateRulesNames();
/// XKB's names of the layouts; the index of each is its group.
QStringList xkbLayouts(Display *display);
QStringList xkbOptions(Display *display);

struct KeyboardState
{
    uint modifiers;
    int group;
};

std::optional<KeyboardState> keyboardState(Display *display);
LayoutHandle layoutHandleForGroup(Display *display, int group);
LayoutHandle currentLayout();
QStringList installedLayoutCodes();

/// The hotkey flags of the modifiers that, pressed together, switch the layout in this session; 0 if none do.
uint groupToggleModifiers();
uint groupToggleModifiersOf(const QStringList &options);

} // namespace X11Desktop
