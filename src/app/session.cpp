#include "app/session.h"

#include "app/activationchannel.h"
#include "app/appcoordinator.h"
#include "app/commandline.h"
#include "support/apppaths.h"
#include "support/autostart.h"
#include "support/eulaconsent.h"
#include "support/hostlaunch.h"
#include "support/posixsignalbridge.h"
#include "support/product.h"
#include "support/sessionlog.h"
#include "ui/kit/desktopcolorscheme.h"
#include "ui/kit/euladialog.h"
#include "ui/kit/messagedialog.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

using namespace Qt::StringLiterals;
using ActivationProtocol::Action;

namespace {

constexpr int startFailure = -1;

/// In the sense of Qt's own build line: whether this copy was built with the aids to debugging or without.
constexpr QLatin1StringView buildType()
{
#ifdef QT_DEBUG
    return "debug build"_L1;
#else
    return "release build"_L1;
#endif
}

QString buildInfoLine()
{
    return u"%1 %2 (%3); Qt %4 (built with %5); %6; kernel %7 %8; %9"_s.arg(
               Product::displayName, Product::version, buildType(), QLatin1StringView(qVersion()),
               QLatin1StringView(QT_VERSION_STR), QSysInfo::prettyProductName(), QSysInfo::kernelType(),
               QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture())
           + (qEnvironmentVariableIsSet("APPIMAGE") ? u"; AppImage"_s : QString());
}

int failToStart(const QString &text)
{
    MessageDialog::critical(nullptr, QObject::tr("Startup error"), text);
    return startFailure;
}

void startLog(AppPaths::Migration migration)
{
    SessionLog::start();
    if (migration == AppPaths::Migration::Moved)
        qInfo("The data folder was moved to its corrected location.");
    else if (migration == AppPaths::Migration::Failed)
        qWarning("The data folder could not be moved to its corrected location; starting with fresh settings.");
    qInfo().noquote() << buildInfoLine();
    SessionLog::setCrashDumpPath(SessionLog::directory() + "/crash.dmp"_L1);
}

QString privacyPolicyPath()
{
    const QString folder = AppPaths::licensesDirectory();
    const QString path = QDir(folder).filePath(u"PRIVACY_POLICY.txt"_s);
    return !folder.isEmpty() && QFile::exists(path) ? path : QString();
}

void reportUncleanShutdown(MainWindow &mainWindow)
{
    mainWindow.showWarningToast(
        QObject::tr("Unclean shutdown"),
        QFile::exists(SessionLog::crashDumpPath())
            ? QObject::tr("Tolvane may have crashed or been force-closed last time. This session started normally. If "
                          "it keeps happening, report what you were doing; no files are needed unless support asks.")
            : QObject::tr("Tolvane may have been force-closed or lost power last time. This session started normally. "
                          "If it keeps happening, report what you were doing; no files are needed unless support "
                          "asks."));
}

void handleActivation(MainWindow &mainWindow, bool otherCopy, Action action)
{
    if (otherCopy) {
        mainWindow.showWarningToast(
            QObject::tr("Already running"),
            QObject::tr("Tolvane is already running from another folder, so the copy you just started did not launch. "
                        "Quit from the tray first if you meant to run that one."));
    }
    switch (action) {
    case Action::None:
        qInfo("Activation request asked only that Tolvane be running.");
        break;
    case Action::Running:
        if (!otherCopy) {
            mainWindow.showWarningToast(
                QObject::tr("Already running"),
                QObject::tr("Tolvane is already running. Its settings are in the tray icon's menu."));
        }
        break;
    case Action::OpenManual:
        mainWindow.openManual();
        break;
    case Action::ShowSettings:
        mainWindow.showSettings();
        break;
    }
}

} // namespace

Session::Session()
    : m_action(ActivationProtocol::actionFromArguments(QCoreApplication::arguments()))
    , m_explicitRequest(ActivationProtocol::hasExplicitRequest(QCoreApplication::arguments()))
{
}

int Session::run()
{
    const QString dataFolder = AppPaths::dataDirectory();
    const QString serverName =
        ActivationProtocol::serverName(dataFolder, QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    const AppPaths::Migration migration = AppPaths::migrateDataDirectory();
    if (!AppPaths::ensureDataDirectory()) {
        return failToStart(QObject::tr("Tolvane could not create its application data folder:\n\n%1\n\nCheck the "
                                       "folder permissions and try again.")
                               .arg(QDir::toNativeSeparators(dataFolder)));
    }

    // However old it is, only the death of its holder frees the lock.
    QLockFile lock(QDir(dataFolder).filePath(u"tolvane.lock"_s));
    lock.setStaleLockTime(0);
    if (!lock.tryLock())
        return passRequestOn(serverName);

    ActivationChannel channel(serverName, AppPaths::executablePath());
    if (!channel.listen()) {
        return failToStart(QObject::tr("Could not start the single-instance activation channel. Tolvane will exit to "
                                       "avoid running duplicate keyboard hooks."));
    }
    startLog(migration);
    return runAsOnlyCopy(channel);
}

int Session::passRequestOn(const QString &serverName) const
{
    if (ActivationChannel::send(serverName, ActivationProtocol::encodeRequest(AppPaths::executablePath(), m_action)))
        return EXIT_SUCCESS;
    if (!Autostart::launchedByAutostart()) {
        MessageDialog::critical(
            nullptr, QObject::tr("Tolvane is not responding"),
            QObject::tr("Another Tolvane process is running, but its activation channel could not be reached. Wait a "
                        "moment and try again. If the problem continues, end that process and restart Tolvane."));
    }
    return EXIT_FAILURE;
}

int Session::runAsOnlyCopy(ActivationChannel &channel)
{
    if (!Autostart::repairIfOutdated())
        qWarning("The enabled autostart entry could not be repaired.");

    PosixSignalBridge signalBridge;
    connect(&signalBridge, &PosixSignalBridge::terminationRequested, this, [this] {
        m_terminatedBySignal = true;
        requestQuit();
    });
    if (!signalBridge.install())
        qWarning("POSIX termination signals could not be bridged; clean session-end handling is unavailable.");
    const SessionEndWatch sessionEndWatch(std::bind_front(&Session::handleSessionEnd, this));

    if (openManualOnly() || !obtainConsent()) {
        SessionLog::end();
        return EXIT_SUCCESS;
    }
    if (m_explicitRequest) {
        printLine(m_action == Action::OpenManual ? CommandLineText::tr("Opening the manual…")
                                                 : CommandLineText::tr("Opening Settings…"));
    }
    return runCoordinator(channel);
}

bool Session::openManualOnly() const
{
    if (m_action != Action::OpenManual || !AppPaths::hasBundledManual()
        || !HostLaunch::openUrl(QUrl::fromLocalFile(AppPaths::bundledManualPath()))) {
        return false;
    }
    qInfo("Opened the bundled manual without starting the application.");
    printLine(CommandLineText::tr("Opening the manual in your browser…"));
    return true;
}

bool Session::obtainConsent()
{
    if (!EulaConsent::isRequired())
        return true;
    const EulaCheck check = EulaConsent::check(AppPaths::installedLicensesDirectory(), ConfigFile::configPath());
    if (check.status == EulaCheck::Status::NoAgreement)
        qWarning("No license agreement found beside this copy; not asked.");
    if (check.status != EulaCheck::Status::MustAsk)
        return true;

    EulaDialog dialog(check.text, privacyPolicyPath());
    // The desktop may say that it is light only after the dialog is up.
    connect(DesktopColorScheme::instance(), &DesktopColorScheme::changed, &dialog, [] {
        Theme::apply(qApp, Theme::paletteFor(Theme::modeFromName(SettingsStore::peekTheme(ConfigFile::configPath()))));
    });
    if (dialog.exec() == QDialog::Accepted) {
        m_acceptedEulaVersion = check.version;
        return true;
    }
    if (!m_quitRequested)
        qInfo().noquote() << "License agreement" << check.version << "not accepted; quitting.";
    return false;
}

int Session::runCoordinator(ActivationChannel &channel)
{
    AppCoordinator coordinator;
    MainWindow &mainWindow = coordinator.mainWindow();
    if (!m_acceptedEulaVersion.isEmpty())
        mainWindow.recordEulaAcceptance(m_acceptedEulaVersion, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    if (SessionLog::previousSessionEndedUncleanly())
        QTimer::singleShot(0, &mainWindow, [&mainWindow] { reportUncleanShutdown(mainWindow); });
    connect(&channel, &ActivationChannel::requested, &mainWindow,
            [&mainWindow](bool otherCopy, Action action) { handleActivation(mainWindow, otherCopy, action); });
    QTimer::singleShot(0, &channel, &ActivationChannel::acceptConnections);
    SessionLog::setDebugEnabled(mainWindow.debugLoggingEnabled());

    if (!coordinator.start()) {
        if (coordinator.lingerMs() > 0) {
            QTimer::singleShot(coordinator.lingerMs(), this, &Session::requestQuit);
            QApplication::exec();
        }
        SessionLog::end();
        return startFailure;
    }

    qInfo() << "Using platform:" << KeyListener::sessionPlatform();
    qInfo() << "Supported platforms:" << KeyListener::supportedPlatforms();
    if (m_explicitRequest)
        QTimer::singleShot(0, &mainWindow, [this, &mainWindow] { serveExplicitRequest(mainWindow); });
    return runEventLoop(coordinator);
}

void Session::serveExplicitRequest(MainWindow &mainWindow) const
{
    if (m_action == Action::OpenManual) {
        mainWindow.openManual();
        return;
    }
    mainWindow.showSettings();
    printLine(CommandLineText::tr("Settings is open."));
}

int Session::runEventLoop(AppCoordinator &coordinator) const
{
    const int status = m_quitRequested ? EXIT_SUCCESS : QApplication::exec();
    qInfo("Exit: the event loop has ended.");
    coordinator.stop();
    qInfo("Exit: keyboard monitoring stopped.");
    coordinator.mainWindow().saveConfig();
    SessionLog::end();

    // The desktop is probably going too, and destructors would wait for servers that no longer answer.
    if (m_terminatedBySignal) {
        std::fflush(nullptr);
        std::quick_exit(status);
    }
    return status;
}

void Session::handleSessionEnd(SessionEndWatch::Reason reason)
{
    switch (reason) {
    case SessionEndWatch::Reason::SignOut:
        SessionLog::endWithReason("Windows sign-out"_L1);
        break;
    case SessionEndWatch::Reason::ClosedForUpdate:
        SessionLog::endWithReason("closed by the installer or the system to update it"_L1);
        break;
    case SessionEndWatch::Reason::X11ConnectionLost:
        SessionLog::endWithReason("X11 connection lost"_L1);
        std::quick_exit(EXIT_FAILURE);
    }
    requestQuit();
}

void Session::requestQuit()
{
    m_quitRequested = true;
    if (QWidget *dialog = QApplication::activeModalWidget())
        dialog->close();
    // Not quit(), which any window could refuse.
    QCoreApplication::exit();
}
