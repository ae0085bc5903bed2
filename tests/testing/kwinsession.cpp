#include "testing/kwinsession.h"

#include "testing/files.h"
#include "testing/waiting.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace {

QString installedKWin()
{
    return QStandardPaths::findExecutable("kwin_wayland");
}

QString configFile(const QString &name)
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + '/' + name;
}

/// What ~/.config/environment.d/ sets, as a login reads it: in the order of the file names.
QList<std::pair<QByteArray, QString>> loginVariables()
{
    QList<std::pair<QByteArray, QString>> variables;
    const QDir folder(configFile("environment.d"));
    for (const QString &name : folder.entryList({"*.conf"}, QDir::Files, QDir::Name)) {
        for (const QString &line : QString::fromUtf8(readFile(folder.filePath(name))).split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (!line.startsWith('#') && equals > 0)
                variables.append({line.left(equals).trimmed().toUtf8(), line.mid(equals + 1).trimmed()});
        }
    }
    return variables;
}

} // namespace

QString KWinSession::unavailableReason()
{
    if (installedKWin().isEmpty())
        return "KWin for Wayland (kwin_wayland) is not installed";
    if (::geteuid() == 0)
        return "KWin starts the input method as its own user, not root, and the test must be that user";
    return {};
}

KWinSession::KWinSession(const QList<std::pair<const char *, QString>> &systemVariables)
    : WaylandSession("kwin")
    , m_systemVariables(systemVariables)
{
    // Debian's binary carries a file capability, which a container may refuse to grant; a copy carries none. KWin's
    // own platform plugin loads only into a program of that name.
    QDir().mkdir(filePath("bin"));
    if (!QFile::copy(installedKWin(), filePath("bin/kwin_wayland")))
        qFatal("Cannot copy KWin");
    writeFile(filePath("ready.sh"), ("#!/bin/sh\nexec " + readyCommand() + '\n').toUtf8());
    setFileMode(filePath("ready.sh"), 0755);
    writeFile(configFile("kscreenlockerrc"), "[Daemon]\nAutolock=false\nLockOnResume=false\n");
    startKWin({});
}

KWinSession::~KWinSession()
{
    m_tray.reset();
    stop();
}

void KWinSession::logInAgain()
{
    m_tray.reset();
    stop();
    const QList<std::pair<QByteArray, QString>> variables = loginVariables();
    QList<std::pair<const char *, QString>> pairs;
    for (const auto &[name, value] : variables)
        pairs.append({name.constData(), value});
    startKWin(pairs);
}

void KWinSession::startKWin(const QList<std::pair<const char *, QString>> &variables)
{
    start(filePath("bin/kwin_wayland"),
          {"--x11-display", qEnvironmentVariable("DISPLAY"), "--width", "1280", "--height", "800", "--xwayland",
           filePath("ready.sh")},
          m_systemVariables + variables);
    m_tray.emplace("trayer", QStringList{"--edge", "top", "--height", "28"});
    const XClient xwayland;
    waitUntil("the tray is up", [&] { return xwayland.selectionOwner("_NET_SYSTEM_TRAY_S0") != 0; });
}
