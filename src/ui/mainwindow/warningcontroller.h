#pragma once

#include "ui/mainwindow/mainwindowparts.h"
#include "ui/mainwindow/switchcontroller.h"

#include <QTimer>

class ToastCoordinator;

/// A warning from its beginning to its end: the card, the sound and the tooltip, the switch that it offers, and what
/// the user is told of that.
class WarningController : public QObject
{
    Q_OBJECT

public:
    struct Mismatch
    {
        QString intendedLang;
        QString suggestedLayout;
        QString sample;
        QString corrected; ///< May be empty.
        bool correctionIsKnown;
    };

    explicit WarningController(const MainWindowParts &parts);

    void notifyMismatch(const Mismatch &mismatch);
    void notifyImeMismatch(const QString &imeLang, const QString &sample);

    /// Acts on the present warning, or says that there is none.
    void switchToSuggestedLayout();
    void turnOffImeFromWarning();
    void handleMismatchCardClick();

    /// Tells of a conversion, and offers to switch to its language if that would be of use.
    void reportConversion(const QString &title, const QString &message, const QString &convertedLanguage);
    void acceptSwitchOffer();
    static bool offerWouldChangeNothing(const QString &currentLayout, const QString &convertedLanguage);

    /// To be called once the status has the new layout.
    void handleLayoutChanged(bool layoutWasKnown);
    void handleFocusChanged();
    void handleWorkspaceChanged();
    void handleInputObserved(bool reachedBoundary);

Q_SIGNALS:
    /// The user has been told that this desktop takes switches back.
    void switchingOverridden();

private:
    void refreshForegroundWindow();
    void showMismatchCard(const Mismatch &mismatch);
    QString mismatchHint(const QString &suggestedLayout) const;
    void playWarningSound() const;

    void applySuggestedLayoutSwitch();
    void handleAutoSwitchOutcome(const QString &layout, LayoutSwitcher::Outcome outcome);
    void reportLayoutSwitched(const QString &layout) const;
    void reportLayoutSwitchFailure(LayoutSwitcher::Outcome outcome, const QString &layout);

    void endWarnings();
    void armGraceTimer();
    void dismissWarningsAfterGrace();

    const MainWindowParts m_parts;
    ToastCoordinator &m_toasts;
    SwitchController m_switches;
    QTimer m_graceTimer;
};
