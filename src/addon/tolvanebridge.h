#pragma once

#include "addon/bridgelogic.h"
#include "addon/connection.h"
#include "fcitx5/protocol/hotkey.h"

#include <fcitx-utils/event.h>
#include <fcitx-utils/handlertable.h>
#include <fcitx/addoninstance.h>
#include <fcitx/event.h>
#include <fcitx/instance.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tolvane_bridge {

/// The addon inside the Fcitx5 daemon: the client end of the bridge. It reports keys, commits, focus and input
/// methods, matches the program's hotkeys before any input method sees a key, and carries out the program's requests.
///
/// It lives in the process that carries all of the user's typing, so nothing in it blocks, and no exception leaves
/// it: every entry from Fcitx5 goes through `guarded`.
class TolvaneBridge final : public fcitx::AddonInstance
{
public:
    explicit TolvaneBridge(fcitx::Instance *fcitxInstance);
    ~TolvaneBridge() override;

    TolvaneBridge(const TolvaneBridge &) = delete;
    TolvaneBridge &operator=(const TolvaneBridge &) = delete;

private:
    enum class Sent { Yes, Unencodable, NotConnected };

    // Lifecycle, connection and event watching.
    void watch();
    void scheduleConnect(std::uint64_t delayMicroseconds);
    void tryConnect();
    static bool libraryStillInstalled();
    void onSocket(fcitx::IOEventFlags flags);
    Sent send(const Message &message);
    void updateSocketEvents();
    void disconnected();
    bool isConnected() const;
    std::string reservedChords() const;

    void beforeInputMethod(fcitx::KeyEvent &event);
    void afterInputMethod(const fcitx::KeyEvent &event);
    void onCommit(const fcitx::CommitStringEvent &event);
    void onFocusLost(fcitx::InputContext *context);
    void sendKey(const KeyAssembler::Key &key);
    void sendFocus(fcitx::InputContext *context);
    void sendIm(fcitx::InputContext *context);
    std::vector<Group> groups() const;
    std::string currentGroupName() const;

    // Requests.
    void handleRequest(const Message &request);
    void result(const Message &request, bool ok, const std::string &detail);
    /// Sends the reply, or the fallback when the reply is too large or otherwise cannot be encoded.
    void reply(const Message &message, const Message &fallback);
    fcitx::InputContext *findContext(const std::string &text) const;
    fcitx::InputContext *contextOrMostRecent(const Message &request) const;
    std::string selection(fcitx::InputContext &context, std::uint32_t *anchor, std::uint32_t *cursor,
                          std::string *source);
    void mute(const Message &request);
    void switchInputMethod(const Message &request);
    void replace(const Message &request);
    void setGroup(const Message &request);
    void surrounding(const Message &request);
    void primary(const Message &request);

    fcitx::Instance *instance;
    std::string socketPath;
    Connection connection;
    std::unique_ptr<fcitx::EventSourceTime> connectTimer;
    std::unique_ptr<fcitx::EventSourceIO> socketWatch;
    std::unique_ptr<fcitx::EventSourceIO> retiredSocketWatch;
    std::unique_ptr<fcitx::EventSource> flushSource;
    std::uint64_t retryDelay = 0;
    std::vector<std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>>> watchers;
    KeyAssembler assembler;
    std::set<std::uint32_t> heldKeys;
    std::vector<Hotkey> hotkeys;
    std::uint64_t currentContext = 0;
    bool muted = false;
    bool committing = false;
    std::string sourceDetail;
};

/// The id of the context: contextId of its uuid.
std::uint64_t idOf(const fcitx::InputContext &context);
/// A password or sensitive field: its keys are never looked at, its commits never reported, its text never read.
bool isSensitive(const fcitx::InputContext &context);

/// Runs one entry from Fcitx5, and keeps any exception out of the daemon.
void guarded(const char *where, const std::function<void()> &work);

/// The addon's log category, "tolvanebridge".
const fcitx::LogCategory &tolvaneBridgeLog();

} // namespace tolvane_bridge
