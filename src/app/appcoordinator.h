#pragma once

#include "app/hotkeycontroller.h"
#include "detection/languageidentifier.h"
#include "detection/typingsampler.h"
#include "input/imestatewatcher.h"
#include "input/keylistener.h"
#include "input/layoutdetector.h"
#include "support/pausecontroller.h"
#include "ui/mainwindow/mainwindow.h"

#include <QPointer>

class Fcitx5Bridge;
class WaylandSetupDialog;

/// Owns the long-lived parts of the program and connects them. It hears keys only while detection is neither paused
/// nor in an excluded application.
class AppCoordinator : public QObject
{
    Q_OBJECT

public:
    explicit AppCoordinator(QObject *parent = nullptr);
    ~AppCoordinator() override;

    /// False if this session cannot be listened to. The user has then been told, or is being told by a card.
    bool start();
    /// For good. Harmless to repeat.
    void stop();
    bool isMonitoring() const { return m_keyListener && m_keyListener->isRunning(); }

    MainWindow &mainWindow() { return m_mainWindow; }
    /// How long the event loop should run after a failed start, for that card to be read.
    int lingerMs() const { return m_lingerMs; }

private:
    void reportStartFailure();
    void wireKeyListener();
    void wireDetector();
    void applyDetectorSettings();
    void wireLayoutDetector();
    void wireFcitx5();
    void wireWaylandFcitx5(Fcitx5Bridge *bridge);
    void wireX11Fcitx5(Fcitx5Bridge *bridge);
    /// The bridge of the Fcitx5 route in use; null on plain X11.
    Fcitx5Bridge *fcitx5Bridge() const;
    void offerFcitx5Setup(bool x11);
    /// Once Fcitx5 has told its layouts, offers the set-up's step that gives it the desktop's, on a card, once a run:
    /// where Fcitx5 has at most one keyboard layout and the desktop more.
    void watchForLayoutsToOffer(Fcitx5Bridge *bridge, bool x11);
    /// The desktop's layouts, when the connected Fcitx5 has told its group and lacks them; on X11 only while the user
    /// has not declined the set-up. Empty otherwise.
    QStringList desktopLayoutsToOffer(const Fcitx5Bridge *bridge, bool x11) const;
    /// On a KDE Wayland session, notes KDE's settings in the set-up's record now, whenever the bridge connects and
    /// whenever KDE's settings files change, with or without the set-up window: Fcitx5 may rewrite KDE's layouts as
    /// soon as KWin starts it.
    void noteKdeSettingsWhenSeen(Fcitx5Bridge *bridge);

    /// Who opens the set-up window, and why.
    enum class SetupOpening {
        ByUser,
        /// The program, while the addon is not connected. The window shows without taking the keyboard from the
        /// window that the user types in; a click gives it the keyboard.
        ForConnection,
        /// The program, at a first start, which the user has made by hand: above the settings window that the start
        /// opens, and with the keyboard, as that window has.
        AtFirstStart,
    };
    /// Opens the set-up window, or refreshes it; raises and activates it when the user asked for it.
    void runFcitx5SetupStep(SetupOpening opening);
    /// The same, whether or not the settings window is open.
    void openFcitx5Setup(SetupOpening opening);
    void wirePause();
    static void firstRunSetup();

    void handleKey(int keyCode, const QString &keyText, quintptr layoutHandle);
    void armSamplerIdleTimer();
    void refreshRuntimeMaps();
    void publishPause();

    bool shouldMonitor() const;
    void updateMonitoring();
    void applyForegroundExclusion();
    void refreshMonitoring();

    MainWindow m_mainWindow;
    LayoutDetector m_layoutDetector;
    ImeStateWatcher m_imeStateWatcher;
    LanguageIdentifier m_languageIdentifier;
    TypingSampler m_typingSampler;
    QTimer m_samplerIdleTimer;
    MismatchDetector m_detector;
    PauseController m_pause;
    HotkeyController m_hotkeys{m_mainWindow, m_detector, m_pause};
    std::unique_ptr<KeyListener> m_keyListener;
    QPointer<WaylandSetupDialog> m_setupDialog;
    /// The offer of the desktop's layouts counts as made once it is on the screen.
    enum class LayoutsOffer { NotMade, Waiting, Made };
    LayoutsOffer m_layoutsOffer = LayoutsOffer::NotMade;

    bool m_monitoringFailureReported = false;
    int m_lingerMs = 0;
};
