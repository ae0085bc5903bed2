// The coordinator's Fcitx5 routes, and when it offers the set-up for them.

#include "app/appcoordinator.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/bridge/fcitx5keylistener.h"
#include "fcitx5/bridge/fcitx5selection.h"
#include "fcitx5/bridge/x11fcitx5keylistener.h"
#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/detection.h"
#include "fcitx5/setup/kdesettings.h"
#include "fcitx5/setup/kwinlayouts.h"
#include "fcitx5/setup/setupsteps.h"
#include "ui/setup/waylandsetupdialog.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// Long enough for a Fcitx5 that starts with the session to have loaded the addon and connected.
constexpr auto startupGrace = 7000ms;
/// Fcitx5 restarts itself after a crash or a change of its configuration.
constexpr auto reconnectGrace = 15000ms;
/// KDE's writers change several settings files at once, and the configuration folder changes with every program's.
constexpr auto kdeSettingsSettle = 250ms;

Fcitx5Integration::Status detectNow()
{
    return Fcitx5Integration::detect(Fcitx5Integration::Environment::current(), false);
}

/// The number of the step that the set-up window shows next, and the status line, as the log gives them after a text.
void logStep(const char *text, const Fcitx5Integration::Status &status)
{
    qInfo() << text << status.nextStepNumber() << "-" << Fcitx5Integration::statusText(status);
}

/// Watches the folder, or while it does not exist the nearest folder above it that does: in a fresh account the first
/// program to save its settings makes the configuration folder, and only the folder above tells when. A folder that
/// goes is followed the same way. Every other folder of the watch is let go.
void watchFolderOrAbove(QFileSystemWatcher &watch, const QString &folder)
{
    const auto nearest = [&folder] {
        QString path = QDir::cleanPath(folder);
        while (!QFileInfo(path).isDir() && path != QFileInfo(path).path())
            path = QFileInfo(path).path();
        return path;
    };
    // A folder below may come between the look and the watch.
    for (QString watched = nearest();; watched = nearest()) {
        for (const QString &other : watch.directories()) {
            if (other != watched)
                watch.removePath(other);
        }
        if (!watch.directories().contains(watched))
            watch.addPath(watched);
        if (nearest() == watched)
            return;
    }
}

} // namespace

void AppCoordinator::wireFcitx5()
{
    KeyListener *listener = m_keyListener.get();
    if (auto *combined = qobject_cast<X11Fcitx5KeyListener *>(listener)) {
        wireX11Fcitx5(combined->bridge());
        return;
    }
    if (auto *fcitx5 = qobject_cast<Fcitx5KeyListener *>(listener); fcitx5 && fcitx5->bridge())
        wireWaylandFcitx5(fcitx5->bridge());
}

Fcitx5Bridge *AppCoordinator::fcitx5Bridge() const
{
    KeyListener *listener = m_keyListener.get();
    if (auto *combined = qobject_cast<X11Fcitx5KeyListener *>(listener))
        return combined->bridge();
    if (auto *fcitx5 = qobject_cast<Fcitx5KeyListener *>(listener))
        return fcitx5->bridge();
    return nullptr;
}

void AppCoordinator::offerFcitx5Setup(bool x11)
{
    m_mainWindow.offerWaylandSetup(x11, detectNow().isSupported());
    connect(&m_mainWindow, &MainWindow::waylandSetupRequested, this,
            [this] { runFcitx5SetupStep(SetupOpening::ByUser); });
}

void AppCoordinator::wireWaylandFcitx5(Fcitx5Bridge *bridge)
{
    bridge->ownProgram = QGuiApplication::desktopFileName();
    m_hotkeys.manager().useFcitx5Bridge(bridge);
    m_mainWindow.setWaylandSelection(new Fcitx5Selection(bridge, this), false);
    noteKdeSettingsWhenSeen(bridge);
    offerFcitx5Setup(false);
    watchForLayoutsToOffer(bridge, false);

    connect(bridge, &Fcitx5Bridge::connectionChanged, this, [this, bridge = QPointer(bridge)](bool connected) {
        qInfo(connected ? "Wayland: Fcitx5 is connected; the keyboard is heard."
                        : "Wayland: Fcitx5 disconnected; the keyboard is not heard.");
        if (connected)
            return;
        QTimer::singleShot(reconnectGrace, Qt::CoarseTimer, this, [this, bridge] {
            // Without anything of the set-up left, the user has just removed it, and Fcitx5 went with it.
            if (!bridge || bridge->isConnected()
                || !Fcitx5Integration::hasTraces(Fcitx5Integration::Environment::current()))
                return;
            logStep("Wayland: still not connected; setup step", detectNow());
            runFcitx5SetupStep(SetupOpening::ForConnection);
        });
    });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [](QWindow *window) {
        QString name = u"none"_s;
        if (window) {
            name = u"unknown"_s;
            for (const QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->windowHandle() == window)
                    name = QString::fromLatin1(widget->metaObject()->className());
            }
        }
        qInfo().noquote() << "Wayland: Tolvane window with the keyboard:" << name;
    });

    const Fcitx5Integration::Status status = detectNow();
    if (status.isSetUp()) {
        QTimer::singleShot(startupGrace, Qt::CoarseTimer, this, [this, bridge = QPointer(bridge)] {
            if (!bridge || bridge->isConnected())
                return;
            logStep("Wayland: not connected after start; setup step", detectNow());
            runFcitx5SetupStep(SetupOpening::ForConnection);
        });
        return;
    }
    logStep("Wayland: setup incomplete at start; setup step", status);
    if (!status.isSupported())
        return;
    // No key is heard without it, so it does not wait for the settings window that a first start opens: it comes
    // above that one.
    const SetupOpening opening = m_mainWindow.isFirstRun() ? SetupOpening::AtFirstStart : SetupOpening::ForConnection;
    QTimer::singleShot(0, this, [this, opening] { openFcitx5Setup(opening); });
}

void AppCoordinator::wireX11Fcitx5(Fcitx5Bridge *bridge)
{
    if (!bridge)
        return;
    bridge->ownProgram = QGuiApplication::desktopFileName();
    m_mainWindow.setWaylandSelection(new Fcitx5Selection(bridge, this), true);
    offerFcitx5Setup(true);
    watchForLayoutsToOffer(bridge, true);

    connect(&m_mainWindow, &MainWindow::layoutSwitchTakenBack, this, [this, bridge = QPointer(bridge)] {
        if (!bridge || bridge->isConnected() || m_mainWindow.fcitx5SetupDeclined())
            return;
        qInfo("X11: the desktop took a layout switch back; offering the Fcitx5 setup.");
        QTimer::singleShot(0, this, [this] {
            m_mainWindow.afterCurrentCard([this] { runFcitx5SetupStep(SetupOpening::ForConnection); });
        });
    });

    QTimer::singleShot(startupGrace, Qt::CoarseTimer, this, [this, bridge = QPointer(bridge)] {
        if (!bridge || bridge->isConnected())
            return;
        const Fcitx5Integration::Status status = detectNow();
        const Fcitx5Integration::Desktop desktop =
            Fcitx5Integration::classifyDesktop(Fcitx5Integration::Environment::current().currentDesktop);
        switch (status.x11Offer(desktop, m_mainWindow.fcitx5SetupDeclined(), m_mainWindow.fcitx5SetupOffered())) {
        case 1:
            logStep("X11: Fcitx5 runs without Tolvane's addon; setup step", status);
            runFcitx5SetupStep(SetupOpening::ForConnection);
            break;
        case 2:
            m_mainWindow.takeFcitx5SetupOffer();
            qInfo("X11: this desktop takes layout switches back; offering the Fcitx5 setup once.");
            runFcitx5SetupStep(SetupOpening::ForConnection);
            break;
        default:
            if (status.fcitx5Pid != 0) {
                qInfo("X11: Fcitx5 runs without Tolvane's addon; the setup was declined (\"Not now\"), so it is in the "
                      "tray menu only.");
            }
            break;
        }
    });
}

void AppCoordinator::watchForLayoutsToOffer(Fcitx5Bridge *bridge, bool x11)
{
    connect(bridge, &Fcitx5Bridge::groupChanged, this, [this, bridge = QPointer(bridge), x11] {
        if (!bridge)
            return;
        const bool oneLayout = Fcitx5Integration::hasAtMostOneKeyboardLayout(bridge->allInputMethods());
        // Fcitx5 has the layouts by now, through the set-up or its own settings: nothing is left to answer.
        if (!oneLayout && m_layoutsOffer == LayoutsOffer::Made)
            m_mainWindow.withdrawDesktopLayoutsOffer();
        // The desktop's layouts are read only while Fcitx5 has too few, and not while the bridge handles a message.
        if (!oneLayout || m_layoutsOffer != LayoutsOffer::NotMade)
            return;
        m_layoutsOffer = LayoutsOffer::Waiting;
        QTimer::singleShot(0, this, [this, bridge, x11] {
            // The card on the screen goes first: the offer waits for an answer, and would take its place for good.
            m_mainWindow.afterCurrentCard([this, bridge, x11] {
                m_layoutsOffer = LayoutsOffer::NotMade;
                const QStringList layouts = desktopLayoutsToOffer(bridge, x11);
                if (layouts.isEmpty())
                    return;
                m_layoutsOffer = LayoutsOffer::Made;
                qInfo("Fcitx5: Fcitx5 has at most one keyboard layout and the desktop more; offering the setup at its "
                      "layouts.");
                m_mainWindow.offerDesktopLayouts(Fcitx5Integration::layoutNamesOf(layouts));
            });
        });
    });
}

QStringList AppCoordinator::desktopLayoutsToOffer(const Fcitx5Bridge *bridge, bool x11) const
{
    if (!bridge || !bridge->isConnected() || bridge->groupInputMethods().isEmpty()
        || (x11 && m_mainWindow.fcitx5SetupDeclined()))
        return {};
    const QStringList layouts = Fcitx5Integration::desktopLayouts(Fcitx5Integration::Environment::current());
    if (!Fcitx5Integration::lacksDesktopLayouts(bridge->allInputMethods(), layouts))
        return {};
    return layouts;
}

void AppCoordinator::noteKdeSettingsWhenSeen(Fcitx5Bridge *bridge)
{
    using namespace Fcitx5Integration;
    const Environment env = Environment::current();
    if (env.x11Session || classifyDesktop(env.currentDesktop) != Desktop::Kde)
        return;
    // A failure is logged once, not at every change of the configuration folder. Each note asks KWin which layouts it
    // uses, for the note after its answer.
    auto *kwinLayouts = new KWinLayoutReport(env, this);
    const auto note = [kwinLayouts, lastError = std::make_shared<QString>()] {
        QString error;
        if (noteKdeSettings(Environment::current(), kwinLayouts->layouts(), &error))
            error.clear();
        else if (error != *lastError)
            qWarning() << "Wayland: KDE's settings could not be noted:" << error;
        *lastError = error;
        kwinLayouts->ask();
    };
    connect(kwinLayouts, &KWinLayoutReport::changed, this, note);
    note();

    // One note for a burst of changes, a moment after the first, and none while the bridge handles a message.
    auto *noteTimer = new QTimer(this);
    noteTimer->setSingleShot(true);
    noteTimer->setInterval(kdeSettingsSettle);
    connect(noteTimer, &QTimer::timeout, this, note);
    const auto noteSoon = [noteTimer] {
        if (!noteTimer->isActive())
            noteTimer->start();
    };
    connect(bridge, &Fcitx5Bridge::connectionChanged, noteTimer, [noteSoon](bool connected) {
        if (connected)
            noteSoon();
    });

    // KDE's writers, and Fcitx5's, replace a settings file whole, which only its folder tells; another writer may
    // change it in place. The note itself writes only into the program's data folder.
    auto *watch = new QFileSystemWatcher(this);
    const auto watchSettings = [watch, folder = env.configHome, files = QStringList{kxkbrcPath(env), kwinrcPath(env)}] {
        watchFolderOrAbove(*watch, folder);
        for (const QString &file : files) {
            if (QFileInfo::exists(file) && !watch->files().contains(file))
                watch->addPath(file);
        }
    };
    watchSettings();
    const auto look = [noteSoon, watchSettings] {
        watchSettings();
        noteSoon();
    };
    connect(watch, &QFileSystemWatcher::directoryChanged, noteTimer, look);
    connect(watch, &QFileSystemWatcher::fileChanged, noteTimer, look);
}

void AppCoordinator::runFcitx5SetupStep(SetupOpening opening)
{
    if (!detectNow().isSupported())
        return;
    if (opening != SetupOpening::ByUser && m_mainWindow.settingsOpen()) {
        // Two windows that both want an answer would be one too many.
        connect(
            &m_mainWindow, &MainWindow::settingsClosed, this, [this, opening] { runFcitx5SetupStep(opening); },
            Qt::SingleShotConnection);
        return;
    }
    openFcitx5Setup(opening);
}

void AppCoordinator::openFcitx5Setup(SetupOpening opening)
{
    Fcitx5Bridge *bridge = fcitx5Bridge();
    if (!bridge || (opening != SetupOpening::ByUser && bridge->isConnected()))
        return;
    const bool x11 = qobject_cast<X11Fcitx5KeyListener *>(m_keyListener.get()) != nullptr;
    // What the user types goes on into the window where it goes: a window that took the keyboard now would take the
    // keys, and a space or Enter would press its button. Window managers then show it beside or below that window,
    // and may mark it as wanting attention.
    const bool takesKeyboard = opening != SetupOpening::ForConnection;

    if (m_setupDialog) {
        m_setupDialog->refresh();
    } else {
        m_setupDialog = new WaylandSetupDialog(bridge, nullptr);
        m_setupDialog->setAttribute(Qt::WA_DeleteOnClose);
        // On X11, and through Xwayland, a window mapped with a user time of 0 is not to be given the focus.
        m_setupDialog->setAttribute(Qt::WA_ShowWithoutActivating, !takesKeyboard);
        if (opening != SetupOpening::ByUser && x11) {
            m_setupDialog->showNotNow();
            connect(m_setupDialog, &WaylandSetupDialog::notNow, this,
                    [this] { m_mainWindow.setFcitx5SetupDeclined(true); });
        }
        m_setupDialog->show();
    }
    if (takesKeyboard) {
        m_setupDialog->raise();
        m_setupDialog->activateWindow();
    }
}
