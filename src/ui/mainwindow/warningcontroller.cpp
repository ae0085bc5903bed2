#include "ui/mainwindow/warningcontroller.h"

#include "clipboard/clipboardworkflow.h"
#include "input/imestatewatcher.h"
#include "input/layoutdetector.h"
#include "layouts/languages.h"
#include "support/applicationnames.h"
#include "support/product.h"
#include "support/settingsstore.h"
#include "ui/mainwindow/cardpresenter.h"
#include "ui/mainwindow/mainwindowtext.h"
#include "ui/mainwindow/programstatus.h"
#include "ui/mainwindow/soundplayer.h"
#include "ui/mainwindow/traycontroller.h"

#include <QDebug>

using namespace Qt::StringLiterals;
using CardKind = ToastCoordinator::CardKind;
using LayoutSwitcher::Outcome;
using Level = Notification::Type;

namespace {

struct FailureText
{
    QString message;
    bool clickRetries = false;
};

FailureText explainFailure(Outcome outcome, const QString &layoutName, bool canSwitch, bool warningRemembered)
{
    if (LayoutSwitcher::isSwitchingOverridden()) {
        return {MainWindowText::tr("Your desktop manages keyboard layouts itself and changed %1 back immediately. "
                                   "Tolvane cannot switch the layout here. Please switch it yourself. Converting the "
                                   "text still works.")
                    .arg(layoutName)};
    }
    if (outcome == Outcome::TargetStoppedAnswering) {
        return {MainWindowText::tr("This application stopped responding while changing the keyboard layout, so Tolvane "
                                   "will not try again here. Please switch it yourself. Converting the text still "
                                   "works.")};
    }
    if (outcome == Outcome::TargetClosed) {
        return {MainWindowText::tr("The window this switch was meant for has closed, so nothing was changed. Switch "
                                   "again where you are typing now.")};
    }
    if (outcome == Outcome::NotAttempted) {
        return {MainWindowText::tr("Tolvane could not attempt the switch to %1. That keyboard layout may not be "
                                   "installed. Nothing was changed.")
                    .arg(layoutName)};
    }
    if (!canSwitch) {
        return {MainWindowText::tr("Switching the keyboard layout does not work in this application, so Tolvane no "
                                   "longer tries here. Please switch it yourself. Converting the text still works.")};
    }
    const QString message =
        warningRemembered
            ? MainWindowText::tr("The system did not switch to %1. Make sure that keyboard layout is installed, then "
                                 "click to retry.")
            : MainWindowText::tr("The system did not switch to %1. Make sure that keyboard layout is installed, then "
                                 "try again.");
    return {message.arg(layoutName), warningRemembered};
}

QString nowTypingIn(const QString &layout)
{
    return MainWindowText::tr("Now typing in %1.").arg(Languages::displayName(layout));
}

QString textOr(const QString &text, const QString &ifEmpty)
{
    return text.isEmpty() ? ifEmpty : text;
}

} // namespace

WarningController::WarningController(const MainWindowParts &parts)
    : m_parts(parts)
    , m_toasts(parts.cards.toasts())
{
    m_graceTimer.setSingleShot(true);
    connect(&m_graceTimer, &QTimer::timeout, this, &WarningController::dismissWarningsAfterGrace);
    connect(&m_switches, &SwitchController::targetStoppedAnswering, this, [this] {
        if (m_parts.cards.card().isVisible())
            reportLayoutSwitchFailure(Outcome::TargetStoppedAnswering, {});
    });
}

void WarningController::notifyMismatch(const Mismatch &mismatch)
{
    refreshForegroundWindow();
    m_toasts.imeWarning().clear();
    m_toasts.setImeWarningWindow(0);

    const QString language = Languages::displayName(mismatch.intendedLang);
    qInfo().noquote() << u"Mismatch: %1-char word looks like %2 but layout is %3"_s.arg(
        QString::number(mismatch.sample.size()), language, m_parts.status.layoutName);
    m_parts.tray.showWarningToolTip(
        MainWindowText::tr("%1: you seem to be typing %2 on the wrong layout").arg(Product::displayName, language));
    m_toasts.mismatchWarning().begin(mismatch.suggestedLayout, mismatch.sample);
    m_toasts.startExpiryTimer();
    m_toasts.setSwitchedForWarning(false);

    if (m_parts.settings.autoSwitchLayout() && m_switches.canSwitchLayout()) {
        m_switches.switchKeyboardLayout(
            mismatch.suggestedLayout,
            std::bind_front(&WarningController::handleAutoSwitchOutcome, this, mismatch.suggestedLayout));
    }

    if (m_parts.settings.popupEnabled()) {
        showMismatchCard(mismatch);
    } else if (m_toasts.kind() == CardKind::MismatchWarning) {
        m_toasts.setKind(CardKind::NoCard);
        m_parts.cards.card().fadeOut();
    }
    playWarningSound();
}

void WarningController::notifyImeMismatch(const QString &imeLang, const QString &sample)
{
    m_toasts.endMismatchWarning(false);
    refreshForegroundWindow();

    const QString language = Languages::displayName(imeLang);
    qInfo().noquote() << u"IME mismatch: %1-char English word while %2 IME open"_s.arg(sample.size()).arg(language);
    m_toasts.imeWarning().begin(imeLang, sample);
    m_toasts.startExpiryTimer();
    m_toasts.setImeWarningWindow(m_switches.switchTargetWindow());
    m_parts.tray.showWarningToolTip(
        MainWindowText::tr("%1: the %2 IME is on while you type English").arg(Product::displayName, language));

    if (m_parts.settings.popupEnabled()) {
        Notification &card = m_parts.cards.prepareCard(u"IME is on?"_s, Level::Warning, CardKind::ImeWarning,
                                                       m_switches.switchTargetWindow());
        m_parts.cards.refreshCardHotkeys();
        card.showMessage(MainWindowText::tr("%1 IME is on?").arg(language),
                         MainWindowText::tr("You seem to be typing English while the %1 IME is on.\nSwitch it to "
                                            "English mode to type Latin letters.")
                             .arg(language),
                         Level::Warning, m_parts.cards.durationMs(), {},
                         MainWindowText::tr("Click the card to switch the IME to English"));
    }
    playWarningSound();
}

void WarningController::switchToSuggestedLayout()
{
    if (m_toasts.imeWarningActive()) {
        turnOffImeFromWarning();
    } else if (m_toasts.mismatchWarningActive()) {
        applySuggestedLayoutSwitch();
    } else {
        m_parts.cards.showWarningToast(MainWindowText::tr("No active warning"),
                                       MainWindowText::tr("There is no recent wrong-layout warning to act on."));
    }
}

void WarningController::turnOffImeFromWarning()
{
    if (!m_toasts.imeWarningActive()) {
        m_parts.cards.showWarningToast(MainWindowText::tr("No active warning"),
                                       MainWindowText::tr("There is no recent IME warning to act on."));
        return;
    }
    requestImeOff(m_toasts.imeWarningWindow(), this, [this](bool turnedOff) {
        if (!turnedOff) {
            m_parts.cards.showErrorToast(MainWindowText::tr("IME unchanged"),
                                         MainWindowText::tr("The system did not accept the request. Use the language "
                                                            "bar's 中/英 button (or press Shift), then carry on."));
            return;
        }
        m_toasts.endImeWarning(true);
        m_parts.sounds.playSuccessSound();
        m_parts.cards.showInfoToast(MainWindowText::tr("IME switched"),
                                    MainWindowText::tr("The same keys now type Latin letters again."));
    });
}

void WarningController::handleMismatchCardClick()
{
    if (!m_toasts.mismatchWarningActive())
        return;
    if (!m_toasts.switchedForWarning() && m_switches.canSwitchLayout())
        applySuggestedLayoutSwitch();
    else
        m_toasts.endMismatchWarning(true);
}

void WarningController::reportConversion(const QString &title, const QString &message, const QString &convertedLanguage)
{
    refreshForegroundWindow();
    const QString &layout = m_parts.status.layoutCode;
    qInfo().noquote() << "Switch offer: active layout" << textOr(layout, u"?"_s) << "converted to"
                      << textOr(convertedLanguage, u"(mixed)"_s);

    if (convertedLanguage.isEmpty() || offerWouldChangeNothing(layout, convertedLanguage)
        || !m_switches.canSwitchLayout()) {
        m_parts.cards.showInfoToast(title, message);
        return;
    }
    m_parts.cards.showToast(title, message, Level::Success, m_parts.cards.durationMs(), CardKind::SwitchOffer,
                            MainWindowText::tr("Switch to %1").arg(Languages::displayName(convertedLanguage)));
    m_toasts.setSwitchTarget(convertedLanguage);
}

void WarningController::acceptSwitchOffer()
{
    const QString target = m_toasts.switchTarget();
    m_toasts.setKind(CardKind::NoCard);
    qInfo().noquote() << "Card button: switch to" << textOr(target, u"(nothing - the offer was gone)"_s);
    if (target.isEmpty())
        return;
    m_switches.switchKeyboardLayout(target, [this, target](Outcome outcome) {
        if (outcome == Outcome::Switched)
            reportLayoutSwitched(target);
        else
            reportLayoutSwitchFailure(outcome, target);
    });
}

bool WarningController::offerWouldChangeNothing(const QString &currentLayout, const QString &convertedLanguage)
{
    return !currentLayout.isEmpty() && !convertedLanguage.isEmpty()
           && Languages::languageCode(currentLayout) == Languages::languageCode(convertedLanguage);
}

void WarningController::handleLayoutChanged(bool layoutWasKnown)
{
    const QString &layout = m_parts.status.layoutCode;
    qInfo().noquote() << "Active layout:" << textOr(layout, u"?"_s);
    m_parts.tray.handleWarningEnded();

    if (layoutWasKnown) {
        const quintptr window = m_parts.clipboard.activeWindow();
        if (const QString exe = LayoutDetector::exeNameForWindow(window); !isOwnApplication(exe))
            m_switches.watchLayoutTargetLiveness(window, exe, false);
    }

    if (m_toasts.isShowing(CardKind::SwitchOffer) && !m_toasts.switchTarget().isEmpty())
        m_parts.cards.card().setActionEnabled(!offerWouldChangeNothing(layout, m_toasts.switchTarget()));
    else if (m_toasts.isShowing(CardKind::MismatchWarning))
        m_toasts.setSwitchedForWarning(m_toasts.mismatchWarning().target() == layout);
}

void WarningController::handleFocusChanged()
{
    const bool warningOnCard =
        m_toasts.isShowing(CardKind::MismatchWarning) || m_toasts.isShowing(CardKind::ImeWarning);
    endWarnings();
    if (warningOnCard)
        m_parts.cards.card().fadeOut();
}

void WarningController::handleWorkspaceChanged()
{
    endWarnings();
    // An offer waits for its answer wherever the user goes.
    if (!m_toasts.isShowing(CardKind::SetupOffer))
        m_parts.cards.card().hide();
}

void WarningController::handleInputObserved(bool reachedBoundary)
{
    const auto typingEnds = [&](PendingWarning &warning, CardKind kind) {
        return warning.noteTyping(reachedBoundary, m_parts.cards.durationMs(), m_toasts.isShowing(kind))
               == PendingWarning::TypingResult::DismissNow;
    };
    if (typingEnds(m_toasts.mismatchWarning(), CardKind::MismatchWarning))
        m_toasts.endMismatchWarning(true);
    if (typingEnds(m_toasts.imeWarning(), CardKind::ImeWarning))
        m_toasts.endImeWarning(true);
    armGraceTimer();

    if (Notification &card = m_parts.cards.card(); card.isVisible())
        card.resumeIfHeld();
}

void WarningController::refreshForegroundWindow()
{
    m_switches.setTarget(m_parts.clipboard.activeWindow());
}

void WarningController::showMismatchCard(const Mismatch &mismatch)
{
    const QString title = MainWindowText::tr("Wrong keyboard layout?");
    const QString language = Languages::displayName(mismatch.intendedLang);
    const QString action = MainWindowText::tr("Not a mistake");
    const QString hint = mismatchHint(mismatch.suggestedLayout);
    const int durationMs = m_parts.cards.durationMs();

    Notification &card =
        m_parts.cards.prepareCard(title, Level::Warning, CardKind::MismatchWarning, m_switches.switchTargetWindow());
    m_parts.cards.refreshCardHotkeys();
    if (mismatch.corrected.isEmpty()) {
        card.showMessage(title, MainWindowText::tr("The typed text looks like %1.").arg(language), Level::Warning,
                         durationMs, action, hint);
        return;
    }
    const QString caption = mismatch.correctionIsKnown ? MainWindowText::tr("Possible correction")
                                                       : MainWindowText::tr("Reads as %1").arg(language);
    card.showComparison(title, MainWindowText::tr("You typed"), mismatch.sample, caption, mismatch.corrected,
                        Level::Warning, durationMs, action, hint);
}

QString WarningController::mismatchHint(const QString &suggestedLayout) const
{
    if (!m_switches.canSwitchLayout())
        return MainWindowText::tr("Click to dismiss (cannot switch here)");
    if (m_toasts.switchedForWarning())
        return MainWindowText::tr("Click the card to close");
    return MainWindowText::tr("Click the card to switch to %1").arg(Languages::displayName(suggestedLayout));
}

void WarningController::playWarningSound() const
{
    if (m_parts.settings.soundEnabled())
        m_parts.sounds.playErrorSound();
}

void WarningController::applySuggestedLayoutSwitch()
{
    const QString target = m_toasts.mismatchWarning().target();
    if (!m_switches.canSwitchLayout()) {
        reportLayoutSwitchFailure(Outcome::NotSwitched, target);
        return;
    }
    m_switches.switchKeyboardLayout(target, [this, target](Outcome outcome) {
        if (outcome != Outcome::Switched) {
            reportLayoutSwitchFailure(outcome, target);
            return;
        }
        m_toasts.endMismatchWarning(true);
        reportLayoutSwitched(target);
    });
}

void WarningController::handleAutoSwitchOutcome(const QString &layout, Outcome outcome)
{
    if (outcome != Outcome::Switched) {
        if (m_toasts.mismatchWarningActive())
            reportLayoutSwitchFailure(outcome, layout);
        return;
    }

    m_parts.tray.handleWarningEnded();
    if (m_toasts.mismatchWarningActive())
        m_toasts.setSwitchedForWarning(true);
    if (!m_toasts.isShowing(CardKind::MismatchWarning))
        return;

    const QString title = MainWindowText::tr("Layout switched automatically");
    Notification &card =
        m_parts.cards.prepareCard(title, Level::Success, CardKind::MismatchWarning, m_switches.switchTargetWindow());
    m_parts.cards.refreshCardHotkeys(false);
    card.showMessage(title, nowTypingIn(layout), Level::Success, m_parts.cards.durationMs(),
                     MainWindowText::tr("Not a mistake"));
}

void WarningController::reportLayoutSwitched(const QString &layout) const
{
    m_parts.sounds.playSuccessSound();
    m_parts.cards.showInfoToast(MainWindowText::tr("Layout switched"), nowTypingIn(layout));
}

void WarningController::reportLayoutSwitchFailure(Outcome outcome, const QString &layout)
{
    const bool remembered = m_toasts.mismatchWarning().hasSample();
    const QString layoutName = Languages::displayName(textOr(layout, m_toasts.mismatchWarning().target()));
    const FailureText failure = explainFailure(outcome, layoutName, m_switches.canSwitchLayout(), remembered);
    m_toasts.setSwitchedForWarning(false);

    const QString title = MainWindowText::tr("Layout switch failed");
    Notification &card =
        m_parts.cards.prepareCard(title, Level::Error, remembered ? CardKind::MismatchWarning : CardKind::PlainToast,
                                  m_switches.switchTargetWindow());
    card.setCloseOnClick(!failure.clickRetries);
    card.showMessage(title, failure.message, Level::Error, m_parts.cards.durationMs());
    m_parts.sounds.playErrorSound();

    if (LayoutSwitcher::isSwitchingOverridden())
        Q_EMIT switchingOverridden();
}

void WarningController::endWarnings()
{
    m_toasts.endMismatchWarning(false);
    m_toasts.endImeWarning(false);
}

void WarningController::armGraceTimer()
{
    const PendingWarning &mismatch = m_toasts.mismatchWarning();
    const PendingWarning &ime = m_toasts.imeWarning();
    if (mismatch.graceArmed() || ime.graceArmed())
        m_graceTimer.start(int(std::max(mismatch.graceRemainingMs(), ime.graceRemainingMs())));
}

void WarningController::dismissWarningsAfterGrace()
{
    if (m_toasts.mismatchWarning().dismissIfGraceOver())
        m_toasts.endMismatchWarning(true);
    if (m_toasts.imeWarning().dismissIfGraceOver())
        m_toasts.endImeWarning(true);
    armGraceTimer();
}
