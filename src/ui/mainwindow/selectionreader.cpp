#include "ui/mainwindow/selectionreader.h"

#include "clipboard/clipboardactions.h"
#include "fcitx5/bridge/fcitx5selection.h"
#include "input/layoutdetector.h"
#include "support/applicationnames.h"
#include "ui/mainwindow/cardpresenter.h"
#include "ui/mainwindow/soundplayer.h"

#include <QDebug>
#include <QGuiApplication>

using CaptureStatus = ClipboardWorkflow::CaptureStatus;
using BridgeStatus = Fcitx5Selection::Status;

SelectionReader::SelectionReader(const MainWindowParts &parts)
    : m_parts(parts)
{
}

void SelectionReader::setFcitx5Selection(Fcitx5Selection *selection, bool clipboardFallback)
{
    m_fcitx5 = selection;
    m_clipboardFallback = clipboardFallback;
}

bool SelectionReader::bridgeConnected() const
{
    return m_fcitx5 && m_fcitx5->isConnected();
}

void SelectionReader::captureSelectedText(const QString &hotkey, const Callback &onText, bool placesText)
{
    if (!targetIsTerminal()) {
        if (bridgeConnected())
            captureThroughBridge(hotkey, onText, placesText);
        else
            captureSelectedTextByClipboard(hotkey, onText, placesText);
        return;
    }
    if (bridgeConnected() && !m_clipboardFallback) {
        capturePrimaryThroughBridge(hotkey, onText);
        return;
    }
    ClipboardActions::catchUp();
    const QString text = ClipboardContent::text(QGuiApplication::clipboard(), QClipboard::Selection);
    qInfo() << "Terminal: selection read from the primary selection;" << text.size() << "chars";
    onText({text, Selection::Route::Primary});
}

bool SelectionReader::targetIsTerminal() const
{
    if (bridgeConnected())
        return m_fcitx5->targetIsTerminal();
    // Asked afresh: after an excluded application, the name in the status can be a second old.
    return isTerminalApp(LayoutDetector::exeNameForWindow(m_parts.clipboard.activeWindow()));
}

QString SelectionReader::selectionHint(const Selection &selection)
{
    if (selection.route != Selection::Route::Surrounding)
        return {};
    return u' ' + tr("Selected with the mouse? Select with Shift and the arrow keys instead.");
}

void SelectionReader::captureThroughBridge(const QString &hotkey, const Callback &onText, bool placesText)
{
    m_fcitx5->captureSelected([this, hotkey, onText, placesText](BridgeStatus status, const QString &text) {
        switch (status) {
        case BridgeStatus::Ok:
        case BridgeStatus::Empty:
            onText({text, Selection::Route::Surrounding});
            return;
        case BridgeStatus::Unavailable:
            // No surrounding text here, or a password field, whose text the addon never gives.
            if (m_clipboardFallback)
                captureSelectedTextByClipboard(hotkey, onText, placesText);
            else
                capturePrimaryThroughBridge(hotkey, onText);
            return;
        case BridgeStatus::NotReady:
            m_parts.sounds.playErrorSound();
            m_parts.cards.showWarningToast(tr("Not ready"), tr("Tolvane is not connected to Fcitx5 yet, or the "
                                                               "previous action is still running. Try %1 again.")
                                                                .arg(hotkey));
            return;
        case BridgeStatus::TimedOut:
            m_parts.sounds.playErrorSound();
            m_parts.cards.showErrorToast(
                tr("Nothing read"),
                tr("The application did not answer. Select the text again, then press %1.").arg(hotkey));
            return;
        }
    });
}

void SelectionReader::capturePrimaryThroughBridge(const QString &hotkey, const Callback &onText)
{
    m_fcitx5->capturePrimary([this, hotkey, onText](BridgeStatus status, const QString &text) {
        if (status == BridgeStatus::Ok || status == BridgeStatus::Empty) {
            onText({text, Selection::Route::Primary});
            return;
        }
        m_parts.sounds.playErrorSound();
        m_parts.cards.showErrorToast(
            tr("Nothing read"),
            tr("The selection here could not be read. Select the text again, then press %1.").arg(hotkey));
    });
}

void SelectionReader::captureSelectedTextByClipboard(const QString &hotkey, const Callback &onText, bool placesText)
{
    m_parts.clipboard.captureSelection(placesText, [this, hotkey, onText](CaptureStatus status, const QString &text) {
        if (status == CaptureStatus::Ok)
            onText({text, Selection::Route::Clipboard});
        else
            reportClipboardFailure(status, hotkey);
    });
}

void SelectionReader::reportClipboardFailure(CaptureStatus status, const QString &hotkey) const
{
    m_parts.sounds.playErrorSound();
    CardPresenter &cards = m_parts.cards;
    switch (status) {
    case CaptureStatus::Ok:
        break;
    case CaptureStatus::Busy:
        cards.showWarningToast(tr("Clipboard busy"), tr("Wait for the previous hotkey action to finish."));
        break;
    case CaptureStatus::CopyFailed:
        cards.showErrorToast(tr("Copy failed"), tr("The system did not accept the synthetic Ctrl+C."));
        break;
    case CaptureStatus::NothingCopied:
        cards.showErrorToast(
            tr("Nothing copied"),
            tr("The foreground app did not update the clipboard. Select the text again, then press %1.").arg(hotkey));
        break;
    case CaptureStatus::SelectionTooLarge:
        cards.showWarningToast(
            tr("Selection too large"),
            tr("Tolvane converts up to %1 characters at a time. Select a smaller part of the text, then press %2.")
                .arg(QString::number(ClipboardWorkflow::longestSelection), hotkey));
        break;
    case CaptureStatus::ClipboardKeptChanging:
        cards.showWarningToast(tr("Clipboard kept changing"),
                               tr("Another app changed the clipboard while Tolvane was preparing the action. Nothing "
                                  "was overwritten; try %1 again.")
                                   .arg(hotkey));
        break;
    case CaptureStatus::ClipboardTooLarge:
        cards.showWarningToast(
            tr("Clipboard too large to protect"),
            tr("Tolvane left the clipboard unchanged because its current content is too large to restore safely."));
        break;
    case CaptureStatus::FileCopyOnly:
        cards.showWarningToast(tr("Clipboard holds a file copy"),
                               tr("Only the app you copied from can produce that file, so Tolvane could not put it "
                                  "back and left it alone. Paste the file first, then press %1.")
                                   .arg(hotkey));
        break;
    case CaptureStatus::NotRestored:
        cards.showWarningToast(
            tr("Clipboard not restored"),
            tr("Your previous clipboard could not be written back. The action was stopped before reporting success."));
        break;
    }
}
