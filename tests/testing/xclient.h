#pragma once

#include "input/x11/x11types.h"

#include <QImage>

/// Another program on the display: it does to the X server what programs do, and looks at what is there.
///
/// The server has done what a function asks by the time it returns. X errors are ignored.
class XClient
{
public:
    enum class Protocol { Core, XInput2 };

    /// On the X server that \a displayName names, DISPLAY's unless given.
    explicit XClient(const char *displayName = nullptr);
    ~XClient();

    Display *display() const { return m_display; }
    quintptr rootWindow() const;

    /// An unmapped window, which goes when the client does.
    quintptr createWindow(const QRect &geometry);
    /// A small one on the screen, which the window manager leaves alone.
    quintptr createUnmanagedWindow();
    /// A dock along the top of the screen, which the window manager keeps other windows clear of.
    quintptr createTopPanel(int height);
    void destroyWindow(quintptr window);
    /// On the screen, without the frame.
    QRect geometryOf(quintptr window) const;

    QList<quintptr> numbersOf(quintptr window, const char *property) const;
    void setNumber(quintptr window, const char *property, quintptr number);
    quintptr selectionOwner(const char *selection) const;

    /// The top-level window that keys go to; 0 while the server and the window manager disagree.
    quintptr focusedWindow() const;
    /// Past the window manager. With 0, keys go to whatever is under the pointer.
    void setFocus(quintptr window);
    /// Asks the window manager, as a task bar would, and does not wait for it.
    void askWindowManager(quintptr window, const char *request, long argument);

    int activeLayout() const;
    void lockLayout(int position);
    void lockModifiers(uint modifiers);
    /// Makes a key the only one of the modifier with this bit number, and takes it from any other.
    void assignModifier(uint keyCode, int bit);

    /// As a lock screen or a password prompt does. False if another client has the keyboard.
    bool grabKeyboard();
    void ungrabKeyboard();
    /// False if another client has the combination.
    bool grabKey(Protocol protocol, uint keyCode, uint modifiers);

    /// The top-level window that is on top at the point; 0 for none.
    quintptr windowAt(QPoint position) const;
    struct Pointer
    {
        quintptr window = 0; ///< The top-level window that it is in; 0 for none.
        QPoint position;
    };
    /// Where the server has the pointer. Under Xwayland, that is where the compositor last told it, in whichever of its
    /// windows the compositor gave the pointer to: it need not be where the pointer is now, nor in the window there.
    Pointer pointer() const;
    /// The process of the window that is on top at the point, as far as it names itself, and not of a frame around
    /// it; 0 for none.
    qint64 processAt(QPoint position) const;
    /// The windows on the screen that the window manager leaves alone, as menus, tooltips and notifications, that name
    /// the process as theirs and are of none of the _NET_WM_WINDOW_TYPE \a types; from the bottom of the stack to its
    /// top.
    QList<QRect> popupsOf(qint64 processId, const QList<const char *> &types) const;
    struct Embedded
    {
        QRect geometry;
        qint64 processId = 0; ///< As far as the window names its process; 0 otherwise.
    };
    /// The shown windows embedded in the top-level window at the point, as a tray's icons are; in the order of its
    /// tree.
    QList<Embedded> embeddedAt(QPoint position) const;
    void movePointer(QPoint position);
    void click(QPoint position);

    QImage screenshot() const;

private:
    Q_DISABLE_COPY_MOVE(XClient)

    Display *m_display;
};
