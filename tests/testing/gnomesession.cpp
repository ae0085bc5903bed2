#include "testing/gnomesession.h"

#include "testing/dbuscall.h"
#include "testing/files.h"
#include "testing/sessionbus.h"
#include "testing/waiting.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QStandardPaths>

#include <csignal>
#include <unistd.h>

namespace {

constexpr auto appIndicator = "ubuntu-appindicators@ubuntu.com";
constexpr auto sessionManager = "org.gnome.SessionManager";
constexpr auto displayManager = "org.gnome.DisplayManager";
constexpr auto fcitx5Entry = "org.fcitx.Fcitx5.desktop";

/// Of the shell's screen; its window needs a test desktop larger than that.
constexpr auto screenSize = "1280x800";

/// The user's session, less the overview that the shell opens at start and the tour that it offers once started, which
/// would take the keyboard.
constexpr auto sessionMode = R"({"parentMode": "user", "hasOverview": false, "showWelcomeDialog": false})";

QString configFile(const QString &name)
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + '/' + name;
}

bool extensionInstalled()
{
    return QFileInfo::exists(QString("/usr/share/gnome-shell/extensions/%1/metadata.json").arg(appIndicator));
}

/// name=value lines, as both a login's environment.d files and a shell's env print them.
void appendAssignments(const QString &text, QList<std::pair<QByteArray, QString>> &variables)
{
    for (const QString &line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (!line.startsWith('#') && equals > 0)
            variables.append({line.left(equals).trimmed().toUtf8(), line.mid(equals + 1).trimmed()});
    }
}

/// What a login sets: ~/.config/environment.d/ in the order of the file names, then what im-config's script for
/// Wayland sessions exports.
QList<std::pair<QByteArray, QString>> loginVariables()
{
    QList<std::pair<QByteArray, QString>> variables;
    const QDir folder(configFile("environment.d"));
    for (const QString &name : folder.entryList({"*.conf"}, QDir::Files, QDir::Name))
        appendAssignments(QString::fromUtf8(readFile(folder.filePath(name))), variables);

    constexpr auto imConfigScript = "/etc/profile.d/im-config_wayland.sh";
    if (QFile::exists(imConfigScript)) {
        const ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
        const QString script = QString(". %1; for name in XMODIFIERS GTK_IM_MODULE QT_IM_MODULE SDL_IM_MODULE; do "
                                       "eval \"value=\\${$name-}\"; [ -n \"$value\" ] && echo \"$name=$value\"; "
                                       "done; true")
                                   .arg(imConfigScript);
        appendAssignments(runProgram("env", {"-u", "XMODIFIERS", "-u", "GTK_IM_MODULE", "-u", "QT_IM_MODULE", "-u",
                                             "SDL_IM_MODULE", "sh", "-c", script}),
                          variables);
    }
    return variables;
}

/// The command of the user's autostart entry for Fcitx5, if there is one.
QStringList fcitx5Autostart()
{
    for (const QString &line :
         QString::fromUtf8(readFile(configFile(QString("autostart/") + fcitx5Entry))).split('\n')) {
        if (line.startsWith("Exec="))
            return line.mid(5).split(' ', Qt::SkipEmptyParts);
    }
    return {};
}

} // namespace

QString GnomeSession::unavailableReason()
{
    if (QStandardPaths::findExecutable("gnome-shell").isEmpty())
        return "GNOME Shell is not installed";
    if (QStandardPaths::findExecutable("ibus-daemon").isEmpty())
        return "IBus, which GNOME Shell starts, is not installed";
    if (!extensionInstalled())
        return "GNOME Shell's AppIndicator extension, which gives its top bar a tray, is not installed";
    if (::geteuid() == 0)
        return "Fcitx5 and the program must be peers of the shell, which does not run as root";
    return {};
}

GnomeSession::GnomeSession()
    : WaylandSession("gnome")
{
    const QString busConfig = filePath("system-bus.conf");
    writeBusConfiguration(busConfig, "system", filePath("system-bus"));
    m_systemBus.emplace("dbus-daemon", QStringList{"--nofork", "--print-address", "--config-file", busConfig});
    if (m_systemBus->readLine().isEmpty())
        qFatal("The system bus did not start: %s", qPrintable(m_systemBus->errorOutput()));

    QDir().mkpath(filePath("share/gnome-shell/modes"));
    writeFile(filePath("share/gnome-shell/modes/test.json"), sessionMode);
    runProgram("gsettings", {"set", "org.gnome.shell", "enabled-extensions", QString("['%1']").arg(appIndicator)});
    // A window that is still growing into place takes a click elsewhere than where it will be.
    runProgram("gsettings", {"set", "org.gnome.desktop.interface", "enable-animations", "false"});

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject("/org/gnome/SessionManager", this) || !bus.registerService(sessionManager))
        qFatal("Cannot stand in for the session manager");
    QDBusConnection systemBus = QDBusConnection::connectToBus("unix:path=" + filePath("system-bus"), "gnome-system");
    if (!systemBus.registerVirtualObject("/org/gnome/DisplayManager/Manager", this)
        || !systemBus.registerService(displayManager))
        qFatal("Cannot stand in for the display manager");
    startShell({});
}

GnomeSession::~GnomeSession()
{
    stopShell();
    QDBusConnection::sessionBus().unregisterService(sessionManager);
    QDBusConnection::sessionBus().unregisterObject("/org/gnome/SessionManager");
    QDBusConnection::disconnectFromBus("gnome-system");
}

void GnomeSession::logInAgain()
{
    stopShell();
    const QList<std::pair<QByteArray, QString>> variables = loginVariables();
    m_loginEnvironment.emplace();
    for (const auto &[name, value] : variables)
        m_loginEnvironment->set(name.constData(), value);
    startShell(variables);
    if (const QStringList command = fcitx5Autostart(); !command.isEmpty()) {
        // The shell starts its IBus as it starts. An IBus that is still starting as Fcitx5 takes its place has already
        // looked for another one, found none, and stays. A login's autostart entries come later than that: once IBus
        // has told its clients where to find it.
        waitUntil("the shell's IBus is up", [&] { return ibusIsUp(); });
        m_fcitx5.emplace(command.first(), command.mid(1));
    }
}

bool GnomeSession::ibusIsUp() const
{
    const qint64 daemon = ibusDaemon();
    if (daemon == 0)
        return false;
    const QDir folder(configFile("ibus/bus"));
    const QByteArray mark = "\nIBUS_DAEMON_PID=" + QByteArray::number(daemon) + '\n';
    return std::ranges::any_of(folder.entryList(QDir::Files),
                               [&](const QString &name) { return readFile(folder.filePath(name)).contains(mark); });
}

qint64 GnomeSession::ibusDaemon() const
{
    for (const qint64 id : sessionProcesses()) {
        if (readFile(QString("/proc/%1/comm").arg(id)) == "ibus-daemon\n")
            return id;
    }
    return 0;
}

QList<qint64> GnomeSession::sessionProcesses() const
{
    const QByteArray mark = "XDG_RUNTIME_DIR=" + QFile::encodeName(runtimeFolder());
    QList<qint64> ids;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        const qint64 id = entry.toLongLong();
        // A process that has ended but is not yet reaped still has its name, but no environment.
        if (id != 0 && id != ::getpid() && readFile("/proc/" + entry + "/environ").split('\0').contains(mark))
            ids.append(id);
    }
    return ids;
}

bool GnomeSession::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.member() == "RegisterSession") {
        m_started = true;
        connection.send(message.createReply());
        return true;
    }
    if (message.member() != "Setenv")
        return false;
    const QString name = message.arguments().value(0).toString();
    const QString value = message.arguments().value(1).toString();
    m_shellVariables.insert(name, value);
    connection.send(message.createReply());
    if (name == "WAYLAND_DISPLAY" && m_shellVariables.contains("DISPLAY"))
        writeFile(filePath("ready"), (m_shellVariables.value("DISPLAY") + ' ' + value + '\n').toUtf8());
    return true;
}

void GnomeSession::startShell(const QList<std::pair<QByteArray, QString>> &variables)
{
    m_shellVariables.clear();
    m_started = false;
    QList<std::pair<const char *, QString>> pairs{
        {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + filePath("system-bus")},
        {"XDG_DATA_DIRS",
         filePath("share") + ':' + qEnvironmentVariable("XDG_DATA_DIRS", "/usr/local/share:/usr/share")},
        {"XDG_SESSION_TYPE", "wayland"},
        {"MUTTER_DEBUG_DUMMY_MODE_SPECS", screenSize},
        {"XDG_CURRENT_DESKTOP", "GNOME"},
    };
    for (const auto &[name, value] : variables)
        pairs.append({name.constData(), value});
    start("gnome-shell", {"--nested", "--wayland", "--mode=test"}, pairs);
    // Its Xwayland lets in only those who have its key, as a session's programs do.
    m_authority.emplace("XAUTHORITY", m_shellVariables.value("XAUTHORITY"));
    // Until then it may cover a new window with a notice, or not draw it yet.
    waitUntil("the shell has started", [&] { return m_started; });
    if (!eventually(hasTray))
        qFatal("The top bar shows no tray");
}

void GnomeSession::stopShell()
{
    m_fcitx5.reset();
    m_authority.reset();
    stop();
    // As a logout ends them: the programs that the shell started, such as IBus, outlive it otherwise.
    const QList<qint64> left = sessionProcesses();
    for (const qint64 id : left)
        ::kill(pid_t(id), SIGTERM);
    waitUntil("the session's programs have ended", [&] {
        return std::ranges::none_of(left, [](qint64 id) {
            return ::kill(pid_t(id), 0) == 0 && !readFile(QString("/proc/%1/environ").arg(id)).isEmpty();
        });
    });
    m_loginEnvironment.reset();
}
