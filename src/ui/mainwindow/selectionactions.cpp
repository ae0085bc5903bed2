#include "ui/mainwindow/selectionactions.h"

#include "detection/mismatchdetector.h"
#include "fcitx5/bridge/fcitx5selection.h"
#include "layouts/languages.h"
#include "support/settingsstore.h"
#include "ui/mainwindow/cardpresenter.h"
#include "ui/mainwindow/soundplayer.h"
#include "ui/mainwindow/warningcontroller.h"
#include "ui/mainwindow/wordlearning.h"

#include <QDebug>
#include <QGuiApplication>
#include <QKeySequence>

using namespace Qt::StringLiterals;
using HandBack = ClipboardWorkflow::HandBack;

namespace {

/// Time enough for the application to fetch what it was told to paste.
constexpr int pasteHandBackMs = 1000;

QString nativeText(const QString &hotkey)
{
    return QKeySequence(hotkey, QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

QString outcomeForLog(bool changed, int refusedReadings)
{
    if (changed)
        return u"converted"_s;
    return refusedReadings == 0 ? u"no change"_s
                                : u"no change, %1 reading(s) refused as not in the dictionary"_s.arg(refusedReadings);
}

} // namespace

SelectionActions::SelectionActions(const MainWindowParts &parts, WarningController &warnings, WordLearning &learning)
    : m_parts(parts)
    , m_warnings(warnings)
    , m_learning(learning)
    , m_reader(parts)
{
}

void SelectionActions::learnSelectedText()
{
    if (!m_detector)
        return;
    const QString hotkey = nativeText(m_parts.settings.hotkeyLearn());
    const auto learn = [this, hotkey](const Selection &selection) {
        if (const QString word = selection.text.trimmed(); !word.isEmpty())
            m_learning.learnSelectedWord(word);
        else
            m_parts.cards.showWarningToast(tr("Nothing selected"),
                                           tr("Select one word, then press %1 again.").arg(hotkey)
                                               + SelectionReader::selectionHint(selection));
    };
    m_reader.captureSelectedText(hotkey, learn, false);
}

void SelectionActions::convertSelectedText()
{
    if (!m_detector)
        return;
    const QString hotkey = nativeText(m_parts.settings.hotkeyConvert());
    const auto convertToClipboard = [this, hotkey](const Selection &selection) {
        if (selection.text.isEmpty()) {
            reportNothingSelected(hotkey, selection);
            return;
        }
        const Conversion conversion = convert(selection);
        if (conversion.text == selection.text) {
            reportNoChange(conversion.report, tr("Nothing to convert"),
                           tr("No wrong-layout words were recognized in the selection, so it was left as it is."));
            return;
        }
        const QString message = putOnClipboard(conversion.text, selection.route);
        m_parts.sounds.playSuccessSound();
        m_warnings.reportConversion(tr("Converted"), message, conversion.report.convertedLanguage);
    };
    m_reader.captureSelectedText(hotkey, convertToClipboard, true);
}

void SelectionActions::replaceSelectedText()
{
    if (!m_detector)
        return;
    QElapsedTimer stopwatch;
    stopwatch.start();
    const QString hotkey = nativeText(m_parts.settings.hotkeyReplace());
    const auto replaceIfAny = [this, hotkey, stopwatch](const Selection &selection) {
        if (selection.text.isEmpty())
            reportNothingSelected(hotkey, selection);
        else
            replace(selection, stopwatch);
    };
    m_reader.captureSelectedText(hotkey, replaceIfAny, true);
}

SelectionActions::Conversion SelectionActions::convert(const Selection &selection) const
{
    Conversion conversion;
    conversion.text = m_detector->converter().convert(selection.text, &conversion.report);
    return conversion;
}

void SelectionActions::reportNothingSelected(const QString &hotkey, const Selection &selection) const
{
    m_parts.clipboard.abandon();
    m_parts.cards.showWarningToast(tr("Nothing selected"), tr("Select text, then press %1 again.").arg(hotkey)
                                                               + SelectionReader::selectionHint(selection));
}

void SelectionActions::reportNoChange(const TextConverter::Report &report, const QString &title,
                                      const QString &message) const
{
    m_parts.clipboard.abandon();
    if (report.withheldCount == 0)
        m_parts.cards.showWarningToast(title, message);
    else
        m_learning.offerToLearn(refusalMessage(report), report.withheldWord, report.withheldLanguage);
}

QString SelectionActions::refusalMessage(const TextConverter::Report &report)
{
    const QString language = Languages::displayName(report.withheldLanguage);
    if (language.isEmpty()) {
        return tr("This reads as “%1”, but that word is not in the dictionary, so Tolvane will not put it over your "
                  "text. Learn it and it will from now on.")
            .arg(report.withheldWord);
    }
    return tr("This reads as %1 “%2”, but that word is not in the %1 dictionary, so Tolvane will not put it over your "
              "text. Learn it and it will from now on.")
        .arg(language, report.withheldWord);
}

QString SelectionActions::putOnClipboard(const QString &text, Selection::Route route) const
{
    const int seconds = m_parts.settings.clipboardRestoreSeconds();
    if (route == Selection::Route::Primary) {
        const bool handsBack = putDirectly(text) == HandBack::Scheduled;
        if (m_reader.targetIsTerminal()) {
            return handsBack ? tr("Paste with Ctrl+Shift+V. Your previous clipboard comes back in %1s.").arg(seconds)
                             : tr("Clipboard updated. Paste with Ctrl+Shift+V.");
        }
        return handsBack ? tr("Paste with Ctrl+V, or Ctrl+Shift+V in a terminal. Your previous clipboard comes back in "
                              "%1s.")
                               .arg(seconds)
                         : tr("Clipboard updated. Paste with Ctrl+V, or Ctrl+Shift+V in a terminal.");
    }

    HandBack handBack = HandBack::None;
    if (route == Selection::Route::Surrounding)
        handBack = putDirectly(text);
    else
        handBack = m_parts.clipboard.placeText(text, seconds * 1000);
    switch (handBack) {
    case HandBack::Scheduled:
        return tr("Paste with Ctrl+V. Your previous clipboard comes back in %1s.").arg(seconds);
    case HandBack::TooLarge:
        return tr(
            "Paste with Ctrl+V. What was on the clipboard before was too large to hold, so it will not come back.");
    case HandBack::None:
        break;
    }
    return tr("Clipboard updated. Paste with Ctrl+V.");
}

HandBack SelectionActions::putDirectly(const QString &text) const
{
    // The user's clipboard that an earlier action holds would otherwise be lost without a word: it comes back after
    // this text instead.
    if (m_parts.clipboard.handBackIsDue())
        return m_parts.clipboard.placeText(text, m_parts.settings.clipboardRestoreSeconds() * 1000);
    QGuiApplication::clipboard()->setText(text);
    return HandBack::None;
}

void SelectionActions::replace(const Selection &selection, const QElapsedTimer &stopwatch)
{
    const qint64 capturedAtMs = stopwatch.elapsed();
    const Conversion conversion = convert(selection);
    const qint64 convertedAtMs = stopwatch.elapsed();
    const bool changed = conversion.text != selection.text;
    qInfo().noquote() << u"Replace: %1 chars captured, %2 (capture %3 ms, convert %4 ms)"_s.arg(selection.text.size())
                             .arg(outcomeForLog(changed, conversion.report.withheldCount))
                             .arg(capturedAtMs)
                             .arg(convertedAtMs - capturedAtMs);

    if (!changed) {
        reportNoChange(conversion.report, tr("Nothing to replace"),
                       tr("No wrong-layout words were recognized in the selection, so it was left untouched."));
        return;
    }
    if (selection.route == Selection::Route::Primary) {
        leaveForPasting(conversion.text);
        return;
    }
    if (selection.route == Selection::Route::Surrounding) {
        replaceThroughBridge(selection.text, conversion, stopwatch, convertedAtMs);
        return;
    }
    const auto [pasted, handBack] = m_parts.clipboard.placeTextAndPaste(conversion.text, pasteHandBackMs);
    if (pasted)
        finishReplace(handBack, conversion.report.convertedLanguage, stopwatch, convertedAtMs);
    else
        m_parts.cards.showErrorToast(tr("Paste failed"), tr("The system did not accept the synthetic Ctrl+V."));
}

void SelectionActions::replaceThroughBridge(const QString &captured, const Conversion &conversion,
                                            const QElapsedTimer &stopwatch, qint64 convertedAtMs)
{
    Fcitx5Selection *bridge = m_reader.fcitx5Selection();
    const auto finish = [this, language = conversion.report.convertedLanguage, stopwatch, convertedAtMs](bool ok) {
        if (ok) {
            finishReplace(HandBack::None, language, stopwatch, convertedAtMs);
            return;
        }
        m_parts.cards.showErrorToast(
            tr("Replace failed"),
            tr("The selection changed or the application did not accept the text. Nothing was replaced."));
    };
    if (bridge)
        bridge->replace(captured, conversion.text, finish);
    else
        finish(false);
}

void SelectionActions::leaveForPasting(const QString &text) const
{
    const bool handsBack = putDirectly(text) == HandBack::Scheduled;
    m_parts.sounds.playSuccessSound();
    QString message =
        m_reader.targetIsTerminal()
            ? tr("A terminal does not let Tolvane replace the selection. The converted text is on the clipboard: "
                 "delete the old text, then paste with Ctrl+Shift+V.")
            : tr("This application does not let Tolvane replace the selection. The converted text is on the "
                 "clipboard: delete the old text, then paste with Ctrl+V, or Ctrl+Shift+V in a terminal.");
    if (handsBack)
        message +=
            u' ' + tr("Your previous clipboard comes back in %1s.").arg(m_parts.settings.clipboardRestoreSeconds());
    m_parts.cards.showInfoToast(tr("Converted: paste it yourself"), message);
    qInfo("Replace: the field takes no replacement; the conversion went to the clipboard");
}

void SelectionActions::finishReplace(HandBack handBack, const QString &language, const QElapsedTimer &stopwatch,
                                     qint64 convertedAtMs)
{
    m_detector->reset();
    const qint64 pastedAtMs = stopwatch.elapsed();
    m_parts.sounds.playSuccessSound();
    const qint64 soundedAtMs = stopwatch.elapsed();

    QString message = tr("The selected text was replaced.");
    if (handBack == HandBack::Scheduled) {
        message = tr("The selected text was replaced; your previous clipboard will be restored.");
    } else if (handBack == HandBack::TooLarge) {
        message = tr("The selected text was replaced. What was on the clipboard before was too large to hold, so it "
                     "will not come back.");
    }
    m_warnings.reportConversion(tr("Converted and replaced"), message, language);

    const qint64 totalMs = stopwatch.elapsed();
    qInfo().noquote() << u"Replace: paste %1 ms, sound %2 ms, toast %3 ms, total %4 ms"_s
                             .arg(pastedAtMs - convertedAtMs)
                             .arg(soundedAtMs - pastedAtMs)
                             .arg(totalMs - soundedAtMs)
                             .arg(totalMs);
}
