#pragma once

#include <functional>

class QUrl;

/// Starts the host's programs without the library and Qt variables of the package image, which would break them.
namespace HostLaunch {

/// Runs the action and returns its result. The process environment is changed meanwhile: GUI thread only.
bool withHostEnvironment(const std::function<bool()> &action);

/// False if nothing could open the URL.
bool openUrl(const QUrl &url);

} // namespace HostLaunch
