#pragma once

#include <cstddef>
#include <string>

namespace tolvane_bridge {

/// The most bytes a socket path may have: what fits a Unix socket address with its terminating zero.
inline constexpr std::size_t kMaxSocketPathBytes = 107;

/// $XDG_RUNTIME_DIR/zemto-tolvane/bridge.sock; empty when XDG_RUNTIME_DIR is unset or empty, and then the bridge is
/// not used. The program listens there and the addon connects.
std::string defaultSocketPath();

} // namespace tolvane_bridge
