#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

#include "fcitx5/protocol/hotkey.h"

#include <functional>
#include <memory>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;
class Fcitx5BridgeClient;

namespace tolvane_bridge {
struct Message;
class FrameCutter;
} // namespace tolvane_bridge

/// The program's end of the link to its Fcitx5 addon: a private socket that only the user's own Fcitx5 may use.
///
/// One addon connection at a time; a newer one replaces the older. Until the addon's HELLO it only listens, and any
/// fault of the addon's (a frame that is split, too long, malformed or sent early) ends that connection and nothing
/// else. The state the addon must always know, whether keys are muted and the hotkey table, is sent after every
/// HELLO. Keys of password and sensitive fields never pass, even if the addon were to send them. GUI thread only;
/// a receiver of any signal may call back into the bridge.
class Fcitx5Bridge : public QObject
{
    Q_OBJECT

public:
    /// What the bridge knows of one input context.
    struct ContextInfo
    {
        QString program;
        QString inputMethod;
        bool sensitive = false; ///< A password or sensitive field.
        bool terminal = false;
        bool keySeen = false;
    };

    explicit Fcitx5Bridge(QObject *parent = nullptr);
    ~Fcitx5Bridge() override;

    /// In the user's runtime folder; empty without one.
    static QString socketPath();

    /// Starts afresh, dropping a client. The folder is made private to the user; false, with a warning, on failure.
    bool listen(const QString &path);
    /// Also removes the socket file, unless another process has put its own in its place.
    void stopListening();
    bool isListening() const { return m_listenFd >= 0; }
    /// The addon has said HELLO.
    bool isConnected() const { return m_helloDone; }
    /// Decides whether a process of this user may connect; by default isFcitx5Process.
    void setPeerCheck(std::function<bool(qint64 pid)> check);

    /// The context that keys, switches and selection requests apply to; 0 for none.
    quint64 currentContext() const;
    /// The context that stands for the foreground window; 0 for none.
    quint64 activeContext() const;
    QString programOf(quint64 context) const;
    QString inputMethodOf(quint64 context) const;
    bool isTerminalContext(quint64 context) const;
    bool focusIsSensitive() const;
    QStringList groupInputMethods() const { return m_groupInputMethods; }
    /// Those of all groups, or of the current group while Fcitx5 has not said; layout handles index this list.
    QStringList allInputMethods() const;
    /// How many keys the addon sent for sensitive fields, which were dropped.
    qint64 sensitiveKeysDropped() const { return m_sensitiveKeysDropped; }

    /// Kept for every later connection too.
    void setMuted(bool on);
    void setHotkeys(const QList<tolvane_bridge::Hotkey> &hotkeys);

    // Requests: each gives its id, which comes back with the answer, or 0 if nothing was sent.
    uint switchInputMethod(quint64 context, const QString &inputMethod);
    /// Nothing is sent for an empty \a selected.
    uint replaceSelection(quint64 context, const QString &selected, const QString &text);
    uint requestSurrounding(quint64 context);
    uint requestPrimary(quint64 context);
    uint setGroup(const QStringList &items, bool merge);

    /// The program name of this application's own input contexts, whose keys are never reported.
    QString ownProgram;

Q_SIGNALS:
    void connectionChanged(bool connected);
    void keyReceived(qulonglong context, const QString &text, const QString &inputMethod, bool physical);
    /// A key that typed nothing moved the caret or changed the text, as a cursor key or Ctrl+V does; after its
    /// keyReceived().
    void caretMoved(qulonglong context);
    /// Never for an ignored context; 0 when the focused one lost the focus.
    void focusChanged(qulonglong context);
    /// That of the current context.
    void inputMethodChanged(const QString &inputMethod);
    void groupChanged(const QStringList &inputMethods);
    void reservedChordsChanged(const QStringList &chords);
    void hotkeyPressed(int id);
    void requestFinished(uint request, bool ok, const QString &detail);
    /// Cursor and anchor count code points; a failed answer carries neither.
    void surroundingReceived(uint request, bool ok, const QString &text, int cursor, int anchor);
    void primaryReceived(uint request, bool ok, const QString &text);

private:
    // The transport.
    void checkSocketFile();
    void acceptConnections();
    bool acceptPeer(int fd);
    void reportRefusal();
    void readAvailable();
    bool sendFrame(const QByteArray &frame);
    void flushOutput();
    void dropClient(const char *reason);

    // The messages.
    void handleMessage(const tolvane_bridge::Message &message);
    void acceptHello(const tolvane_bridge::Message &message);
    void handleFocus(const tolvane_bridge::Message &message);
    void handleBlur(const tolvane_bridge::Message &message);
    void handleKey(const tolvane_bridge::Message &message);
    void handleInputMethod(const tolvane_bridge::Message &message);
    void handleResult(const tolvane_bridge::Message &message);
    void handleSurrounding(const tolvane_bridge::Message &message);
    void handlePrimary(const tolvane_bridge::Message &message);
    void resetSession();
    void sendSessionState();
    uint sendRequest(tolvane_bridge::Message &message);
    uint nextRequestId();
    bool isOwnProgram(quint64 context) const;
    bool isIgnoredContext(quint64 context) const;
    void pruneContexts();

    QString m_listenPath;
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
    QTimer *m_watchdog;
    int m_listenFd = -1;
    QSocketNotifier *m_acceptNotifier = nullptr;
    int m_clientFd = -1;
    Fcitx5BridgeClient *m_client = nullptr;
    QByteArray m_output;
    std::unique_ptr<tolvane_bridge::FrameCutter> m_input; ///< Received bytes being cut into frames.
    std::function<bool(qint64 pid)> m_peerCheck;
    qint64 m_lastRefusalReport = -1;
    int m_refusalsSinceReport = 0;

    bool m_helloDone = false;
    QString m_addonVersion;
    QString m_fcitx5Version;
    QString m_fcitx5Soname;
    QHash<quint64, ContextInfo> m_contexts;
    quint64 m_focusedContext = 0;
    quint64 m_reportedContext = 0;
    quint64 m_lastKeyContext = 0;
    QStringList m_groupInputMethods;
    QStringList m_allInputMethods;
    QHash<uint, QStringList> m_pendingGroups;
    QStringList m_reservedChords;
    bool m_muted = false;
    QList<tolvane_bridge::Hotkey> m_hotkeys;
    uint m_lastRequestId = 0;
    qint64 m_sensitiveKeysDropped = 0;
};

/// Whether the process runs the system's own fcitx5: an executable of that name, owned by root and writable by
/// nobody else.
bool isFcitx5Process(qint64 pid);
