#include "support/desktopsession.h"

#include <QStringTokenizer>

using namespace Qt::StringLiterals;

bool sessionLooksLikeWayland(const QByteArray &xdgSessionType, const QByteArray &waylandDisplay)
{
    return xdgSessionType == "wayland" || !waylandDisplay.isEmpty();
}

bool isWaylandSession()
{
    return sessionLooksLikeWayland(qgetenv("XDG_SESSION_TYPE"), qgetenv("WAYLAND_DISPLAY"));
}

QString detectPanelEdge(const QRect &screen, const QRect &available)
{
    if (!screen.isValid() || !available.isValid() || !screen.contains(available))
        return {};
    const int topGap = available.top() - screen.top();
    const int bottomGap = screen.bottom() - available.bottom();
    if (topGap == bottomGap)
        return {};
    return topGap > bottomGap ? u"top"_s : u"bottom"_s;
}

Fcitx5Integration::Desktop Fcitx5Integration::classifyDesktop(const QString &currentDesktop)
{
    static constexpr std::pair<QLatin1StringView, Desktop> families[] = {
        {"KDE"_L1, Desktop::Kde},
        {"GNOME"_L1, Desktop::Gnome},
        {"X-Cinnamon"_L1, Desktop::Cinnamon},
        {"Cinnamon"_L1, Desktop::Cinnamon},
    };
    for (const QStringView part : qTokenize(currentDesktop, u':')) {
        for (const auto &[name, family] : families) {
            if (part.compare(name, Qt::CaseInsensitive) == 0)
                return family;
        }
    }
    return Desktop::Other;
}
