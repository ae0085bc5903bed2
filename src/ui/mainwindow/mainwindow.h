#pragma once

#include "detection/mismatchdetector.h"
#include "hotkeys/hotkeycoordinator.h"
#include "ui/mainwindow/bundleddocuments.h"
#include "ui/mainwindow/cardpresenter.h"
#include "ui/mainwindow/configfile.h"
#include "ui/mainwindow/programstatus.h"
#include "ui/mainwindow/selectionactions.h"
#include "ui/mainwindow/soundplayer.h"
#include "ui/mainwindow/traycontroller.h"
#include "ui/mainwindow/trayfallback.h"
#include "ui/mainwindow/warningcontroller.h"
#include "ui/mainwindow/wordlearning.h"

class SettingsDialog;

/// All that the user sees and hears of the running program, and its live settings. Despite the name it is no widget:
/// it is the front of the classes in this folder, which do the work.
class MainWindow : public QObject, public SettingsHost
{
    Q_OBJECT

public:
    /// Takes the workflow over. Without one it works on the application's clipboard.
    explicit MainWindow(QObject *parent = nullptr, ClipboardWorkflow *workflow = nullptr);
    ~MainWindow() override;

    bool saveConfig(QString *error = nullptr) const { return m_config.saveConfig(error); }
    bool applySettings(SettingsStore &draft, QString *error) override;

    void applyTheme() override;
    void previewTheme(const QString &name) override;
    void endThemePreview(bool reapply) override;
    void clearThemePreview() override { m_themePreview.clear(); }

    bool systemSoundAvailable() const override { return false; }
    QList<SoundChoice> errorSoundChoices() const override { return SoundPlayer::errorSoundChoices(); }
    QList<SoundChoice> successSoundChoices() const override { return SoundPlayer::successSoundChoices(); }
    void setErrorSound(const QString &id, double volume) override { m_sounds.setErrorSound(id, volume); }
    void setSuccessSound(const QString &id, double volume) override { m_sounds.setSuccessSound(id, volume); }
    void testErrorSound(bool useSystemSound, const QString &id, double volume) override;
    void testSuccessSound(bool useSystemSound, const QString &id, double volume) override;
    void playSuccessSound() { m_sounds.playSuccessSound(); }

    void openManual() override { m_documents.openManual(); }
    void openThirdPartyLicenses() const override { BundledDocuments::openThirdPartyLicenses(); }

Q_SIGNALS:
    void settingsClosed();
    void mismatchThresholdsChanged(int strongLen, int minRun);
    void restoreAccentsChanged(bool enabled);
    void warningRepeatChanged(int seconds);
    void followMajorityChanged(bool enabled);
    void excludedAppsChanged();
    void hotkeySettingsChanged();
    void hotkeyCaptureModeChanged(bool active);

    void pauseRequested(int minutes);
    void resumeRequested();
    /// To be answered with setDetectionPaused().
    void pauseStatusRequested();
    /// The user opened the set-up, from the tray menu or the card; it is no longer declined by then.
    void waylandSetupRequested();
    /// This desktop has been found, for the first time, to take layout switches back.
    void layoutSwitchTakenBack();

public Q_SLOTS:
    // The state of the program

    void setMismatchDetector(MismatchDetector *detector);
    void updateLanguage(const QString &language, double confidence);
    void updateLayout(const QString &layoutCode, const QString &layoutName);
    void updateForegroundApp(const QString &exeName, const QString &displayName);
    QString currentForegroundExe() const { return m_status.foregroundExe; }
    /// Inactive counts as a failure unless there is a reason for it, so tell of a pause or an application first.
    void setDetectionActive(bool active, bool becauseOwnWindow = false);
    void setDetectionPaused(bool paused, int minutesRemaining);
    void updateHookHealth(bool alive, qlonglong lastEventAgeMs, int reinstallCount);
    void updateInjectedInput(int sinceLastReport, qlonglong total);
    void updateRuntimeMapping(bool enabled, bool built);
    void setClaimedHotkeyCombos(const QSet<QString> &combos) { m_claimedHotkeyCombos = combos; }
    QSet<QString> claimedHotkeyCombos() const override { return m_claimedHotkeyCombos; }

    // Warnings

    void notifyMismatch(const QString &intendedLang, const QString &currentLang, const QString &suggestedLayout,
                        const QString &sample, const QString &corrected);
    void notifyImeMismatch(const QString &imeLang, const QString &sample);
    void handleInputObserved(bool reachedBoundary) { m_warnings.handleInputObserved(reachedBoundary); }
    void handleFocusChanged();
    void handleWorkspaceChanged() { m_warnings.handleWorkspaceChanged(); }
    static bool offerWouldChangeNothing(const QString &currentLayout, const QString &convertedLanguage);

    // What the hotkeys do

    void switchToSuggestedLayout() { m_warnings.switchToSuggestedLayout(); }
    void learnLastMismatch() { m_learning.learnLastMismatch(); }
    void learnSelectedText() { m_selectionActions.learnSelectedText(); }
    void convertSelectedText() { m_selectionActions.convertSelectedText(); }
    void replaceSelectedText() { m_selectionActions.replaceSelectedText(); }
    /// Selected text is read and replaced through the Fcitx5 addon while it is connected; with \a clipboardFallback,
    /// through the clipboard where the addon cannot read it.
    void setWaylandSelection(Fcitx5Selection *selection, bool clipboardFallback = false)
    {
        m_selectionActions.setFcitx5Selection(selection, clipboardFallback);
    }

    // Cards

    void showInfoToast(const QString &title, const QString &message) { m_cards.showInfoToast(title, message); }
    void showWelcomeToast(const QString &title, const QString &message) { m_cards.showWelcomeToast(title, message); }
    void showWarningToast(const QString &title, const QString &message) { m_cards.showWarningToast(title, message); }
    void showErrorToast(const QString &title, const QString &message) { m_cards.showErrorToast(title, message); }
    void showHotkeyChangeToast(const QString &title, const QString &message);
    void showHotkeyProblemToast(const QString &title, const QString &message);
    void dismissTransientInfoToast() { m_cards.dismissTransientInfoToast(); }
    static bool levelYieldsToTyping(Notification::Type level) { return CardPresenter::levelYieldsToTyping(level); }
    void afterCurrentCard(const std::function<void()> &then) { m_cards.afterCurrentCard(then); }
    /// The card comes once the event loop runs.
    void reportLearnedWordsLoad(MismatchDetector::LearnedWordsStatus status, const QString &backupPath);

    // Settings

    /// Opens the window, or raises it.
    void showSettings();
    void showHotkeySettings();
    bool settingsOpen() const { return !m_settingsDialog.isNull(); }

    bool isFirstRun() const { return m_config.isFirstRun(); }
    void recordEulaAcceptance(const QString &version, const QString &acceptedAt);
    bool debugLoggingEnabled() const { return settings().logDebug(); }
    bool isAppExcluded(const QString &exeName) const { return settings().isAppExcluded(exeName); }
    QString mismatchSensitivity() const { return settings().sensitivity(); }
    int mismatchStrongLen() const override;
    int mismatchMinRun() const override;
    bool restoreAccentsEnabled() const { return settings().restoreAccents(); }
    int warningRepeatSeconds() const { return settings().warningRepeatSeconds(); }
    bool followMajorityEnabled() const { return settings().convertFollowsMajority(); }

    QList<HotkeyCoordinator::Binding> hotkeyBindings() const;
    bool learnHotkeyEnabled() const { return settings().hotkeyLearnEnabled(); }
    bool convertHotkeyEnabled() const { return settings().hotkeyConvertEnabled(); }
    bool replaceHotkeyEnabled() const { return settings().hotkeyReplaceEnabled(); }
    bool switchHotkeyEnabled() const { return settings().hotkeySwitchEnabled(); }
    bool notMistakeHotkeyEnabled() const { return settings().hotkeyNotmistakeEnabled(); }
    bool pauseHotkeyEnabled() const { return settings().hotkeyPauseEnabled(); }
    QString learnHotkeyCombo() const { return settings().hotkeyLearn(); }
    QString convertHotkeyCombo() const { return settings().hotkeyConvert(); }
    QString replaceHotkeyCombo() const { return settings().hotkeyReplace(); }
    QString switchHotkeyCombo() const { return settings().hotkeySwitch(); }
    QString notMistakeHotkeyCombo() const { return settings().hotkeyNotmistake(); }
    QString pauseHotkeyCombo() const { return settings().hotkeyPause(); }

    // The Fcitx5 set-up

    void offerWaylandSetup(bool x11 = false, bool available = true) { m_tray.offerWaylandSetup(x11, available); }
    /// True the first time only.
    bool takeFcitx5SetupOffer();
    bool fcitx5SetupOffered() const { return settings().fcitx5SetupOffered(); }
    bool fcitx5SetupDeclined() const { return settings().fcitx5SetupDeclined(); }
    /// "Not now" in the set-up (true), or the set-up opened from the tray menu (false).
    void setFcitx5SetupDeclined(bool declined);
    /// Offers, on a card that takes no keys from the field being typed in, to give Fcitx5 the desktop's keyboard
    /// layouts (such as "us, ru"). Taking it up asks for the set-up (waylandSetupRequested).
    void offerDesktopLayouts(const QString &layouts);
    /// The offer has nothing left to answer: it goes, from the card or from its turn after the card on show.
    void withdrawDesktopLayoutsOffer() { m_cards.withdrawSetupOffer(); }

private:
    const SettingsStore &settings() const { return m_config.settings(); }
    MainWindowParts parts();

    void connectTray();
    void connectCard();
    void handleCardClick();
    void handleCardAction();
    /// Stores and logs a change, with the line that says why.
    void storeFcitx5SetupDeclined(bool declined, const char *why);
    /// "Set up…" on the card.
    void acceptSetupOffer();

    void openSettingsDialog();
    void recallSwitchingVerdict() const;
    void storeSwitchingVerdict();
    QString effectiveTheme() const;
    void refreshStatus();

    ConfigFile m_config;
    ProgramStatus m_status;
    QString m_themePreview; ///< Empty for none.
    QSet<QString> m_claimedHotkeyCombos;
    MismatchDetector *m_detector = nullptr;

    ClipboardWorkflow *const m_clipboard;
    CardPresenter m_cards;
    SoundPlayer m_sounds;
    TrayController m_tray;
    TrayFallback m_trayFallback;
    WarningController m_warnings;
    WordLearning m_learning;
    SelectionActions m_selectionActions;
    BundledDocuments m_documents;
    QPointer<SettingsDialog> m_settingsDialog; ///< Deletes itself when closed.
};
