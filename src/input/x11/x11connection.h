#pragma once

#include "input/x11/x11types.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

/// A connection of one object's own to the default display, for XInput 2 key events.
class X11Connection
{
public:
    enum class XInputStatus { Usable, Missing, TooOld };

    struct KeyEvent
    {
        /// A raw button press, of the pointer, comes only to those who ask for it.
        enum class Type { RawPress, Press, Release, RawButtonPress };

        Type type;
        int keyCode;  ///< The button's number for a button.
        int deviceId; ///< Of the keyboard that it came from, not of its master.
        bool repeat;
        uint modifiers; ///< 0 in a raw event.
    };

    struct Device
    {
        int id;
        int use;
        QByteArray name;
    };

    X11Connection();
    ~X11Connection();

    /// Null if the display could not be opened. Then nothing else may be called.
    Display *display() const { return m_display; }

    bool hasExtension(const char *name) const;
    /// Must have succeeded before devices() and keyEvent().
    XInputStatus initializeXInput();
    QList<Device> devices() const;

    /// From now on the event loop calls \a processEvents when there is something for nextEvent().
    void watch(const std::function<void()> &processEvents);
    /// To be called after any request outside that function. While Xlib waits for a reply it reads events into a
    /// queue of its own, and those leave the socket silent.
    void processQueuedEventsSoon();

    /// False if there is none; does not wait.
    bool nextEvent(XEvent *event);
    /// Nothing for any other kind of event.
    std::optional<KeyEvent> keyEvent(XEvent *event) const;

private:
    Q_DISABLE_COPY_MOVE(X11Connection)

    Display *m_display;
    int m_xiOpcode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_processEvents;
};
