#include "testing/environment.h"

#include <QDirIterator>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

extern "C" {
TemporaryHome tolvaneProcessHome;
}

namespace {

constexpr uid_t nobody = 65534;

// clang-format off
constexpr const char *desktopVariables[] = {
    "APPDIR", "APPIMAGE", "DESKTOP_SESSION", "DISPLAY", "GDK_BACKEND", "GTK_IM_MODULE", "KDE_FULL_SESSION",
    "PULSE_SERVER", "QT_IM_MODULE", "QT_MESSAGE_PATTERN", "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR",
    "QT_SCREEN_SCALE_FACTORS", "QT_STYLE_OVERRIDE", "SESSION_MANAGER", "TOLVANE_APPRUN", "WAYLAND_DISPLAY",
    "XAUTHORITY", "XCOMPOSEFILE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "XMODIFIERS",
};
// clang-format on

void require(bool succeeded, const char *what)
{
    if (!succeeded)
        qFatal("%s failed: %s", what, qPrintable(qt_error_string()));
}

void giveToNobody(const QString &path)
{
    require(::lchown(QFile::encodeName(path), nobody, nobody) == 0, "lchown");
}

} // namespace

ScopedEnvironment::~ScopedEnvironment()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

void ScopedEnvironment::set(const char *name, const QString &value)
{
    remember(name);
    qputenv(name, value.toUtf8());
}

void ScopedEnvironment::unset(const char *name)
{
    remember(name);
    qunsetenv(name);
}

void ScopedEnvironment::remember(const char *name)
{
    m_saved.emplace_front(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
}

TemporaryHome::TemporaryHome()
    : m_directory("/tmp/tolvane-test-XXXXXX") // Not TMPDIR: "nobody" must reach it, and socket paths must be short.
{
    require(m_directory.isValid(), "Creating a temporary home");
    require(QDir().mkdir(filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner), "mkdir");

    m_environment.set("HOME", path());
    m_environment.set("XDG_CACHE_HOME", filePath(".cache"));
    m_environment.set("XDG_CONFIG_DIRS", filePath("etc"));
    m_environment.set("XDG_CONFIG_HOME", filePath(".config"));
    m_environment.set("XDG_DATA_HOME", filePath(".local/share"));
    m_environment.set("XDG_RUNTIME_DIR", filePath("run"));
    m_environment.set("XDG_STATE_HOME", filePath(".local/state"));
    m_environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + filePath("run/bus"));
    m_environment.set("GSETTINGS_BACKEND", "keyfile");
    m_environment.set("LC_ALL", "C.UTF-8");
    m_environment.set("QT_FORCE_STDERR_LOGGING", "1");
    m_environment.set("QT_LOGGING_RULES", "default.debug=true");
    for (const char *name : desktopVariables)
        m_environment.unset(name);
}

Unprivileged::Unprivileged(const TemporaryHome &home)
    : m_wasRoot(::geteuid() == 0)
{
    if (!m_wasRoot)
        return;
    giveToNobody(home.path());
    QDirIterator entries(home.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        giveToNobody(entries.next());
    require(::setresuid(nobody, nobody, 0) == 0, "setresuid");
}

Unprivileged::~Unprivileged()
{
    if (!m_wasRoot)
        return;
    require(::setresuid(0, 0, 0) == 0, "setresuid");
    // Changing users clears this flag, which the leak checker and debuggers need.
    ::prctl(PR_SET_DUMPABLE, 1);
}

FullDisk::FullDisk()
{
    constexpr rlim_t bytesLeft = 16;
    std::signal(SIGXFSZ, SIG_IGN);
    require(::getrlimit(RLIMIT_FSIZE, &m_limit) == 0, "getrlimit");
    const rlimit lowered = {bytesLeft, m_limit.rlim_max};
    require(::setrlimit(RLIMIT_FSIZE, &lowered) == 0, "setrlimit");
}

FullDisk::~FullDisk()
{
    ::setrlimit(RLIMIT_FSIZE, &m_limit);
}
