#include "input/desktopplatform.h"

#include "input/x11/x11platform.h"

namespace {

std::unique_ptr<DesktopPlatform> &installedPlatform()
{
    static std::unique_ptr<DesktopPlatform> platform = std::make_unique<X11Platform>();
    return platform;
}

} // namespace

DesktopPlatform &DesktopPlatform::instance()
{
    return *installedPlatform();
}

std::unique_ptr<DesktopPlatform> DesktopPlatform::replace(std::unique_ptr<DesktopPlatform> next)
{
    return std::exchange(installedPlatform(), next ? std::move(next) : std::make_unique<X11Platform>());
}
