#include "fcitx5/bridge/x11fcitx5platform.h"

#include "fcitx5/bridge/fcitx5bridge.h"

X11Fcitx5Platform::X11Fcitx5Platform(Fcitx5Bridge *bridge)
    : m_bridge(bridge)
    , m_fcitx5(bridge)
{
}

X11Fcitx5Platform::~X11Fcitx5Platform() = default;

const DesktopPlatform *X11Fcitx5Platform::current() const
{
    if (m_bridge && m_bridge->isConnected())
        return &m_fcitx5;
    return &m_x11;
}

DesktopPlatform *X11Fcitx5Platform::current()
{
    return const_cast<DesktopPlatform *>(std::as_const(*this).current());
}

bool X11Fcitx5Platform::isAvailable() const
{
    return m_x11.isAvailable();
}

quintptr X11Fcitx5Platform::activeWindow() const
{
    return m_x11.activeWindow();
}

QString X11Fcitx5Platform::exeNameForWindow(quintptr window) const
{
    return m_x11.exeNameForWindow(window);
}

bool X11Fcitx5Platform::windowCenter(quintptr window, QPoint *center) const
{
    return m_x11.windowCenter(window, center);
}

LayoutHandle X11Fcitx5Platform::currentLayout() const
{
    return current()->currentLayout();
}

QStringList X11Fcitx5Platform::installedLayoutCodes() const
{
    return current()->installedLayoutCodes();
}

QList<LayoutHandle> X11Fcitx5Platform::installedLayouts() const
{
    return current()->installedLayouts();
}

bool X11Fcitx5Platform::activateLayout(LayoutHandle handle)
{
    return current()->activateLayout(handle);
}

bool X11Fcitx5Platform::isLayoutActive(LayoutHandle handle) const
{
    return current()->isLayoutActive(handle);
}

bool X11Fcitx5Platform::desktopMayRevertLayout() const
{
    return current()->desktopMayRevertLayout();
}

bool X11Fcitx5Platform::knowsForegroundApplication() const
{
    return m_x11.knowsForegroundApplication();
}

QList<LayoutKeymap> X11Fcitx5Platform::layoutKeymaps() const
{
    return current()->layoutKeymaps();
}
