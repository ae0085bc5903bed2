#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class Fcitx5Bridge;

/// Reads and replaces the user's selected text through the Fcitx5 addon, instead of through the clipboard.
///
/// Each call ends in exactly one callback: at once when the request cannot be made, else on the answer, on its
/// time-out or when the addon disconnects, whichever comes first. One read (of either kind) and one replace may be
/// under way at a time; each has its own time-out. Destruction drops waiting callbacks uncalled. GUI thread only; a
/// callback may start the next request.
class Fcitx5Selection : public QObject
{
    Q_OBJECT

public:
    enum class Status {
        Ok,
        Empty,       ///< The addon answered, but nothing is selected.
        Unavailable, ///< The addon cannot provide the text: no surrounding text, or a password field.
        NotReady,    ///< Not connected, another read under way, or the addon went before answering.
        TimedOut,
    };

    using ReadCallback = std::function<void(Status status, const QString &text)>;
    using ReplaceCallback = std::function<void(bool ok)>;

    /// How long the addon has to answer.
    static constexpr int timeoutMs = 1000;

    /// Without a bridge every request is refused.
    Fcitx5Selection(Fcitx5Bridge *bridge, QObject *parent = nullptr);
    ~Fcitx5Selection() override;

    bool isConnected() const;
    quint64 currentContext() const;
    /// A terminal takes no replacement, and its selection is read from the primary selection.
    bool targetIsTerminal() const;

    /// The selection in the focused field's surrounding text.
    void captureSelected(ReadCallback callback);
    void capturePrimary(ReadCallback callback);
    /// Puts \a text in place of \a selected, which must still be what is selected; true if the addon did.
    void replace(const QString &selected, const QString &text, ReplaceCallback callback);

private:
    enum class Read { Surrounding, Primary };

    void startRead(Read kind, ReadCallback callback);
    void surroundingReceived(uint request, bool ok, const QString &text, int cursor, int anchor);
    void primaryReceived(uint request, bool ok, const QString &text);
    void requestFinished(uint request, bool ok, const QString &detail);
    void connectionChanged(bool connected);
    void finishCapture(Status status, const QString &text);
    void finishReplace(bool ok);

    QPointer<Fcitx5Bridge> m_bridge;
    uint m_pendingSurroundingRequest = 0;
    uint m_pendingPrimaryRequest = 0;
    ReadCallback m_captureCallback;
    uint m_pendingReplaceRequest = 0;
    ReplaceCallback m_replaceCallback;
    // Each kind counts its own requests, so that one kind's request does not void the other's time-out.
    quint64 m_readGeneration = 0;
    quint64 m_replaceGeneration = 0;
};

/// The text between cursor and anchor, both counted in code points; empty if either lies outside the text.
QString selectionFromSurrounding(const QString &text, int cursor, int anchor);
