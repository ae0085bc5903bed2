#include "fcitx5/setup/packageinstall.h"

#include "fcitx5/setup/desktopfiles.h"
#include "support/hostlaunch.h"

#include <QFileInfo>
#include <QProcess>

#include <span>

using namespace Qt::StringLiterals;

namespace Fcitx5Integration {
namespace {

struct Distribution
{
    std::initializer_list<QLatin1StringView> ids;
    QLatin1StringView packageManager;
    std::initializer_list<QLatin1StringView> command;
    QLatin1StringView manualCommand;
};

const Distribution distributions[] = {
    {{"debian"_L1, "ubuntu"_L1},
     "/usr/bin/apt-get"_L1,
     {"/bin/sh"_L1, "-c"_L1,
      "export DEBIAN_FRONTEND=noninteractive; apt-get update && apt-get install -y fcitx5 fcitx5-config-qt"_L1},
     "sudo apt install fcitx5 fcitx5-config-qt"_L1},
    {{"fedora"_L1},
     "/usr/bin/dnf"_L1,
     {"/usr/bin/dnf"_L1, "install"_L1, "-y"_L1, "fcitx5"_L1, "fcitx5-configtool"_L1},
     "sudo dnf install fcitx5 fcitx5-configtool"_L1},
    {{"suse"_L1, "opensuse"_L1},
     "/usr/bin/zypper"_L1,
     {"/usr/bin/zypper"_L1, "--non-interactive"_L1, "install"_L1, "fcitx5"_L1, "fcitx5-configtool"_L1},
     "sudo zypper install fcitx5 fcitx5-configtool"_L1},
    {{"arch"_L1},
     "/usr/bin/pacman"_L1,
     {"/usr/bin/pacman"_L1, "-S"_L1, "--needed"_L1, "--noconfirm"_L1, "fcitx5"_L1, "fcitx5-configtool"_L1},
     "sudo pacman -S fcitx5 fcitx5-configtool"_L1},
};

struct SettingsProgram
{
    QLatin1StringView program;
    QLatin1StringView argument; ///< None when empty.
};

constexpr SettingsProgram kdeInputMethodPrograms[] = {
    {"systemsettings"_L1, "kcm_virtualkeyboard"_L1},
    {"kcmshell6"_L1, "kcm_virtualkeyboard"_L1},
    {"kcmshell5"_L1, "kcm_virtualkeyboard"_L1},
};
constexpr SettingsProgram kdeLayoutPrograms[] = {
    {"systemsettings"_L1, "kcm_keyboard"_L1},
    {"kcmshell6"_L1, "kcm_keyboard"_L1},
};
constexpr SettingsProgram fcitx5LayoutPrograms[] = {
    {"fcitx5-configtool"_L1, {}},
    {"fcitx5-config-qt"_L1, {}},
};

QStringList distributionIds(const Environment &env)
{
    QStringList ids;
    for (const QString &line : QString::fromUtf8(readFileBytes(env.systemRoot + "/etc/os-release"_L1)).split(u'\n')) {
        if (!line.startsWith("ID="_L1) && !line.startsWith("ID_LIKE="_L1))
            continue;
        QString value = line.mid(line.indexOf(u'=') + 1);
        value.remove(u'"');
        ids.append(value.split(u' ', Qt::SkipEmptyParts));
    }
    return ids;
}

bool startFirst(std::span<const SettingsProgram> programs)
{
    return HostLaunch::withHostEnvironment([programs] {
        return std::ranges::any_of(programs, [](const SettingsProgram &entry) {
            const QStringList arguments = entry.argument.isEmpty() ? QStringList() : QStringList{entry.argument};
            return QProcess::startDetached(entry.program, arguments);
        });
    });
}

} // namespace

PackageCommand packageInstall(const Environment &env)
{
    const QStringList ids = distributionIds(env);
    for (const Distribution &distribution : distributions) {
        if (std::ranges::none_of(distribution.ids, [&ids](QLatin1StringView id) { return ids.contains(id); }))
            continue;
        PackageCommand result;
        for (const QLatin1StringView part : distribution.command)
            result.command.append(part);
        result.manualCommand = distribution.manualCommand;
        result.available = QFileInfo(env.systemRoot + pkexecPath).isFile()
                           && QFileInfo(env.systemRoot + distribution.packageManager).isFile();
        return result;
    }
    return {};
}

bool openInputMethodSettings(Desktop desktop)
{
    return desktop == Desktop::Kde && startFirst(kdeInputMethodPrograms);
}

bool openLayoutSettings(Desktop desktop)
{
    return desktop == Desktop::Kde ? startFirst(kdeLayoutPrograms) : startFirst(fcitx5LayoutPrograms);
}

} // namespace Fcitx5Integration
