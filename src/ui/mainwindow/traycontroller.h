#pragma once

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

class SettingsStore;
struct ProgramStatus;

/// The tray icon with its tooltip and its menu.
class TrayController : public QObject
{
    Q_OBJECT

public:
    /// Shows the icon. Both must outlive it.
    TrayController(const SettingsStore &settings, const ProgramStatus &status);
    ~TrayController() override;

    /// For a tray that has appeared only after the icon.
    void show() { m_icon.show(); }

    /// Brings the icon and the tooltip up to date with the status and the settings.
    void refresh();
    /// The same, and the menu too, after a pause has begun, ended or grown shorter.
    void refreshPause();

    /// Takes the place of the usual tooltip until handleWarningEnded().
    void showWarningToolTip(const QString &text);
    void handleWarningEnded();

    /// Adds the entry for the set-up, once.
    void offerWaylandSetup(bool x11, bool available);

Q_SIGNALS:
    void pauseRequested(int minutes);
    void resumeRequested();
    /// The minutes that are left of the pause may be out of date.
    void pauseStatusRequested();
    void waylandSetupRequested();
    void settingsRequested();
    void manualRequested();

private:
    enum class TrayIconState { Normal, Paused, Inactive };

    void buildMenu();
    void buildPauseMenu();
    void setBusy(bool busy);
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void updateTrayIcon();
    QString trayToolTip() const;
    void setTrayToolTip(const QString &text);

    const SettingsStore &m_settings;
    const ProgramStatus &m_status;

    QMenu m_menu;
    QMenu *m_pauseMenu = nullptr;
    QAction *m_resumeAction = nullptr;
    QAction *m_setupAction = nullptr;
    QAction *m_settingsAction = nullptr;
    QList<QPointer<QAction>> m_disabledWhileBusy;

    QSystemTrayIcon m_icon;
    TrayIconState m_iconState = TrayIconState::Normal;
    bool m_tooltipShowsWarning = false;
    QTimer m_pauseCountdown;
};
