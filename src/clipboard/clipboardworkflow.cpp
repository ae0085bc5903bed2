#include "clipboard/clipboardworkflow.h"

#include "clipboard/clipboardactions.h"

#include <QDebug>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using ClipboardContent::plainTextFormat;

namespace {

constexpr qsizetype mebibyte = 1024 * 1024;
constexpr qsizetype largestSnapshot = 16 * mebibyte;
constexpr qsizetype largestHandBack = 4 * mebibyte;
constexpr int snapshotAttempts = 3;
constexpr int restoreAttempts = 3;
constexpr auto restoreCheckDelay = 30ms;
/// For the notice of another client's write, before what it wrote can be read.
constexpr int unheardChecks = 10;

template<typename Result>
Result ask(const std::function<Result()> &hook)
{
    return hook ? hook() : Result();
}

qsizetype sizeOf(const ClipboardSnapshot &snapshot)
{
    qsizetype bytes = 0;
    for (const QByteArray &content : snapshot)
        bytes += content.size();
    return bytes;
}

bool holdsFileCopyOnly(const ClipboardSnapshot &snapshot)
{
    const auto isWithheld = [&](const QString &format) {
        return format.contains("FileContents"_L1) && snapshot[format].isEmpty();
    };
    return !snapshot.contains(u"text/uri-list"_s) && std::any_of(snapshot.keyBegin(), snapshot.keyEnd(), isWithheld);
}

bool holdsText(const ClipboardSnapshot &snapshot, const QString &text)
{
    // Nothing is encoded that cannot be equal anyway.
    const QByteArray bytes = snapshot.value(plainTextFormat);
    return bytes.size() >= text.size() && bytes.size() <= 4 * text.size() && bytes == text.toUtf8();
}

const char *focusMovedWord(ClipboardWorkflow::FocusVerdict verdict)
{
    if (verdict == ClipboardWorkflow::FocusVerdict::Undetermined)
        return "unknown";
    return verdict == ClipboardWorkflow::FocusVerdict::FocusMoved ? "yes" : "no";
}

} // namespace

ClipboardWorkflow::ClipboardWorkflow(QClipboard *clipboard, QObject *parent)
    : ClipboardWorkflow(systemDependencies(clipboard), parent)
{
}

ClipboardWorkflow::ClipboardWorkflow(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_system(std::move(dependencies))
    , m_pollTimer(this)
    , m_restoreTimer(this)
    , m_handBackTimer(this)
{
    m_pollTimer.setInterval(std::max(m_system.pollIntervalMs, 1));
    m_restoreTimer.setSingleShot(true);
    m_handBackTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &ClipboardWorkflow::poll);
    connect(&m_restoreTimer, &QTimer::timeout, this, &ClipboardWorkflow::checkRestore);
    connect(&m_handBackTimer, &QTimer::timeout, this, &ClipboardWorkflow::handBack);
}

ClipboardWorkflow::Dependencies ClipboardWorkflow::systemDependencies(QClipboard *clipboard)
{
    return {
        .text = [clipboard] { return ClipboardContent::text(clipboard); },
        .snapshot =
            [clipboard] {
                ClipboardActions::catchUp();
                return ClipboardContent::snapshot(clipboard);
            },
        .restore = std::bind_front(ClipboardContent::restore, clipboard),
        .setText = std::bind_front(ClipboardContent::setSecretText, clipboard),
        .sendCopy = ClipboardActions::sendCopy,
        .sendPaste = ClipboardActions::sendPaste,
        .changeCount = ClipboardActions::changeCount,
        .activeWindow = ClipboardActions::activeWindow,
        .formats = std::bind_front(ClipboardContent::formats, clipboard),
        .data = std::bind_front(ClipboardContent::data, clipboard),
        .clipboardOwner = ClipboardActions::clipboardOwner,
    };
}

void ClipboardWorkflow::captureSelection(bool keepForHandBack, const CaptureCallback &done)
{
    if (isBusy()) {
        if (done)
            done(CaptureStatus::Busy, {});
        return;
    }

    cancelRestore();
    if (!placedTextIsThere())
        release();
    m_capture = Capture{done, keepForHandBack};
    m_focusVerdict = FocusVerdict::Undetermined;
    updateCountdown();

    if (const CaptureStatus status = saveClipboard(*m_capture); status != CaptureStatus::Ok) {
        deliver(status);
        return;
    }
    m_capture->window = activeWindow();
    if (ask(m_system.sendCopy))
        m_pollTimer.start();
    else
        deliver(CaptureStatus::CopyFailed);
}

ClipboardWorkflow::HandBack ClipboardWorkflow::placeText(const QString &text, int handBackDelayMs)
{
    if (!isBusy())
        cancelRestore();
    m_handBackTimer.stop();
    if (m_system.setText)
        m_system.setText(text);

    if (!m_held)
        return std::exchange(m_previousTooLarge, false) ? HandBack::TooLarge : HandBack::None;
    m_placement = Placement{text, ask(m_system.changeCount), handBackDelayMs};
    updateCountdown();
    return HandBack::Scheduled;
}

ClipboardWorkflow::PasteResult ClipboardWorkflow::placeTextAndPaste(const QString &text, int handBackDelayMs)
{
    const HandBack handBack = placeText(text, handBackDelayMs);
    return {ask(m_system.sendPaste), handBack};
}

void ClipboardWorkflow::abandon()
{
    if (m_capture)
        m_capture->keepForHandBack = false;
    else if (!m_placement)
        release();
}

void ClipboardWorkflow::pauseHandBack(bool pause)
{
    if (!m_placement)
        return;
    m_placement->paused = pause;
    updateCountdown();
}

quintptr ClipboardWorkflow::activeWindow() const
{
    return ask(m_system.activeWindow);
}

ClipboardWorkflow::CaptureStatus ClipboardWorkflow::saveClipboard(Capture &capture) const
{
    for (int attempt = 1;; ++attempt) {
        const quint64 countBefore = ask(m_system.changeCount);
        capture.displaced = ask(m_system.snapshot);
        capture.changeCount = ask(m_system.changeCount);
        if (capture.changeCount == countBefore)
            break;
        qInfo() << "Clipboard changed while it was being read (" << countBefore << "->" << capture.changeCount
                << "); taking the snapshot again";
        if (attempt == snapshotAttempts)
            return CaptureStatus::ClipboardKeptChanging;
    }

    if (holdsFileCopyOnly(capture.displaced)) {
        qInfo("Clipboard capture refused: the clipboard holds file content only its owner can produce, and no path to "
              "fall back on");
        return CaptureStatus::FileCopyOnly;
    }
    if (const qsizetype size = sizeOf(capture.displaced); size > largestSnapshot) {
        qInfo() << "Clipboard capture refused: displaced snapshot is" << size
                << "bytes, above the short hand-back budget";
        return CaptureStatus::ClipboardTooLarge;
    }
    return CaptureStatus::Ok;
}

void ClipboardWorkflow::poll()
{
    const quint64 count = ask(m_system.changeCount);
    if (count == m_capture->changeCount) {
        countPoll();
        return;
    }

    const QString text = ask(m_system.text);
    const bool sameAsBefore = holdsText(m_capture->displaced, text);
    m_focusVerdict = judgeFocus();
    qInfo() << "Clipboard capture: sequence" << m_capture->changeCount << "->" << count << "after" << m_capture->polls
            << "poll(s)," << text.size() << "chars; same as before:" << sameAsBefore
            << "; focus moved:" << focusMovedWord(m_focusVerdict);
    if (!sameAsBefore || m_focusVerdict != FocusVerdict::FocusMoved) {
        acceptCopy(text);
        return;
    }
    qInfo("Clipboard capture: change ignored - the copy went elsewhere and nothing new arrived; still waiting");
    m_capture->changeCount = count;
    countPoll();
}

void ClipboardWorkflow::countPoll()
{
    if (++m_capture->polls >= m_system.maxPolls)
        deliver(CaptureStatus::NothingCopied);
}

ClipboardWorkflow::FocusVerdict ClipboardWorkflow::judgeFocus() const
{
    const quintptr window = activeWindow();
    if (window == 0 || m_capture->window == 0)
        return FocusVerdict::Undetermined;
    return window == m_capture->window ? FocusVerdict::SameWindow : FocusVerdict::FocusMoved;
}

void ClipboardWorkflow::acceptCopy(const QString &text)
{
    m_pollTimer.stop();
    if (text.size() > longestSelection) {
        qInfo() << "Clipboard capture refused:" << text.size() << "chars exceeds the" << longestSelection
                << "char limit";
        m_capture->status = CaptureStatus::SelectionTooLarge;
        m_capture->keepForHandBack = false;
    } else {
        m_capture->text = text;
    }

    if (!m_system.restore) {
        deliver(CaptureStatus::NotRestored);
        return;
    }
    m_restore = Restore{m_capture->displaced, {text}};
    if (m_placement)
        m_restore->ownTexts.append(m_placement->text);
    attemptRestore();
    qInfo() << "Clipboard restored; sequence now" << ask(m_system.changeCount) << "(confirming payloads)";
}

void ClipboardWorkflow::holdDisplaced()
{
    // With a hand-back pending, what was displaced is our own text. The user's clipboard is held already.
    if (!m_capture->keepForHandBack || m_placement)
        return;
    m_previousTooLarge = sizeOf(m_capture->displaced) > largestHandBack;
    if (!m_previousTooLarge)
        m_held = m_capture->displaced;
}

void ClipboardWorkflow::deliver(CaptureStatus status, const QString &text)
{
    m_pollTimer.stop();
    const CaptureCallback done = std::move(m_capture->done);
    m_capture.reset();
    if (m_placement)
        m_placement->changeCount = ask(m_system.changeCount);
    updateCountdown();
    if (done)
        done(status, text);
}

void ClipboardWorkflow::attemptRestore()
{
    ++m_restore->attempts;
    m_system.restore(m_restore->snapshot);
    m_restore->changeCount = ask(m_system.changeCount);
    m_restore->owner = ask(m_system.clipboardOwner);
    m_restoreTimer.start(restoreCheckDelay);
}

void ClipboardWorkflow::cancelRestore()
{
    m_restoreTimer.stop();
    m_restore.reset();
}

bool ClipboardWorkflow::restoreTook() const
{
    const ClipboardSnapshot &expected = m_restore->snapshot;
    const QStringList offered = m_system.formats ? m_system.formats() : expected.keys();
    for (const auto &[format, bytes] : expected.asKeyValueRange()) {
        if (!offered.contains(format) || (m_system.data && m_system.data(format) != bytes))
            return false;
    }
    return !expected.contains(plainTextFormat) || ask(m_system.text) == QString::fromUtf8(expected[plainTextFormat]);
}

ClipboardWorkflow::RestoreOutcome ClipboardWorkflow::judgeRestore() const
{
    if (restoreTook())
        return RestoreOutcome::Taken;
    if (ask(m_system.changeCount) == m_restore->changeCount) {
        // Until Qt has taken in the notice, what another client wrote reads as nothing here, and another attempt
        // would overwrite it unseen.
        const bool takenAway = m_restore->owner != 0 && ask(m_system.clipboardOwner) != m_restore->owner;
        return takenAway ? RestoreOutcome::Unheard : RestoreOutcome::Missing;
    }

    // Written since the attempt. Only what differs from all that the user had and all that this side put there is
    // a copy of the user's, and another attempt would take that from them.
    const QString text = ask(m_system.text);
    const ClipboardSnapshot &expected = m_restore->snapshot;
    if (expected.contains(plainTextFormat) && text == QString::fromUtf8(expected[plainTextFormat])) {
        qInfo("Clipboard restore confirmed by its text; another client offers it now");
        return RestoreOutcome::Taken;
    }
    // An empty text tells nothing: the user may have copied an image.
    if (!text.isEmpty() && m_restore->ownTexts.contains(text)) {
        qInfo("Clipboard was written again with what the copy or this program put there; restoring again");
        return RestoreOutcome::Missing;
    }
    qInfo("Clipboard changed again before its restore was confirmed; the newer content stays");
    return RestoreOutcome::NewCopy;
}

void ClipboardWorkflow::checkRestore()
{
    RestoreOutcome outcome = judgeRestore();
    if (outcome == RestoreOutcome::Missing && m_restore->attempts < restoreAttempts) {
        attemptRestore();
        return;
    }
    if (outcome == RestoreOutcome::Unheard) {
        if (++m_restore->unheardChecks < unheardChecks) {
            m_restoreTimer.start(restoreCheckDelay);
            return;
        }
        qInfo("Clipboard was taken by another client, whose content could not be read; it stays");
        outcome = RestoreOutcome::NewCopy;
    }
    m_restore.reset();

    switch (outcome) {
    case RestoreOutcome::Taken:
        if (m_capture) {
            holdDisplaced();
            deliver(m_capture->status, std::exchange(m_capture->text, {}));
        } else {
            release();
        }
        return;
    case RestoreOutcome::Missing:
        qWarning() << "Clipboard restore did not take after" << restoreAttempts
                   << "attempts; the displaced clipboard was not handed back";
        release();
        if (m_capture)
            deliver(CaptureStatus::NotRestored);
        else
            Q_EMIT restoreFailed();
        return;
    case RestoreOutcome::Unheard:
    case RestoreOutcome::NewCopy:
        endCaptureForNewCopy();
        return;
    }
}

void ClipboardWorkflow::endCaptureForNewCopy()
{
    // Whatever waited for a hand-back has been copied over as well.
    release();
    if (!m_capture)
        return;
    // Placing a text now would overwrite the new copy.
    if (m_capture->keepForHandBack)
        deliver(CaptureStatus::ClipboardKeptChanging);
    else
        deliver(m_capture->status, std::exchange(m_capture->text, {}));
}

bool ClipboardWorkflow::placedTextIsThere() const
{
    return m_placement && ask(m_system.changeCount) == m_placement->changeCount
           && ask(m_system.text) == m_placement->text;
}

/// It stands still while paused and during a capture.
void ClipboardWorkflow::updateCountdown()
{
    if (!m_placement)
        return;
    if (m_handBackTimer.isActive())
        m_placement->remainingMs = m_handBackTimer.remainingTime();
    if (m_placement->paused || m_capture)
        m_handBackTimer.stop();
    else
        m_handBackTimer.start(std::max(m_placement->remainingMs, 1));
}

void ClipboardWorkflow::handBack()
{
    if (!placedTextIsThere() || !m_system.restore) {
        release();
        return;
    }
    // The held clipboard stays until the restore is confirmed, for a text that is placed meanwhile.
    m_restore = Restore{*m_held, {m_placement->text}};
    m_placement.reset();
    attemptRestore();
}

bool ClipboardWorkflow::handBackIsDue() const
{
    return placedTextIsThere() || (m_restore && m_held && !m_capture);
}

void ClipboardWorkflow::release()
{
    m_handBackTimer.stop();
    m_placement.reset();
    m_held.reset();
    m_previousTooLarge = false;
}
