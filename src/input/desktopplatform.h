#pragma once

#include "layouts/layoutkeymap.h"

#include <QStringList>

#include <memory>

class QPoint;

/// What the desktop knows about windows and keyboard layouts. GUI thread only.
///
/// What cannot be told is answered with 0, false or something empty. Lists are in the order of the layouts.
class DesktopPlatform
{
public:
    /// The platform of this process: X11, until another is installed.
    static DesktopPlatform &instance();
    /// Installs a platform, or X11 for null, and hands over the one before.
    static std::unique_ptr<DesktopPlatform> replace(std::unique_ptr<DesktopPlatform> next);

    virtual ~DesktopPlatform() = default;

    virtual bool isAvailable() const = 0;

    virtual quintptr activeWindow() const = 0;
    /// The name that the per-application rules match.
    virtual QString exeNameForWindow(quintptr window) const = 0;
    /// In the screen's own pixels. On failure \a center is left alone.
    virtual bool windowCenter(quintptr window, QPoint *center) const = 0;

    virtual LayoutHandle currentLayout() const = 0;
    /// Each code once.
    virtual QStringList installedLayoutCodes() const = 0;
    /// One for each layout; 0 for that of an unknown language.
    virtual QList<LayoutHandle> installedLayouts() const = 0;
    /// True if the request was sent. Only isLayoutActive() tells whether it held.
    virtual bool activateLayout(LayoutHandle handle) = 0;
    virtual bool isLayoutActive(LayoutHandle handle) const = 0;

    /// Whether a switch that does not hold was taken back by the desktop, rather than simply failed.
    virtual bool desktopMayRevertLayout() const = 0;
    /// Whether per-application rules can work in this session.
    virtual bool knowsForegroundApplication() const = 0;

    /// Those of the layouts that have a handle.
    virtual QList<LayoutKeymap> layoutKeymaps() const = 0;

protected:
    DesktopPlatform() = default;

private:
    Q_DISABLE_COPY_MOVE(DesktopPlatform)
};
