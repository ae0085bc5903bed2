#include "fcitx5/protocol/socketpath.h"

#include <cstdlib>

namespace tolvane_bridge {

std::string defaultSocketPath()
{
    const char *runtimeDirectory = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDirectory == nullptr || *runtimeDirectory == '\0')
        return {};
    return std::string(runtimeDirectory) + "/zemto-tolvane/bridge.sock";
}

} // namespace tolvane_bridge
