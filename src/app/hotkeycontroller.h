#pragma once

#include "hotkeys/globalhotkeymanager.h"
#include "hotkeys/hotkeycoordinator.h"

#include <optional>

class MainWindow;
class MismatchDetector;
class PauseController;

/// Keeps the registered hotkeys in step with the settings and the pause, runs their actions, and tells the user of
/// those that cannot work.
class HotkeyController : public QObject
{
public:
    /// All must outlive it. Nothing is registered yet.
    HotkeyController(MainWindow &mainWindow, MismatchDetector &detector, PauseController &pause);

    GlobalHotkeyManager &manager() { return m_manager; }

    void wireHotkeys();
    /// Registers them the first time, and again once a pause has begun or ended.
    void reapplyHotkeysIfChanged();
    /// One card for the welcome and for the problems so far. From then on problems are told at once.
    void showStartupNotices();

private:
    enum class Report { Problems, Nothing };

    void applyHotkeys(bool captureMode, Report report);
    void reportHotkeyState(const HotkeyCoordinator::ApplyResult &result);
    void showNotice(const HotkeyCoordinator::Notice &notice);
    void dispatch(int id);
    void actOnSelection(bool enabled, void (MainWindow::*action)());

    MainWindow &m_mainWindow;
    MismatchDetector &m_detector;
    PauseController &m_pause;
    GlobalHotkeyManager m_manager;
    HotkeyCoordinator m_coordinator{&m_manager};

    std::optional<bool> m_pausedWhenApplied;
    bool m_captureMode = false;
    bool m_startupNoticesPending = true;
    HotkeyCoordinator::NoticeInput m_pendingNotice;
};
