#include "app/appcoordinator.h"

#include "input/desktopplatform.h"
#include "support/applicationnames.h"
#include "support/autostart.h"
#include "support/sessionlog.h"
#include "ui/kit/messagedialog.h"
#include "ui/setup/waylandsetupdialog.h"

#include <QApplication>
#include <QDebug>

using namespace Qt::StringLiterals;

namespace {

constexpr int failureCardLingerMs = 8000;
/// The timer must find a sample past its time, not just at it.
constexpr int samplerSlackMs = 250;

} // namespace

AppCoordinator::AppCoordinator(QObject *parent)
    : QObject(parent)
{
    m_samplerIdleTimer.setSingleShot(true);
    // A coarse timer may be earlier than the slack allows for, and the typed text would then be kept.
    m_samplerIdleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_samplerIdleTimer, &QTimer::timeout, this,
            [this] { m_typingSampler.expireIfIdle(TypingSampler::idleLimitMs); });
}

AppCoordinator::~AppCoordinator()
{
    delete m_setupDialog;
    stop();
}

bool AppCoordinator::start()
{
    m_keyListener.reset(KeyListener::create());
    if (!m_keyListener) {
        reportStartFailure();
        return false;
    }

    wireKeyListener();
    wireDetector();
    wireLayoutDetector();
    wireFcitx5();

    m_layoutDetector.announce();
    m_imeStateWatcher.announce();

    m_hotkeys.wireHotkeys();
    wirePause();
    refreshMonitoring();

    if (m_mainWindow.isFirstRun())
        firstRunSetup();
    m_hotkeys.showStartupNotices();
    // The welcome says that they are open.
    if (m_mainWindow.isFirstRun())
        m_mainWindow.showSettings();
    return true;
}

void AppCoordinator::stop()
{
    if (m_keyListener)
        m_keyListener->stop();
    m_keyListener.reset();
}

void AppCoordinator::reportStartFailure()
{
    if (!Autostart::launchedByAutostart()) {
        MessageDialog::critical(
            nullptr, tr("This session cannot be monitored"),
            tr("zemto Tolvane could not start listening to the keyboard in this session. Its X server is Xwayland, but "
               "the session does not say it is a Wayland one (XDG_SESSION_TYPE and WAYLAND_DISPLAY are not set), and "
               "on Wayland Tolvane listens through Fcitx5.\n\nStart Tolvane from your desktop's own menu, or from a "
               "terminal of the desktop session."));
        return;
    }
    qWarning("Started by autostart on a session that cannot be monitored; leaving a toast and exiting.");
    m_mainWindow.showErrorToast(tr("Tolvane cannot run in this session"),
                                tr("Tolvane could not start listening to the keyboard here, so it has stopped. The "
                                   "manual's Troubleshooting page says what to check."));
    m_lingerMs = failureCardLingerMs;
}

void AppCoordinator::wireKeyListener()
{
    KeyListener *listener = m_keyListener.get();
    connect(&m_hotkeys.manager(), &GlobalHotkeyManager::rawKeyboardActivity, listener, &KeyListener::refresh);
    connect(listener, &KeyListener::hookHealthChanged, &m_mainWindow, &MainWindow::updateHookHealth);
    connect(listener, &KeyListener::injectedInputIgnored, &m_mainWindow, &MainWindow::updateInjectedInput);
    connect(listener, &KeyListener::error, this,
            [](const QString &message) { qWarning() << "KeyListener error:" << message; });
    connect(listener, &KeyListener::activeWindowChanged, &m_layoutDetector, &LayoutDetector::updateCurrentLayout);
    connect(listener, &KeyListener::activeLayoutChanged, &m_layoutDetector, &LayoutDetector::updateCurrentLayout);
    connect(listener, &KeyListener::activeWorkspaceChanged, &m_mainWindow, &MainWindow::handleWorkspaceChanged);

    // Queued, so that the listener is done with its events before a card is shown.
    connect(listener, &KeyListener::physicalKeyPressed, &m_mainWindow, &MainWindow::dismissTransientInfoToast,
            Qt::QueuedConnection);
    connect(listener, &KeyListener::keyPressed, this, &AppCoordinator::handleKey, Qt::QueuedConnection);
    // Behind the keys before it.
    for (const auto signal : {&KeyListener::caretMoved, &KeyListener::pointerPressed})
        connect(
            listener, signal, this, [this] { m_detector.startNewWord(); }, Qt::QueuedConnection);
}

void AppCoordinator::wireDetector()
{
    DetectionModel &model = m_detector.model();
    model.runtimeMaps().setKeymapSource([] { return DesktopPlatform::instance().layoutKeymaps(); });
    model.setRuntimeMapsEnabled(qgetenv("TOLVANE_RUNTIME_LAYOUT_MAPS") != "0");
    refreshRuntimeMaps();
    m_detector.setActiveLayout(m_layoutDetector.currentLayoutCode(), m_layoutDetector.currentLayoutHandle());
    m_detector.setInstalledLayouts(LayoutDetector::queryInstalledLayouts());

    applyDetectorSettings();
    connect(&m_mainWindow, &MainWindow::mismatchThresholdsChanged, &m_detector, &MismatchDetector::setThresholds);
    connect(&m_mainWindow, &MainWindow::warningRepeatChanged, this,
            [this](int seconds) { m_detector.setCooldownMs(seconds * 1000); });
    connect(&m_mainWindow, &MainWindow::restoreAccentsChanged, this,
            [this](bool enabled) { m_detector.model().setRestoreAccents(enabled); });
    connect(&m_mainWindow, &MainWindow::followMajorityChanged, this,
            [this](bool enabled) { m_detector.converter().setFollowMajority(enabled); });
    connect(&m_imeStateWatcher, &ImeStateWatcher::imeStateChanged, &m_detector, &MismatchDetector::setImeState);

    m_mainWindow.reportLearnedWordsLoad(model.learnedDictionary().status(), model.learnedDictionary().backupPath());
    m_mainWindow.setMismatchDetector(&m_detector);
    connect(&m_detector, &MismatchDetector::inputObserved, &m_mainWindow, &MainWindow::handleInputObserved);
    connect(&m_detector, &MismatchDetector::mismatchDetected, &m_mainWindow, &MainWindow::notifyMismatch);
    connect(&m_detector, &MismatchDetector::imeInputMismatch, &m_mainWindow, &MainWindow::notifyImeMismatch);

    connect(&m_languageIdentifier, &LanguageIdentifier::detectionCompleted, this,
            [this](const LanguageIdentifier::DetectionResult &result) {
                const bool unknown = result.languageCode == ProgramStatus::unknownLanguage;
                if (result.valid)
                    m_mainWindow.updateLanguage(unknown ? result.languageCode : result.languageName, result.confidence);
            });
    connect(&m_languageIdentifier, &LanguageIdentifier::error, this,
            [](const QString &message) { qDebug() << "Language detection error:" << message; });
}

void AppCoordinator::applyDetectorSettings()
{
    m_detector.setThresholds(m_mainWindow.mismatchStrongLen(), m_mainWindow.mismatchMinRun());
    m_detector.setCooldownMs(m_mainWindow.warningRepeatSeconds() * 1000);
    m_detector.model().setRestoreAccents(m_mainWindow.restoreAccentsEnabled());
    m_detector.converter().setFollowMajority(m_mainWindow.followMajorityEnabled());
}

void AppCoordinator::wireLayoutDetector()
{
    connect(&m_layoutDetector, &LayoutDetector::layoutChanged, this, [this](const QString &code, const QString &name) {
        qDebug().noquote() << "Layout changed to:" << code << u'(' + name + u')';
        m_mainWindow.updateLayout(code, name);
        m_detector.setActiveLayout(code, m_layoutDetector.currentLayoutHandle());
        m_imeStateWatcher.pollNow();
    });
    connect(&m_layoutDetector, &LayoutDetector::focusChanged, this, [this] {
        m_detector.resetForFocusChange();
        m_mainWindow.handleFocusChanged();
        m_imeStateWatcher.pollNow();
        m_typingSampler.clear();
    });
    connect(&m_layoutDetector, &LayoutDetector::installedLayoutsChanged, this, [this](const QStringList &codes) {
        m_detector.setInstalledLayouts(codes);
        m_imeStateWatcher.setCjkPresent(hasCjkLayout(codes));
        refreshRuntimeMaps();
    });
    m_imeStateWatcher.setCjkPresent(hasCjkLayout(LayoutDetector::queryInstalledLayouts()));

    connect(&m_layoutDetector, &LayoutDetector::foregroundAppChanged, this,
            [this](const QString &exeName, const QString &displayName) {
                m_mainWindow.updateForegroundApp(exeName, displayName);
                applyForegroundExclusion();
            });
    connect(&m_mainWindow, &MainWindow::excludedAppsChanged, this, &AppCoordinator::applyForegroundExclusion);
}

void AppCoordinator::wirePause()
{
    connect(&m_pause, &PauseController::pausedChanged, this, [this](bool paused) {
        publishPause();
        refreshMonitoring();
        if (!paused)
            m_mainWindow.showInfoToast(tr("Detection resumed"), tr("Wrong-layout warnings are active again."));
    });
    connect(&m_pause, &PauseController::expired, this, [this] {
        qInfo("Pause expired on its own; resuming detection.");
        m_mainWindow.playSuccessSound();
    });
    connect(&m_mainWindow, &MainWindow::pauseRequested, this, [this](int minutes) {
        m_pause.pauseFor(minutes);
        publishPause();
    });
    connect(&m_mainWindow, &MainWindow::resumeRequested, &m_pause, &PauseController::resume);
    connect(&m_mainWindow, &MainWindow::pauseStatusRequested, this, &AppCoordinator::publishPause);
}

void AppCoordinator::firstRunSetup()
{
    if (Autostart::isEnabled() || Autostart::setEnabled(true))
        qInfo("First run: start with sign-in is on.");
    else
        qWarning("First run: start with sign-in could not be switched on.");
}

void AppCoordinator::handleKey(int /*keyCode*/, const QString &keyText, quintptr layoutHandle)
{
    m_layoutDetector.observeLayoutHandle(layoutHandle);
    if (const QString code = layoutCodeForHandle(layoutHandle); !code.isEmpty())
        m_detector.setActiveLayout(code, layoutHandle);
    m_detector.processKey(keyText);

    if (m_detector.isExcluded())
        return;
    if (const std::optional<QString> sample = m_typingSampler.add(keyText))
        m_languageIdentifier.detect(*sample);
    armSamplerIdleTimer();
}

void AppCoordinator::armSamplerIdleTimer()
{
    m_samplerIdleTimer.start(TypingSampler::idleLimitMs + samplerSlackMs);
}

void AppCoordinator::refreshRuntimeMaps()
{
    const bool enabled = m_detector.model().runtimeMapsEnabled();
    const bool built = m_detector.model().refreshRuntimeMaps();
    const QStringList installed = LayoutDetector::queryInstalledLayouts();
    if (enabled && !built && (installed.contains(u"uk") || installed.contains(u"ar"))) {
        qWarning("Runtime layout maps could not be generated: Ukrainian/Arabic detection is unavailable and other "
                 "pairs fall back to the static tables.");
    }
    m_mainWindow.updateRuntimeMapping(enabled, built);
}

void AppCoordinator::publishPause()
{
    m_mainWindow.setDetectionPaused(m_pause.isPaused(), m_pause.remainingMinutes());
}

bool AppCoordinator::shouldMonitor() const
{
    return !m_pause.isPaused() && !m_mainWindow.isAppExcluded(m_mainWindow.currentForegroundExe());
}

void AppCoordinator::updateMonitoring()
{
    if (!m_keyListener)
        return;
    if (!shouldMonitor()) {
        if (isMonitoring())
            m_keyListener->stop();
        m_mainWindow.setDetectionActive(false, isOwnApplication(m_mainWindow.currentForegroundExe()));
        return;
    }

    const bool active = isMonitoring() || m_keyListener->start();
    m_mainWindow.setDetectionActive(active);
    if (!active && !std::exchange(m_monitoringFailureReported, true)) {
        MessageDialog::warning(nullptr, tr("Keyboard monitoring inactive"),
                               tr("zemto Tolvane could not start monitoring the keyboard.\n\nWrong-layout detection is "
                                  "inactive. See the log for details:\n%1")
                                   .arg(SessionLog::filePath()));
    }
}

void AppCoordinator::applyForegroundExclusion()
{
    const bool excluded = m_mainWindow.isAppExcluded(m_mainWindow.currentForegroundExe());
    m_detector.setExcluded(excluded);
    if (excluded)
        m_typingSampler.clear();
    updateMonitoring();
}

void AppCoordinator::refreshMonitoring()
{
    m_hotkeys.reapplyHotkeysIfChanged();
    if (!m_pause.isPaused()) {
        applyForegroundExclusion();
        return;
    }
    m_detector.reset();
    m_typingSampler.clear();
    updateMonitoring();
}
