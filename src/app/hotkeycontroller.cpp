#include "app/hotkeycontroller.h"

#include "support/pausecontroller.h"
#include "ui/mainwindow/mainwindow.h"

using Action = HotkeyCoordinator::Action;

HotkeyController::HotkeyController(MainWindow &mainWindow, MismatchDetector &detector, PauseController &pause)
    : m_mainWindow(mainWindow)
    , m_detector(detector)
    , m_pause(pause)
{
}

void HotkeyController::wireHotkeys()
{
    connect(&m_mainWindow, &MainWindow::hotkeySettingsChanged, this,
            [this] { applyHotkeys(m_captureMode, Report::Problems); });
    connect(&m_mainWindow, &MainWindow::hotkeyCaptureModeChanged, this, [this](bool active) {
        m_captureMode = active;
        applyHotkeys(active, Report::Nothing);
    });
    connect(&m_manager, &GlobalHotkeyManager::hotkeyPressed, this, &HotkeyController::dispatch);
}

void HotkeyController::reapplyHotkeysIfChanged()
{
    if (m_pausedWhenApplied != m_pause.isPaused())
        applyHotkeys(m_captureMode, Report::Problems);
}

void HotkeyController::showStartupNotices()
{
    m_startupNoticesPending = false;
    m_pendingNotice.welcome = m_mainWindow.isFirstRun();
    showNotice(HotkeyCoordinator::composeNotice(std::exchange(m_pendingNotice, {})));
}

void HotkeyController::applyHotkeys(bool captureMode, Report report)
{
    m_pausedWhenApplied = m_pause.isPaused();
    const HotkeyCoordinator::ApplyResult result =
        m_coordinator.apply({.paused = m_pause.isPaused(), .captureMode = captureMode}, m_mainWindow.hotkeyBindings());
    m_mainWindow.setClaimedHotkeyCombos(result.claimedCombos);
    if (report == Report::Problems)
        reportHotkeyState(result);
}

void HotkeyController::reportHotkeyState(const HotkeyCoordinator::ApplyResult &result)
{
    const HotkeyCoordinator::Problems &problems = result;
    // A clean result must not take the place of problems that wait for the start-up notice.
    if (problems.reserved.isEmpty() && problems.unavailable.isEmpty() && problems.duplicates.isEmpty()
        && problems.invalid.isEmpty()) {
        return;
    }
    const HotkeyCoordinator::NoticeInput input = {
        problems, false, HotkeyCoordinator::modifierText(GlobalHotkeyManager::layoutSwitchModifiers())};
    if (m_startupNoticesPending)
        m_pendingNotice = input;
    else
        showNotice(HotkeyCoordinator::composeNotice(input));
}

void HotkeyController::showNotice(const HotkeyCoordinator::Notice &notice)
{
    switch (notice.kind) {
    case HotkeyCoordinator::NoticeKind::None:
        break;
    case HotkeyCoordinator::NoticeKind::Welcome:
        m_mainWindow.showWelcomeToast(notice.title, notice.message);
        break;
    case HotkeyCoordinator::NoticeKind::WelcomeWithProblems:
        m_mainWindow.showHotkeyChangeToast(notice.title, notice.message);
        break;
    case HotkeyCoordinator::NoticeKind::ShortcutProblem:
        m_mainWindow.showHotkeyProblemToast(notice.title, notice.message);
        break;
    }
}

void HotkeyController::dispatch(int id)
{
    Action action{};
    if (!HotkeyCoordinator::actionForHotkeyId(id, &action))
        return;

    switch (action) {
    case Action::Learn:
        actOnSelection(m_mainWindow.learnHotkeyEnabled(), &MainWindow::learnSelectedText);
        break;
    case Action::Convert:
        actOnSelection(m_mainWindow.convertHotkeyEnabled(), &MainWindow::convertSelectedText);
        break;
    case Action::Replace:
        actOnSelection(m_mainWindow.replaceHotkeyEnabled(), &MainWindow::replaceSelectedText);
        break;
    case Action::SwitchLayout:
        if (m_mainWindow.switchHotkeyEnabled())
            m_mainWindow.switchToSuggestedLayout();
        break;
    case Action::NotMistake:
        if (m_mainWindow.notMistakeHotkeyEnabled())
            m_mainWindow.learnLastMismatch();
        break;
    case Action::Pause:
        if (m_mainWindow.pauseHotkeyEnabled())
            m_pause.toggle();
        break;
    }
}

void HotkeyController::actOnSelection(bool enabled, void (MainWindow::*action)())
{
    if (!enabled)
        return;
    m_detector.selectionHandled();
    (m_mainWindow.*action)();
}
