// The message half of the bridge: what each message of the addon does, and the requests that go to it.

#include "fcitx5/bridge/bridgewire.h"
#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/protocol/codec.h"
#include "input/keysyms.h"

#include <QDebug>

#include <utility>

using namespace Qt::StringLiterals;
using tolvane_bridge::Message;
using namespace BridgeWire;

namespace {

/// Above this many entries the contexts that never typed anything, and are no password fields, are forgotten.
constexpr qsizetype contextTableLimit = 128;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

std::string joinNames(const QStringList &names)
{
    std::vector<std::string> items;
    items.reserve(size_t(names.size()));
    for (const QString &name : names)
        items.push_back(utf8(name));
    return tolvane_bridge::joinList(items);
}

QByteArray frameOf(const Message &message)
{
    return QByteArray::fromStdString(tolvane_bridge::encode(message));
}

bool is(const Message &message, const char *type)
{
    return message.type == type;
}

} // namespace

void Fcitx5Bridge::handleMessage(const Message &message)
{
    if (!m_helloDone) {
        if (!is(message, tolvane_bridge::kHello)) {
            dropClient("the addon spoke before its HELLO");
            return;
        }
        uint proto = 0;
        if (!numberField(message, "proto", &proto) || proto != 1) {
            dropClient("the addon speaks another protocol version");
            return;
        }
        acceptHello(message);
        return;
    }

    if (is(message, tolvane_bridge::kKey)) {
        handleKey(message);
    } else if (is(message, tolvane_bridge::kFocus)) {
        handleFocus(message);
    } else if (is(message, tolvane_bridge::kBlur)) {
        handleBlur(message);
    } else if (is(message, tolvane_bridge::kIm)) {
        handleInputMethod(message);
    } else if (is(message, tolvane_bridge::kHotkey)) {
        uint id = 0;
        if (numberField(message, "id", &id))
            Q_EMIT hotkeyPressed(int(id));
    } else if (is(message, tolvane_bridge::kResult)) {
        handleResult(message);
    } else if (is(message, tolvane_bridge::kSurrounding)) {
        handleSurrounding(message);
    } else if (is(message, tolvane_bridge::kPrimary)) {
        handlePrimary(message);
    } else if (is(message, tolvane_bridge::kReserved)) {
        m_reservedChords = listField(message, "chords");
        Q_EMIT reservedChordsChanged(m_reservedChords);
    }
}

void Fcitx5Bridge::acceptHello(const Message &message)
{
    m_addonVersion = textField(message, "addon_version");
    m_fcitx5Version = textField(message, "fcitx5_version");
    m_fcitx5Soname = textField(message, "soname");
    m_helloDone = true;
    qInfo().noquote() << "Fcitx5 bridge: addon" << logSafe(m_addonVersion) << "connected, Fcitx5"
                      << logSafe(m_fcitx5Version) << logSafe(m_fcitx5Soname);
    sendSessionState();
    if (m_helloDone)
        Q_EMIT connectionChanged(true);
}

void Fcitx5Bridge::handleFocus(const Message &message)
{
    const quint64 context = contextField(message);
    ContextInfo &info = m_contexts[context];
    info.program = textField(message, "program");
    const QStringList caps = listField(message, "caps");
    info.sensitive = caps.contains("password"_L1) || caps.contains("sensitive"_L1);
    info.terminal = caps.contains("terminal"_L1);
    const QString program = info.program;
    m_focusedContext = context;
    pruneContexts();

    qInfo().noquote() << "Fcitx5 bridge: focus on" << shortContextTag(context) << "of"
                      << (program.isEmpty() ? u"?"_s : logSafe(program))
                      << u"caps [%1]"_s.arg(logSafe(caps.join(u',')));
    if (context != 0 && !isIgnoredContext(context)) {
        m_reportedContext = context;
        Q_EMIT focusChanged(context);
    }
}

void Fcitx5Bridge::handleBlur(const Message &message)
{
    const quint64 context = contextField(message);
    qInfo().noquote() << "Fcitx5 bridge: focus left" << shortContextTag(context);
    if (context != m_focusedContext)
        return;
    m_focusedContext = 0;
    if (!isIgnoredContext(context))
        Q_EMIT focusChanged(0);
}

void Fcitx5Bridge::handleKey(const Message &message)
{
    const quint64 context = contextField(message);
    const auto known = m_contexts.constFind(context);
    if (known != m_contexts.cend() && known->sensitive) {
        // The addon sends no keys of such fields; should one come anyway, it goes no further than this.
        if (++m_sensitiveKeysDropped == 1)
            qWarning("Fcitx5 bridge: the addon sent a key for a sensitive field; dropped");
        return;
    }
    if (isOwnProgram(context))
        return;

    const bool firstKey = !m_contexts[context].keySeen;
    const bool wasIgnored = firstKey && isIgnoredContext(context);
    m_contexts[context].keySeen = true;
    if (context != 0)
        m_lastKeyContext = context;
    // A focused field of a program without a name becomes the active one with its first key.
    if (wasIgnored && context != 0 && context == m_focusedContext) {
        m_reportedContext = context;
        Q_EMIT focusChanged(context);
    }
    const QString text = textField(message, "text");
    Q_EMIT keyReceived(context, text, textField(message, "im"), booleanField(message, "physical"));
    uint keysym = 0;
    uint states = 0;
    if (text.isEmpty() && numberField(message, "sym", &keysym) && numberField(message, "states", &states)
        && movesCaret(keysym, states)) {
        Q_EMIT caretMoved(context);
    }
}

void Fcitx5Bridge::handleInputMethod(const Message &message)
{
    const quint64 context = contextField(message);
    const QString inputMethod = textField(message, "im");
    const QStringList items = listField(message, "items");
    const QStringList all = listField(message, "all");

    const bool changed = items != m_groupInputMethods || all != m_allInputMethods;
    m_groupInputMethods = items;
    m_allInputMethods = all;
    ContextInfo &info = m_contexts[context];
    const bool same = info.inputMethod == inputMethod;
    info.inputMethod = inputMethod;

    if (changed) {
        logGroupSummary(m_groupInputMethods, m_allInputMethods);
        Q_EMIT groupChanged(m_groupInputMethods);
    }
    if (!same)
        qInfo().noquote() << "Fcitx5 bridge: input method" << logSafe(inputMethod) << "in" << shortContextTag(context);
    if (changed || (!same && context == currentContext()))
        Q_EMIT inputMethodChanged(inputMethodOf(currentContext()));
}

void Fcitx5Bridge::handleResult(const Message &message)
{
    uint id = 0;
    if (!numberField(message, "req", &id))
        return;
    const bool ok = booleanField(message, "ok");
    const QString detail = textField(message, "detail");
    if (!ok)
        qInfo().noquote() << "Fcitx5 bridge: request" << id << "failed:" << logSafe(detail);

    if (m_pendingGroups.contains(id)) {
        const QStringList items = m_pendingGroups.take(id);
        if (ok && !items.isEmpty() && items != m_groupInputMethods) {
            // The group's old input methods went with it; the others belong to other groups. One that was in both
            // comes back with the addon's next report.
            const QStringList replaced = std::exchange(m_groupInputMethods, items);
            if (!m_allInputMethods.isEmpty()) {
                QStringList all = items;
                for (const QString &name : std::as_const(m_allInputMethods)) {
                    if (!items.contains(name) && !replaced.contains(name))
                        all.append(name);
                }
                m_allInputMethods = all;
            }
            logGroupSummary(m_groupInputMethods, m_allInputMethods);
            Q_EMIT groupChanged(m_groupInputMethods);
            Q_EMIT inputMethodChanged(inputMethodOf(currentContext()));
        }
    }
    Q_EMIT requestFinished(id, ok, detail);
}

void Fcitx5Bridge::handleSurrounding(const Message &message)
{
    uint id = 0;
    if (!numberField(message, "req", &id))
        return;
    uint cursor = 0;
    uint anchor = 0;
    const bool ok = booleanField(message, "ok") && numberField(message, "cursor", &cursor)
                    && numberField(message, "anchor", &anchor);
    if (!ok) {
        Q_EMIT surroundingReceived(id, false, QString(), 0, 0);
        return;
    }
    qInfo().noquote() << "Fcitx5 bridge: selection source:" << logSafe(textField(message, "source"));
    Q_EMIT surroundingReceived(id, true, textField(message, "text"), int(cursor), int(anchor));
}

void Fcitx5Bridge::handlePrimary(const Message &message)
{
    uint id = 0;
    if (!numberField(message, "req", &id))
        return;
    const bool ok = booleanField(message, "ok");
    Q_EMIT primaryReceived(id, ok, ok ? textField(message, "text") : QString());
}

void Fcitx5Bridge::resetSession()
{
    m_addonVersion.clear();
    m_fcitx5Version.clear();
    m_fcitx5Soname.clear();
    m_contexts.clear();
    m_focusedContext = 0;
    m_reportedContext = 0;
    m_lastKeyContext = 0;
    m_groupInputMethods.clear();
    m_allInputMethods.clear();
    m_pendingGroups.clear();
    m_reservedChords.clear();
}

void Fcitx5Bridge::sendSessionState()
{
    setMuted(m_muted);
    setHotkeys(m_hotkeys);
}

void Fcitx5Bridge::setMuted(bool on)
{
    m_muted = on;
    if (m_helloDone)
        sendFrame(frameOf(Message(tolvane_bridge::kMute).set("on", on ? "1" : "0")));
}

void Fcitx5Bridge::setHotkeys(const QList<tolvane_bridge::Hotkey> &hotkeys)
{
    m_hotkeys = hotkeys;
    if (m_helloDone) {
        const std::vector<tolvane_bridge::Hotkey> table(hotkeys.cbegin(), hotkeys.cend());
        sendFrame(frameOf(Message(tolvane_bridge::kHotkeys).set("list", tolvane_bridge::formatHotkeys(table))));
    }
}

uint Fcitx5Bridge::nextRequestId()
{
    // Wraps before ten digits, which no reply's id may have.
    m_lastRequestId = tolvane_bridge::nextRequestId(m_lastRequestId);
    return m_lastRequestId;
}

uint Fcitx5Bridge::sendRequest(Message &message)
{
    const uint id = nextRequestId();
    message.fields.insert(message.fields.begin(), {"req", std::to_string(id)});
    return sendFrame(frameOf(message)) ? id : 0;
}

uint Fcitx5Bridge::switchInputMethod(quint64 context, const QString &inputMethod)
{
    if (!m_helloDone)
        return 0;
    Message message(tolvane_bridge::kSwitch);
    message.set("ctx", tolvane_bridge::hex64(context)).set("im", utf8(inputMethod));
    return sendRequest(message);
}

uint Fcitx5Bridge::replaceSelection(quint64 context, const QString &selected, const QString &text)
{
    if (!m_helloDone || selected.isEmpty())
        return 0;
    Message message(tolvane_bridge::kReplace);
    message.set("ctx", tolvane_bridge::hex64(context)).set("selected", utf8(selected)).set("text", utf8(text));
    return sendRequest(message);
}

uint Fcitx5Bridge::requestSurrounding(quint64 context)
{
    if (!m_helloDone)
        return 0;
    Message message(tolvane_bridge::kGetSurrounding);
    message.set("ctx", tolvane_bridge::hex64(context));
    return sendRequest(message);
}

uint Fcitx5Bridge::requestPrimary(quint64 context)
{
    if (!m_helloDone)
        return 0;
    Message message(tolvane_bridge::kGetPrimary);
    message.set("ctx", tolvane_bridge::hex64(context));
    return sendRequest(message);
}

uint Fcitx5Bridge::setGroup(const QStringList &items, bool merge)
{
    if (!m_helloDone)
        return 0;
    Message message(tolvane_bridge::kSetGroup);
    message.set("items", joinNames(items)).set("merge", merge ? "1" : "0");
    const uint id = sendRequest(message);
    if (id != 0)
        m_pendingGroups.insert(id, items);
    return id;
}

quint64 Fcitx5Bridge::currentContext() const
{
    if (m_focusedContext != 0 && !isIgnoredContext(m_focusedContext))
        return m_focusedContext;
    return m_lastKeyContext != 0 ? m_lastKeyContext : m_reportedContext;
}

quint64 Fcitx5Bridge::activeContext() const
{
    if (m_focusedContext != 0 && !isIgnoredContext(m_focusedContext))
        return m_focusedContext;
    return m_reportedContext;
}

QString Fcitx5Bridge::programOf(quint64 context) const
{
    return m_contexts.value(context).program;
}

QString Fcitx5Bridge::inputMethodOf(quint64 context) const
{
    return m_contexts.value(context).inputMethod;
}

bool Fcitx5Bridge::isTerminalContext(quint64 context) const
{
    return m_contexts.value(context).terminal;
}

bool Fcitx5Bridge::focusIsSensitive() const
{
    return m_focusedContext != 0 && m_contexts.value(m_focusedContext).sensitive;
}

QStringList Fcitx5Bridge::allInputMethods() const
{
    return m_allInputMethods.isEmpty() ? m_groupInputMethods : m_allInputMethods;
}

bool Fcitx5Bridge::isOwnProgram(quint64 context) const
{
    if (ownProgram.isEmpty())
        return false;
    const auto found = m_contexts.constFind(context);
    return found != m_contexts.cend() && found->program == ownProgram;
}

bool Fcitx5Bridge::isIgnoredContext(quint64 context) const
{
    const auto found = m_contexts.constFind(context);
    if (found == m_contexts.cend())
        return true;
    return isOwnProgram(context) || (found->program.isEmpty() && !found->keySeen);
}

void Fcitx5Bridge::pruneContexts()
{
    if (m_contexts.size() <= contextTableLimit)
        return;
    for (auto it = m_contexts.begin(); it != m_contexts.end();) {
        const quint64 context = it.key();
        // A password field is never forgotten, so that its keys stay dropped should the addon ever send one.
        const bool keep = context == m_focusedContext || context == m_reportedContext || context == m_lastKeyContext
                          || it->keySeen || it->sensitive;
        it = keep ? std::next(it) : m_contexts.erase(it);
    }
}
