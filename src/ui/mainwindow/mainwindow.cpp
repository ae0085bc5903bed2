#include "ui/mainwindow/mainwindow.h"

#include "ui/kit/desktopcolorscheme.h"
#include "ui/kit/theme.h"
#include "ui/kit/tooltips.h"
#include "ui/settings/settingsdialog.h"

#include <QApplication>
#include <QDebug>

using CardKind = ToastCoordinator::CardKind;

MainWindow::MainWindow(QObject *parent, ClipboardWorkflow *workflow)
    : QObject(parent)
    , m_clipboard(workflow ? workflow : new ClipboardWorkflow(QGuiApplication::clipboard()))
    , m_cards(settings())
    , m_sounds(settings())
    , m_tray(settings(), m_status)
    , m_warnings(parts())
    , m_learning(parts())
    , m_selectionActions(parts(), m_warnings, m_learning)
{
    m_clipboard->setParent(this);
    connectTray();
    connectCard();

    recallSwitchingVerdict();
    connect(&m_warnings, &WarningController::switchingOverridden, this, &MainWindow::storeSwitchingVerdict);

    Theme::installCustomTooltips();
    MainWindow::applyTheme();
    connect(DesktopColorScheme::instance(), &DesktopColorScheme::changed, this, [this] {
        if (Theme::modeFromName(effectiveTheme()) == Theme::Mode::System)
            applyTheme();
    });

    for (const ConfigFile::Problem &problem : m_config.problems())
        QTimer::singleShot(0, this, [this, problem] { showWarningToast(problem.title, problem.message); });
}

MainWindow::~MainWindow()
{
    if (m_settingsDialog)
        m_settingsDialog->disconnect(this);
    delete m_settingsDialog;
    saveConfig();
    // A card that is still up says so as it goes, which is after most of those who listen have gone.
    disconnect(&m_cards.card(), &Notification::dismissed, nullptr, nullptr);
    disconnect(&m_cards.card(), &Notification::hoverChanged, nullptr, nullptr);
}

bool MainWindow::applySettings(SettingsStore &draft, QString *error)
{
    if (!m_config.applySettings(draft, error))
        return false;
    m_tray.refresh();
    return true;
}

void MainWindow::applyTheme()
{
    const Theme::Mode mode = Theme::modeFromName(effectiveTheme());
    const Theme::Palette palette = Theme::paletteFor(mode);
    Theme::apply(qApp, palette);
    qInfo().noquote() << "Theme applied:" << Theme::modeName(mode)
                      << "(resolved:" << (palette == Theme::Palette::Light ? "light" : "dark") << ")";
}

void MainWindow::previewTheme(const QString &name)
{
    m_themePreview = name == settings().theme() ? QString() : name;
    applyTheme();
}

void MainWindow::endThemePreview(bool reapply)
{
    if (!std::exchange(m_themePreview, {}).isEmpty() && reapply)
        applyTheme();
}

void MainWindow::testErrorSound(bool /*useSystemSound*/, const QString &id, double volume)
{
    m_sounds.testErrorSound(id, volume);
}

void MainWindow::testSuccessSound(bool /*useSystemSound*/, const QString &id, double volume)
{
    m_sounds.testSuccessSound(id, volume);
}

void MainWindow::setMismatchDetector(MismatchDetector *detector)
{
    m_detector = detector;
    m_learning.setModel(detector ? &detector->model() : nullptr);
    m_selectionActions.setMismatchDetector(detector);
}

void MainWindow::updateLanguage(const QString &language, double confidence)
{
    m_status.language = language;
    m_status.confidence = confidence;
    refreshStatus();
}

void MainWindow::updateLayout(const QString &layoutCode, const QString &layoutName)
{
    const bool layoutWasKnown = !std::exchange(m_status.layoutCode, layoutCode).isEmpty();
    m_status.layoutName = layoutName;
    m_warnings.handleLayoutChanged(layoutWasKnown);
    refreshStatus();
}

void MainWindow::updateForegroundApp(const QString &exeName, const QString &displayName)
{
    m_status.foregroundExe = exeName;
    m_status.foregroundDisplayName = displayName;
    refreshStatus();
}

void MainWindow::setDetectionActive(bool active, bool becauseOwnWindow)
{
    using Capture = ProgramStatus::Capture;

    // A stop on purpose does not wipe out a failure: the user opens Settings in order to learn of it.
    const bool onPurpose = becauseOwnWindow || m_status.paused || isAppExcluded(m_status.foregroundExe);
    if (active)
        m_status.capture = Capture::Running;
    else if (!onPurpose)
        m_status.capture = Capture::Failed;
    else if (m_status.capture == Capture::Running)
        m_status.capture = Capture::Stopped;
    m_tray.refresh();
    refreshStatus();
}

void MainWindow::setDetectionPaused(bool paused, int minutesRemaining)
{
    m_status.paused = paused;
    m_status.minutesRemaining = paused ? minutesRemaining : 0;
    m_tray.refreshPause();
    refreshStatus();
    qInfo() << "Detection paused=" << paused << "minutes=" << minutesRemaining;
}

void MainWindow::updateHookHealth(bool alive, qlonglong lastEventAgeMs, int reinstallCount)
{
    m_status.hookAlive = alive;
    m_status.lastHookEventAgeMs = lastEventAgeMs;
    m_status.hookReinstalls = reinstallCount;
    refreshStatus();
}

void MainWindow::updateInjectedInput(int sinceLastReport, qlonglong /*total*/)
{
    if (std::exchange(m_status.injectedKeystrokes, sinceLastReport) != sinceLastReport)
        refreshStatus();
}

void MainWindow::updateRuntimeMapping(bool enabled, bool built)
{
    m_status.layoutMapsEnabled = enabled;
    m_status.layoutMapsBuilt = built;
    refreshStatus();
}

void MainWindow::notifyMismatch(const QString &intendedLang, const QString & /*currentLang*/,
                                const QString &suggestedLayout, const QString &sample, const QString &corrected)
{
    m_learning.noteWarnedWord(sample);
    const bool known = m_detector && m_detector->model().isKnownWord(intendedLang, corrected);
    m_warnings.notifyMismatch({intendedLang, suggestedLayout, sample, corrected, known});
}

void MainWindow::notifyImeMismatch(const QString &imeLang, const QString &sample)
{
    m_warnings.notifyImeMismatch(imeLang, sample);
}

void MainWindow::handleFocusChanged()
{
    m_warnings.handleFocusChanged();
    updateLanguage(ProgramStatus::unknownLanguage, 0);
}

bool MainWindow::offerWouldChangeNothing(const QString &currentLayout, const QString &convertedLanguage)
{
    return WarningController::offerWouldChangeNothing(currentLayout, convertedLanguage);
}

void MainWindow::showHotkeyChangeToast(const QString &title, const QString &message)
{
    m_cards.showHotkeyChangeToast(title, message);
}

void MainWindow::showHotkeyProblemToast(const QString &title, const QString &message)
{
    m_cards.showHotkeyProblemToast(title, message);
}

void MainWindow::reportLearnedWordsLoad(MismatchDetector::LearnedWordsStatus status, const QString &backupPath)
{
    QTimer::singleShot(0, this, [this, status, backupPath] { m_learning.reportLearnedWordsLoad(status, backupPath); });
}

void MainWindow::showSettings()
{
    if (m_status.paused)
        Q_EMIT pauseStatusRequested();
    if (!m_settingsDialog)
        openSettingsDialog();
    m_settingsDialog->raise();
    m_settingsDialog->activateWindow();
}

void MainWindow::showHotkeySettings()
{
    showSettings();
    m_settingsDialog->selectPage(SettingsDialog::HotkeysRow);
}

void MainWindow::recordEulaAcceptance(const QString &version, const QString &acceptedAt)
{
    m_config.settings().setEulaAccepted(version, acceptedAt);
    if (saveConfig()) {
        qInfo().noquote() << "License agreement" << version << "accepted.";
    } else {
        qWarning().noquote() << "License agreement" << version
                             << "accepted, but it could not be saved; it will be asked for again at the next start.";
    }
}

int MainWindow::mismatchStrongLen() const
{
    return settings().sensitivityStrongLen(MismatchDetector::thresholdsForSensitivity(mismatchSensitivity()).strongLen);
}

int MainWindow::mismatchMinRun() const
{
    return settings().sensitivityMinRun(MismatchDetector::thresholdsForSensitivity(mismatchSensitivity()).minRun);
}

QList<HotkeyCoordinator::Binding> MainWindow::hotkeyBindings() const
{
    return HotkeyCoordinator::bindingsFromSettings(settings());
}

bool MainWindow::takeFcitx5SetupOffer()
{
    if (fcitx5SetupOffered())
        return false;
    m_config.settings().setFcitx5SetupOffered(true);
    saveConfig();
    return true;
}

void MainWindow::offerDesktopLayouts(const QString &layouts)
{
    m_cards.showSetupOffer(tr("Give Fcitx5 your keyboard layouts?"),
                           tr("Fcitx5 has no second keyboard layout to switch to. Tolvane can give it your desktop's "
                              "layouts: %1.")
                               .arg(layouts),
                           tr("Set up…"));
}

void MainWindow::setFcitx5SetupDeclined(bool declined)
{
    storeFcitx5SetupDeclined(declined, declined ? "Fcitx5 setup: \"Not now\"; it opens from the tray menu only."
                                                : "Fcitx5 setup: opened from the tray; it may open by itself again.");
}

void MainWindow::storeFcitx5SetupDeclined(bool declined, const char *why)
{
    if (declined == fcitx5SetupDeclined())
        return;
    m_config.settings().setFcitx5SetupDeclined(declined);
    saveConfig();
    qInfo() << why;
}

void MainWindow::acceptSetupOffer()
{
    m_cards.acceptSetupOffer();
    storeFcitx5SetupDeclined(false, "Fcitx5 setup: opened from the card; it may open by itself again.");
    Q_EMIT waylandSetupRequested();
}

MainWindowParts MainWindow::parts()
{
    return {settings(), m_status, *m_clipboard, m_cards, m_sounds, m_tray};
}

void MainWindow::connectTray()
{
    connect(&m_tray, &TrayController::pauseRequested, this, &MainWindow::pauseRequested);
    connect(&m_tray, &TrayController::resumeRequested, this, &MainWindow::resumeRequested);
    connect(&m_tray, &TrayController::pauseStatusRequested, this, &MainWindow::pauseStatusRequested);
    connect(&m_tray, &TrayController::waylandSetupRequested, this, [this] {
        setFcitx5SetupDeclined(false);
        Q_EMIT waylandSetupRequested();
    });
    connect(&m_tray, &TrayController::settingsRequested, this, &MainWindow::showSettings);
    connect(&m_tray, &TrayController::manualRequested, this, &MainWindow::openManual);
    connect(&m_cards.toasts(), &ToastCoordinator::warningEnded, &m_tray, &TrayController::handleWarningEnded);

    connect(&m_trayFallback, &TrayFallback::trayAppeared, &m_tray, &TrayController::show);
    connect(&m_trayFallback, &TrayFallback::settingsRequested, this, &MainWindow::showSettings);
    m_trayFallback.waitForSystemTray();
}

void MainWindow::connectCard()
{
    const Notification *card = &m_cards.card();
    connect(card, &Notification::clicked, this, &MainWindow::handleCardClick);
    connect(card, &Notification::actionClicked, this, &MainWindow::handleCardAction);
    // A text stays on the clipboard for as long as the user is reading about it.
    connect(card, &Notification::hoverChanged, m_clipboard, &ClipboardWorkflow::pauseHandBack);

    connect(m_clipboard, &ClipboardWorkflow::restoreFailed, this, [this] {
        showWarningToast(tr("Clipboard not restored"), tr("Your previous clipboard could not be written back. The "
                                                          "clipboard still holds what the last action put there."));
    });
}

void MainWindow::handleCardClick()
{
    switch (m_cards.toasts().kind()) {
    case CardKind::MismatchWarning:
        m_warnings.handleMismatchCardClick();
        break;
    case CardKind::ImeWarning:
        m_warnings.turnOffImeFromWarning();
        break;
    case CardKind::HotkeyNotice:
        m_cards.endNotice();
        showHotkeySettings();
        break;
    case CardKind::SettingsNotice:
        m_cards.endNotice();
        showSettings();
        break;
    case CardKind::SetupOffer:
        acceptSetupOffer();
        break;
    default:
        break;
    }
}

void MainWindow::handleCardAction()
{
    switch (m_cards.toasts().kind()) {
    case CardKind::MismatchWarning:
        m_learning.learnLastMismatch();
        break;
    case CardKind::ImeWarning:
        m_warnings.turnOffImeFromWarning();
        break;
    case CardKind::LearnOffer:
        m_learning.acceptLearnOffer();
        break;
    case CardKind::SwitchOffer:
        m_warnings.acceptSwitchOffer();
        break;
    case CardKind::SetupOffer:
        acceptSetupOffer();
        break;
    default:
        break;
    }
}

void MainWindow::openSettingsDialog()
{
    auto *dialog = new SettingsDialog(&m_config.settings(), m_detector, this, m_status.foregroundExe,
                                      m_status.foregroundDisplayName);
    m_settingsDialog = dialog;
    m_cards.setSettingsOpen(true);

    connect(dialog, &SettingsDialog::mismatchThresholdsChanged, this, &MainWindow::mismatchThresholdsChanged);
    connect(dialog, &SettingsDialog::restoreAccentsChanged, this, &MainWindow::restoreAccentsChanged);
    connect(dialog, &SettingsDialog::warningRepeatChanged, this, &MainWindow::warningRepeatChanged);
    connect(dialog, &SettingsDialog::followMajorityChanged, this, &MainWindow::followMajorityChanged);
    connect(dialog, &SettingsDialog::excludedAppsChanged, this, &MainWindow::excludedAppsChanged);
    connect(dialog, &SettingsDialog::hotkeySettingsChanged, this, &MainWindow::hotkeySettingsChanged);
    connect(dialog, &SettingsDialog::hotkeyCaptureModeChanged, this, &MainWindow::hotkeyCaptureModeChanged);

    connect(dialog, &QObject::destroyed, this, [this] { m_cards.setSettingsOpen(false); });
    connect(dialog, &QObject::destroyed, this, &MainWindow::settingsClosed, Qt::QueuedConnection);
    // Queued, or a quit would close the window only to be stopped by the one that takes its place.
    connect(dialog, &QDialog::finished, &m_trayFallback, &TrayFallback::handleSettingsFinished, Qt::QueuedConnection);

    refreshStatus();
    dialog->show();
}

void MainWindow::recallSwitchingVerdict() const
{
    const QString session = LayoutSwitcher::sessionKey();
    LayoutSwitcher::setSwitchingOverridden(!session.isEmpty() && session == settings().layoutSwitchingOverriddenIn());
}

void MainWindow::storeSwitchingVerdict()
{
    const QString session = LayoutSwitcher::sessionKey();
    if (session.isEmpty() || session == settings().layoutSwitchingOverriddenIn())
        return;
    m_config.settings().setLayoutSwitchingOverriddenIn(session);
    saveConfig();
    Q_EMIT layoutSwitchTakenBack();
}

QString MainWindow::effectiveTheme() const
{
    return m_themePreview.isEmpty() ? settings().theme() : m_themePreview;
}

void MainWindow::refreshStatus()
{
    if (m_settingsDialog)
        m_settingsDialog->updateStatusPage(describeStatus(m_status, settings()));
}
