#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

class TraylessStandIn;

/// Keeps the program within reach on a desktop without a tray. It waits a little for one, then opens the settings,
/// and after those a small window on the taskbar.
class TrayFallback : public QObject
{
    Q_OBJECT

public:
    TrayFallback();
    ~TrayFallback() override;

    void waitForSystemTray();
    /// To be called when the settings window has been closed.
    void handleSettingsFinished();

Q_SIGNALS:
    void trayAppeared();
    void settingsRequested();

private:
    void lookForTray();
    void showTraylessStandIn();

    QTimer m_pollTimer;
    QElapsedTimer m_waited;
    bool m_gaveUp = false;
    std::unique_ptr<TraylessStandIn> m_standIn;
};
