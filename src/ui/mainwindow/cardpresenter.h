#pragma once

#include "ui/mainwindow/toastcoordinator.h"

/// Puts messages on the one card: on the right screen, for the right time, and with a line in the log.
class CardPresenter : public QObject
{
public:
    using CardKind = ToastCoordinator::CardKind;

    /// The store must outlive it.
    explicit CardPresenter(const SettingsStore &settings);

    ToastCoordinator &toasts() { return m_toasts; }
    Notification &card() const { return *m_toasts.existingCard(); }

    /// How long the user wants a card to stay.
    int durationMs() const;
    /// While the settings window is open, a notice has nowhere to lead and is an ordinary card.
    void setSettingsOpen(bool open) { m_settingsOpen = open; }

    /// Ends any warning.
    void showToast(const QString &title, const QString &message, Notification::Type level, int durationMs,
                   CardKind kind, const QString &actionText = {});
    void showInfoToast(const QString &title, const QString &message);
    void showWarningToast(const QString &title, const QString &message);
    void showErrorToast(const QString &title, const QString &message);
    void showHotkeyChangeToast(const QString &title, const QString &message);
    void showHotkeyProblemToast(const QString &title, const QString &message);
    void showWelcomeToast(const QString &title, const QString &message);

    /// Readies the card for content that the caller shows itself, on the screen of \a window. Ends no warning.
    /// \a logTitle goes into the log, and so must hold nothing that the user typed.
    Notification &prepareCard(const QString &logTitle, Notification::Type level, CardKind kind, quintptr window);
    /// Tells the card of the hotkeys that do what a click and the button of a warning do.
    void refreshCardHotkeys(bool clickSwitches = true);

    /// Runs \a then once the card that is on the screen has gone, after its hiding is over, or now if there is none.
    void afterCurrentCard(const std::function<void()> &then);
    static bool levelYieldsToTyping(Notification::Type level) { return level == Notification::Type::Success; }
    /// For a key press: a card that only informs makes way.
    void dismissTransientInfoToast();

    /// After a click on a notice, which leaves the card up: the next click closes it.
    void endNotice();

    /// Offers a step of the Fcitx5 set-up on a card of its own, which stays until the user answers or closes it. A
    /// card that takes its place hands the place back once it has gone.
    void showSetupOffer(const QString &title, const QString &message, const QString &actionText);
    /// The user took the offer up: the card goes, and the offer with it.
    void acceptSetupOffer();
    /// The offer goes, whether on the card or waiting for its turn.
    void withdrawSetupOffer();

private:
    struct SetupOffer
    {
        QString title;
        QString message;
        QString actionText;
    };
    enum class OfferPlace { None, OnCard, Displaced };

    void endWarnings();
    void presentSetupOffer();
    void handleCardGone();

    Notification &ensureNotification();
    bool cardAtTop() const;
    QScreen *screenForCard(quintptr window) const;

    const SettingsStore &m_settings;
    ToastCoordinator m_toasts;
    bool m_settingsOpen = false;
    SetupOffer m_setupOffer;
    OfferPlace m_offerPlace = OfferPlace::None;
};
