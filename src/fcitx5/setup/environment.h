#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <functional>

// The session and installation that the Fcitx5 set-up works on, and the places in the user's account that it fills.
namespace Fcitx5Integration {

inline constexpr QLatin1StringView addonLibraryFileName("libtolvanebridge.so");
inline constexpr QLatin1StringView addonConfigFileName("tolvanebridge.conf");
/// GNOME's systemd user unit that starts IBus.
inline constexpr QLatin1StringView ibusUnitName("org.freedesktop.IBus.session.GNOME.service");
inline constexpr QLatin1StringView fcitx5DesktopFileName("org.fcitx.Fcitx5.desktop");
inline constexpr QLatin1StringView gnomeInputSourcesSchema("org.gnome.desktop.input-sources");
inline constexpr QLatin1StringView cinnamonInputSourcesSchema("org.cinnamon.desktop.input-sources");

/// A description of the session and of this copy of the program. A value: build a fresh one whenever it is needed.
///
/// The two runners may be empty in an Environment built by hand; every user then skips what it would have run.
struct Environment
{
    /// Runs a program to its end; true when it exits with 0.
    using Runner = std::function<bool(const QString &program, const QStringList &arguments)>;
    /// Runs a program for at most captureTimeout; its standard output when it exits with 0 in time, else nothing.
    using Capturer = std::function<QString(const QString &program, const QStringList &arguments)>;

    QString home;
    QString configHome;
    QString dataHome;
    QString currentDesktop; ///< XDG_CURRENT_DESKTOP as it stands.
    bool x11Session = true;
    /// Put in front of every system path that detection reads. Empty in the live environment.
    QString systemRoot;
    QString procRoot = QStringLiteral("/proc");
    quint32 uid = 0;
    /// Where the shipped addon lies: its description file, and one build per Fcitx5 core version in "so<N>/".
    QString addonSourceDir;
    /// The change record, fcitx5-integration.json in the data folder.
    QString recordPath;
    Runner run;
    Capturer capture;

    /// The live environment. Never fails.
    static Environment current();

    /// A clean absolute path strictly inside the home, configuration or data folder.
    bool isInHome(const QString &path) const;
    /// Asks a running Fcitx5 to read its configuration again.
    void reloadFcitx5() const;
};

/// The fixed places in the user's account where the set-up puts the addon and its loader configuration.
struct InstallPaths
{
    explicit InstallPaths(const Environment &env);

    QString addonDir;
    QString addonLibrary;
    QString addonConfig;
    QString environmentFile; ///< Read by the user's systemd manager, in a Wayland session.
    QString xsessionrc;
    QString xprofile;

    /// The X session start files that receive the marked loader block, in the order in which they are walked.
    QStringList profileFiles() const;
};

} // namespace Fcitx5Integration
