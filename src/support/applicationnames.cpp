#include "support/applicationnames.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr auto ownExecutableName = "zemto Tolvane.exe"_L1;
constexpr auto windowsDesktopId = "__windows_desktop__"_L1;

// clang-format off
constexpr QStringView terminalNames[] = {
    u"alacritty", u"blackbox", u"console", u"contour", u"cool-retro-term", u"cosmic-term", u"cosmicterm",
    u"deepin-terminal", u"foot", u"footclient", u"ghostty", u"gnome-terminal", u"gnome-terminal-server", u"guake",
    u"hyper", u"kgx", u"kitty", u"konsole", u"lxterminal", u"mate-terminal", u"ptyxis", u"qterminal", u"rio", u"rxvt",
    u"sakura", u"st", u"tabby", u"terminal", u"terminator", u"terminology", u"tilda", u"tilix", u"urxvt", u"uxterm",
    u"warp", u"wezterm", u"wezterm-gui", u"xfce4-terminal", u"xterm", u"yakuake",
};
// clang-format on

QStringView afterLast(QStringView text, QChar separator)
{
    return text.sliced(text.lastIndexOf(separator) + 1);
}

} // namespace

QString exeNameFromLinkTarget(const QString &target)
{
    constexpr auto deletedSuffix = " (deleted)"_L1;
    const QStringView name = afterLast(target, u'/');
    return name.chopped(name.endsWith(deletedSuffix) ? deletedSuffix.size() : 0).toString();
}

bool isOwnApplication(const QString &exe)
{
    if (exe.isEmpty())
        return false;
    const QString runningName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return exe.compare(ownExecutableName, Qt::CaseInsensitive) == 0
           || exe.compare(runningName, Qt::CaseInsensitive) == 0;
}

bool isOwnOrDesktopApplication(const QString &exe)
{
    return isOwnApplication(exe) || exe.compare(windowsDesktopId, Qt::CaseInsensitive) == 0;
}

QJsonArray withoutOwnOrDesktopApps(const QJsonArray &entries)
{
    QJsonArray kept;
    for (const QJsonValue entry : entries) {
        if (!isOwnOrDesktopApplication(entry["exe"_L1].toString()))
            kept.append(entry);
    }
    return kept;
}

bool isTerminalApp(const QString &name)
{
    constexpr auto desktopSuffix = ".desktop"_L1;
    QString id = name.trimmed().toLower();
    if (id.endsWith(desktopSuffix))
        id.chop(desktopSuffix.size());

    // No terminal's name holds a dot, so the last part of a reverse-domain id serves for a plain name as well.
    return std::ranges::find(terminalNames, afterLast(afterLast(id, u'/'), u'.')) != std::end(terminalNames);
}
