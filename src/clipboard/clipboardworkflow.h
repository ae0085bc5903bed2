#pragma once

#include "clipboard/clipboardcontent.h"

#include <QTimer>

#include <functional>
#include <optional>

/// Borrows the user's clipboard: to read a selection by a synthetic Ctrl+C, and to hold a text for pasting. Whatever
/// was there before is put back, and that is checked.
class ClipboardWorkflow : public QObject
{
    Q_OBJECT

public:
    /// In UTF-16 units.
    static constexpr qsizetype longestSelection = 131'072;

    enum class CaptureStatus {
        Ok,
        Busy,
        CopyFailed,
        NothingCopied,
        SelectionTooLarge,
        ClipboardKeptChanging,
        ClipboardTooLarge,
        FileCopyOnly, ///< The clipboard holds a file that only its owner can produce.
        NotRestored,
    };

    /// What becomes of the clipboard that a placed text displaces.
    enum class HandBack { None, Scheduled, TooLarge };

    /// Where the focus was when the clipboard last changed during a capture.
    enum class FocusVerdict { Undetermined, SameWindow, FocusMoved };

    struct PasteResult
    {
        bool pasted;
        HandBack handBack;
    };

    /// All that it asks of the system. Any of the functions may be empty.
    struct Dependencies
    {
        std::function<QString()> text;
        std::function<ClipboardSnapshot()> snapshot;
        std::function<void(const ClipboardSnapshot &)> restore;
        std::function<void(const QString &)> setText;
        std::function<bool()> sendCopy;
        std::function<bool()> sendPaste;
        std::function<quint64()> changeCount;
        std::function<quintptr()> activeWindow;
        std::function<QStringList()> formats;
        std::function<QByteArray(const QString &)> data;
        /// The clipboard's owner as the X server has it now, 0 for none.
        std::function<quintptr()> clipboardOwner;
        int pollIntervalMs = 25;
        int maxPolls = 30;
    };

    using CaptureCallback = std::function<void(CaptureStatus, const QString &)>;

    explicit ClipboardWorkflow(QClipboard *clipboard, QObject *parent = nullptr);
    explicit ClipboardWorkflow(Dependencies dependencies, QObject *parent = nullptr);

    static Dependencies systemDependencies(QClipboard *clipboard);

    /// Calls \a done once, possibly before returning, and with a text only for Ok. The clipboard is back by then.
    /// With \a keepForHandBack it is also held, for the placeText() or abandon() that is to follow.
    ///
    /// A hand-back that is pending waits meanwhile.
    void captureSelection(bool keepForHandBack, const CaptureCallback &done);

    /// The held clipboard comes back after the delay, unless the user has copied something else by then.
    HandBack placeText(const QString &text, int handBackDelayMs);
    PasteResult placeTextAndPaste(const QString &text, int handBackDelayMs);
    /// No text will be placed after all. A hand-back for an earlier text goes on.
    void abandon();
    void pauseHandBack(bool pause);

    quintptr activeWindow() const;
    bool isBusy() const { return m_capture.has_value(); }
    bool willHandBack() const { return m_held.has_value(); }
    bool holdsSnapshot() const { return m_held || m_capture; }
    bool hasPlacedText() const { return m_placement.has_value(); }
    /// The held clipboard is to come back: its placed text is still there, or the restore is under way.
    bool handBackIsDue() const;
    FocusVerdict focusVerdict() const { return m_focusVerdict; }

Q_SIGNALS:
    /// A hand-back did not take.
    void restoreFailed();

private:
    struct Capture
    {
        CaptureCallback done = {};
        bool keepForHandBack = false;
        ClipboardSnapshot displaced = {};
        quint64 changeCount = 0; ///< When that was saved.
        quintptr window = 0;
        int polls = 0;
        CaptureStatus status = CaptureStatus::Ok;
        QString text = {};
    };

    /// A text that is on the clipboard until its hand-back is due.
    struct Placement
    {
        QString text;
        quint64 changeCount;
        int remainingMs; ///< As of when the countdown last stopped.
        bool paused = false;
    };

    struct Restore
    {
        ClipboardSnapshot snapshot;
        /// What another client may write again, as a clipboard manager takes over what it has just seen: the copied
        /// selection, or the text that was placed. The user copies none of them.
        QStringList ownTexts;
        int attempts = 0;
        quint64 changeCount = 0; ///< Just after the latest attempt.
        quintptr owner = 0;      ///< Just after the latest attempt.
        int unheardChecks = 0;
    };

    /// What the clipboard holds some time after a restore.
    enum class RestoreOutcome {
        Taken,
        Missing, ///< Another attempt may do it.
        Unheard, ///< Another client has written it, and the event loop has yet to hear of that.
        NewCopy, ///< The user has copied something else meanwhile.
    };

    CaptureStatus saveClipboard(Capture &capture) const;
    void poll();
    void countPoll();
    FocusVerdict judgeFocus() const;
    void acceptCopy(const QString &text);
    void holdDisplaced();
    void deliver(CaptureStatus status, const QString &text = {});

    void attemptRestore();
    void cancelRestore();
    bool restoreTook() const;
    RestoreOutcome judgeRestore() const;
    void checkRestore();
    void endCaptureForNewCopy();

    bool placedTextIsThere() const;
    void updateCountdown();
    void handBack();
    void release();

    const Dependencies m_system;
    QTimer m_pollTimer;
    QTimer m_restoreTimer;
    QTimer m_handBackTimer;

    std::optional<Capture> m_capture;
    std::optional<Restore> m_restore;
    std::optional<Placement> m_placement;
    std::optional<ClipboardSnapshot> m_held; ///< The user's clipboard, for a hand-back.
    bool m_previousTooLarge = false;
    FocusVerdict m_focusVerdict = FocusVerdict::Undetermined;
};
