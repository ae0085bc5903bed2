#include "ui/mainwindow/traycontroller.h"

#include "support/product.h"
#include "support/settingsstore.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/uibusy.h"
#include "ui/mainwindow/mainwindowtext.h"
#include "ui/mainwindow/programstatus.h"
#include "ui/mainwindow/trayicons.h"

#include <QDebug>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto menuName = "tolvaneTrayMenu"_L1;
constexpr auto countdownInterval = 1min;

QIcon menuGlyph(const char *name)
{
    return Theme::glyph(QLatin1StringView(name), u"text_secondary"_s);
}

} // namespace

TrayController::TrayController(const SettingsStore &settings, const ProgramStatus &status)
    : m_settings(settings)
    , m_status(status)
    , m_icon(trayLogo())
{
    buildMenu();
    m_icon.setContextMenu(&m_menu);
    refresh();

    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &m_icon, &QSystemTrayIcon::hide);
    connect(&UiBusy::instance(), &UiBusy::changed, this, &TrayController::setBusy);
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayController::trayIconActivated);
    connect(&m_pauseCountdown, &QTimer::timeout, this, &TrayController::pauseStatusRequested);
    m_icon.show();
}

TrayController::~TrayController()
{
    m_icon.hide();
    m_icon.setContextMenu(nullptr);
}

void TrayController::refresh()
{
    updateTrayIcon();
    if (!m_tooltipShowsWarning)
        setTrayToolTip(trayToolTip());
}

void TrayController::refreshPause()
{
    const int minutes = m_status.minutesRemaining;
    if (minutes > 0)
        m_pauseCountdown.start(countdownInterval);
    else
        m_pauseCountdown.stop();

    m_pauseMenu->menuAction()->setVisible(!m_status.paused);
    m_resumeAction->setVisible(m_status.paused);
    m_resumeAction->setText(minutes > 0 ? MainWindowText::tr("Resume detection (%1 min left)").arg(minutes)
                                        : MainWindowText::tr("Resume detection"));
    m_tooltipShowsWarning = false;
    refresh();
}

void TrayController::showWarningToolTip(const QString &text)
{
    m_tooltipShowsWarning = true;
    setTrayToolTip(text);
}

void TrayController::handleWarningEnded()
{
    if (std::exchange(m_tooltipShowsWarning, false))
        setTrayToolTip(trayToolTip());
}

void TrayController::offerWaylandSetup(bool x11, bool available)
{
    if (m_setupAction)
        return;
    const QString label = x11 ? MainWindowText::tr("Fcitx5 setup") : MainWindowText::tr("Wayland setup");
    const QString text = available ? label : MainWindowText::tr("%1 (not available on this desktop)").arg(label);
    m_setupAction = new QAction(menuGlyph("desktop_windows"), text, &m_menu);
    m_setupAction->setEnabled(available);
    connect(m_setupAction, &QAction::triggered, this, &TrayController::waylandSetupRequested);
    m_menu.insertAction(m_settingsAction, m_setupAction);
}

void TrayController::buildMenu()
{
    m_menu.setObjectName(menuName);
    buildPauseMenu();
    m_resumeAction = m_menu.addAction(menuGlyph("play"), MainWindowText::tr("Resume detection"), this,
                                      &TrayController::resumeRequested);
    m_resumeAction->setVisible(false);
    m_menu.addSeparator();
    m_settingsAction = m_menu.addAction(menuGlyph("settings"), MainWindowText::tr("Settings"), this,
                                        &TrayController::settingsRequested);
    m_menu.addAction(menuGlyph("help"), MainWindowText::tr("Help"), this, &TrayController::manualRequested);
    m_menu.addSeparator();
    m_menu.addAction(menuGlyph("logout"), MainWindowText::tr("Quit Tolvane"), this, &QCoreApplication::quit);

    connect(&m_menu, &QMenu::aboutToShow, this, [this] {
        qInfo("Tray context menu opened.");
        if (m_status.paused)
            Q_EMIT pauseStatusRequested();
    });
}

void TrayController::buildPauseMenu()
{
    m_pauseMenu = m_menu.addMenu(menuGlyph("pause"), MainWindowText::tr("Pause detection"));
    m_pauseMenu->setObjectName(menuName);
    const auto add = [this](const char *glyph, const QString &text, int minutes) {
        m_pauseMenu->addAction(menuGlyph(glyph), text, this, [this, minutes] { Q_EMIT pauseRequested(minutes); });
    };
    add("schedule", MainWindowText::tr("For 15 minutes"), 15);
    add("schedule", MainWindowText::tr("For 1 hour"), 60);
    add("all_inclusive", MainWindowText::tr("Until I resume"), 0);
}

void TrayController::setBusy(bool busy)
{
    for (const QPointer<QAction> &action : std::exchange(m_disabledWhileBusy, {})) {
        if (action)
            action->setEnabled(true);
    }
    if (!busy)
        return;
    for (QAction *action : m_menu.actions()) {
        if (action->isEnabled() && !action->isSeparator()) {
            action->setEnabled(false);
            m_disabledWhileBusy.append(action);
        }
    }
}

void TrayController::trayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (UiBusy::isBusy())
        return;
    qInfo() << "Tray icon activated; reason=" << int(reason);
    if (reason == QSystemTrayIcon::Context && !m_menu.isVisible()) {
        m_menu.popup(QCursor::pos());
        m_menu.raise();
    } else if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        handleWarningEnded();
        Q_EMIT settingsRequested();
    }
}

void TrayController::updateTrayIcon()
{
    TrayIconState wanted = m_status.paused ? TrayIconState::Paused : TrayIconState::Normal;
    if (m_status.capture == ProgramStatus::Capture::Failed)
        wanted = TrayIconState::Inactive;
    if (std::exchange(m_iconState, wanted) != wanted)
        m_icon.setIcon(wanted == TrayIconState::Normal ? trayLogo() : greyTrayIcon(wanted == TrayIconState::Inactive));
}

QString TrayController::trayToolTip() const
{
    if (m_status.paused && m_status.minutesRemaining > 0)
        return MainWindowText::tr("%1: paused, %2 min left").arg(Product::displayName).arg(m_status.minutesRemaining);
    if (m_status.paused)
        return MainWindowText::tr("%1: paused").arg(Product::displayName);
    if (m_status.capture == ProgramStatus::Capture::Failed)
        return MainWindowText::tr("%1: detection inactive (see log)").arg(Product::displayName);
    if (!m_settings.popupEnabled() && !m_settings.soundEnabled())
        return MainWindowText::tr("%1: watching, but warnings are silent").arg(Product::displayName);
    return Product::displayName;
}

void TrayController::setTrayToolTip(const QString &text)
{
    // Each change is a message to the desktop.
    if (text != m_icon.toolTip())
        m_icon.setToolTip(text);
}
