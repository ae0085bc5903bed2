#include "support/hostlaunch.h"

#include "support/apppaths.h"

#include <QDesktopServices>
#include <QScopeGuard>
#include <QUrl>

#include <vector>

namespace HostLaunch {
namespace {

/// A variable that the package image's start script replaces, and where that script keeps the host's state of it.
struct HostVariable
{
    const char *name;
    const char *savedValue;
    const char *setMarker;
};

constexpr HostVariable hostVariables[] = {
    {"LD_LIBRARY_PATH", "TOLVANE_HOST_LD_LIBRARY_PATH", "TOLVANE_HOST_LD_LIBRARY_PATH_SET"},
    {"QT_PLUGIN_PATH", "TOLVANE_HOST_QT_PLUGIN_PATH", "TOLVANE_HOST_QT_PLUGIN_PATH_SET"},
    {"QT_QPA_PLATFORM", "TOLVANE_HOST_QT_QPA_PLATFORM", "TOLVANE_HOST_QT_QPA_PLATFORM_SET"},
};

struct VariableState
{
    const char *name;
    bool isSet;
    QByteArray value;

    void apply() const
    {
        if (isSet)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
};

} // namespace

bool withHostEnvironment(const std::function<bool()> &action)
{
    const bool startedByScript = qEnvironmentVariableIsSet("TOLVANE_APPRUN");
    if (!startedByScript && !AppPaths::isRunningFromAppImage())
        return action();

    std::vector<VariableState> ownStates;
    const auto restore = qScopeGuard([&ownStates] {
        for (const VariableState &state : ownStates)
            state.apply();
    });
    for (const auto &[name, savedValue, setMarker] : hostVariables) {
        ownStates.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        VariableState{name, startedByScript && qgetenv(setMarker) == "1", qgetenv(savedValue)}.apply();
    }
    return action();
}

bool openUrl(const QUrl &url)
{
    return withHostEnvironment([&url] { return QDesktopServices::openUrl(url); });
}

} // namespace HostLaunch
