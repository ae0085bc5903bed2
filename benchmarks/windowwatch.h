#pragma once

#include "input/x11/x11types.h"

#include <QHash>

#include <chrono>
#include <optional>

/// Sees, on a connection of its own to the display, when a window of one process comes onto the screen and goes. The
/// times are those of the monotonic clock at which the server's news arrived.
class WindowWatch
{
public:
    using Clock = std::chrono::steady_clock;

    struct Appearance
    {
        Clock::time_point mapped;
        /// The first drawing into the window after it was mapped.
        Clock::time_point painted;
    };

    explicit WindowWatch(qint64 processId);
    ~WindowWatch();

    /// Waits for a window of the process to be mapped and drawn into. Empty if that takes longer than \a timeout.
    std::optional<Appearance> waitForAppearance(std::chrono::milliseconds timeout);
    /// Waits for the window that appeared last to be unmapped.
    bool waitForDisappearance(std::chrono::milliseconds timeout);

private:
    Q_DISABLE_COPY_MOVE(WindowWatch)

    enum class Stage { Hidden, Mapped, Painted };

    /// Until \a stage is reached or the time is up.
    bool reach(Stage stage, Clock::time_point deadline);
    void handle(const XEvent &event, Clock::time_point arrival);
    void adoptExistingWindows(quintptr window, int depth);
    void adopt(quintptr window);
    bool belongsToProcess(quintptr window) const;
    void forgetDamage(quintptr window);

    Display *m_display;
    qint64 m_processId;
    int m_damageEventBase = 0;
    QHash<quintptr, quintptr> m_damageOf; ///< For each adopted window.
    quintptr m_shown = 0;
    Stage m_stage = Stage::Hidden;
    Appearance m_appearance;
};
