#include "ui/mainwindow/trayfallback.h"

#include "ui/kit/messagedialog.h"
#include "ui/kit/traylessstandin.h"
#include "ui/mainwindow/mainwindowtext.h"

#include <QDebug>
#include <QSystemTrayIcon>

using namespace std::chrono_literals;

namespace {

constexpr auto pollInterval = 1s;
constexpr qint64 longestWaitMs = 5000;

bool userPrefersToQuit()
{
    return MessageDialog::question(
        nullptr, MainWindowText::tr("No system tray"),
        MainWindowText::tr("Tolvane keeps running in the background: this session has no system tray, so a small "
                           "Tolvane window on the taskbar stands in for the tray icon."),
        MainWindowText::tr("Use that window to open these settings again or to quit."),
        MainWindowText::tr("Quit Tolvane"), MainWindowText::tr("Keep running"));
}

} // namespace

TrayFallback::TrayFallback()
{
    // A coarse timer's fifth tick may come just before the time is up.
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &TrayFallback::lookForTray);
}

TrayFallback::~TrayFallback() = default;

void TrayFallback::waitForSystemTray()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        qInfo("Tray icon initialized; running headless.");
        return;
    }
    qInfo("No system tray yet; giving the desktop time to provide one.");
    m_waited.start();
    m_pollTimer.start(pollInterval);
}

void TrayFallback::handleSettingsFinished()
{
    if (!m_gaveUp || QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!m_standIn && userPrefersToQuit())
        QCoreApplication::quit();
    else
        showTraylessStandIn();
}

void TrayFallback::lookForTray()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_pollTimer.stop();
        qInfo() << "System tray appeared after" << m_waited.elapsed() << "ms; running headless.";
        Q_EMIT trayAppeared();
        return;
    }
    if (m_waited.elapsed() < longestWaitMs)
        return;

    m_pollTimer.stop();
    m_gaveUp = true;
    qWarning() << "System tray still unavailable after" << m_waited.elapsed() << "ms; opening Settings directly.";
    MessageDialog::warning(
        nullptr, MainWindowText::tr("System tray unavailable"),
        MainWindowText::tr("No system tray is available on this system. zemto Tolvane normally lives in the tray; its "
                           "Settings window will open instead.\n\nWhen you close that window, you can keep Tolvane "
                           "running with a small window on the taskbar in place of the tray icon."));
    Q_EMIT settingsRequested();
}

void TrayFallback::showTraylessStandIn()
{
    if (!m_standIn) {
        m_standIn = std::make_unique<TraylessStandIn>();
        connect(m_standIn.get(), &TraylessStandIn::openSettingsRequested, this, &TrayFallback::settingsRequested);
        connect(m_standIn.get(), &TraylessStandIn::quitRequested, this, &QCoreApplication::quit, Qt::QueuedConnection);
        qInfo("No system tray: the taskbar stand-in window is up.");
    }
    m_standIn->showMinimized();
}
