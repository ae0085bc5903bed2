#pragma once

#include "fcitx5/bridge/fcitx5platform.h"
#include "input/x11/x11platform.h"

/// The desktop of an X11 session where Fcitx5 may take over the layouts.
///
/// Windows and their programs always come from the X server; layouts come from Fcitx5 exactly while its addon is
/// connected, and from XKB otherwise. Which side answers is decided anew on every call.
class X11Fcitx5Platform : public DesktopPlatform
{
public:
    explicit X11Fcitx5Platform(Fcitx5Bridge *bridge);
    ~X11Fcitx5Platform() override;

    bool isAvailable() const override;
    quintptr activeWindow() const override;
    QString exeNameForWindow(quintptr window) const override;
    bool windowCenter(quintptr window, QPoint *center) const override;
    LayoutHandle currentLayout() const override;
    QStringList installedLayoutCodes() const override;
    QList<LayoutHandle> installedLayouts() const override;
    bool activateLayout(LayoutHandle handle) override;
    bool isLayoutActive(LayoutHandle handle) const override;
    bool desktopMayRevertLayout() const override;
    bool knowsForegroundApplication() const override;
    QList<LayoutKeymap> layoutKeymaps() const override;

    /// The side that answers layout questions now.
    const DesktopPlatform *current() const;
    DesktopPlatform *current();

private:
    QPointer<Fcitx5Bridge> m_bridge;
    X11Platform m_x11;
    Fcitx5Platform m_fcitx5;
};
