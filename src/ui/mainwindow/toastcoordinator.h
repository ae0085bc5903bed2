#pragma once

#include "detection/pendingwarning.h"
#include "ui/kit/notification.h"

#include <QTimer>

#include <memory>

class SettingsStore;

/// Owns the program's one card, and remembers what it stands for.
///
/// It also keeps the wrong-layout warning and the input-method warning, which a hotkey can still act on for a while
/// after other content has taken their place on the card.
class ToastCoordinator : public QObject
{
    Q_OBJECT

public:
    enum class CardKind {
        NoCard,
        MismatchWarning,
        PlainToast,
        ImeWarning,
        HotkeyNotice,
        SettingsNotice,
        LearnOffer,
        SwitchOffer,
        SetupOffer,
    };

    /// The store must outlive it.
    explicit ToastCoordinator(const SettingsStore *store, QObject *parent = nullptr, const Clock &clock = {});
    ~ToastCoordinator() override;

    /// Makes the card if there is none yet.
    Notification *card(Notification::Corner corner);
    /// Null before that.
    Notification *existingCard() const { return m_card.get(); }
    /// Deletes the card without ending anything.
    void dropCard();

    CardKind kind() const { return m_kind; }
    /// Forgets the offers that do not belong to this kind.
    void setKind(CardKind kind);
    bool isShowing(CardKind kind) const;
    Notification::Type level() const { return m_level; }
    void setLevel(Notification::Type level) { m_level = level; }

    PendingWarning &mismatchWarning() { return m_mismatchWarning; }
    bool mismatchWarningActive() const;
    bool switchedForWarning() const { return m_switchedForWarning; }
    void setSwitchedForWarning(bool switched) { m_switchedForWarning = switched; }
    /// The card is faded, and its kind reset, only if it is this warning's.
    void endMismatchWarning(bool fade);

    PendingWarning &imeWarning() { return m_imeWarning; }
    bool imeWarningActive() const;
    quintptr imeWarningWindow() const { return m_imeWarningWindow; }
    void setImeWarningWindow(quintptr window) { m_imeWarningWindow = window; }
    void endImeWarning(bool fade);

    /// To be called with each warning, so that its word is not kept for longer than it can be acted on.
    void startExpiryTimer();

    /// What a LearnOffer offers.
    QString offeredWord() const { return m_offeredWord; }
    QString offeredLanguage() const { return m_offeredLanguage; }
    void setLastMismatch(const QString &word, const QString &languageCode);
    void clearLastMismatch();

    /// The layout that a SwitchOffer offers.
    QString switchTarget() const { return m_switchTarget; }
    void setSwitchTarget(const QString &layoutCode) { m_switchTarget = layoutCode; }

Q_SIGNALS:
    /// From every call that ends a warning, whether or not there was one.
    void warningEnded();

private:
    int warningWindowMs() const;
    void endWarning(CardKind kind, PendingWarning &warning, bool fade);
    void expireWarnings();
    void onCardDismissed();

    const SettingsStore *m_store;
    std::unique_ptr<Notification> m_card;
    CardKind m_kind = CardKind::NoCard;
    Notification::Type m_level = Notification::Type::Success;

    PendingWarning m_mismatchWarning;
    PendingWarning m_imeWarning;
    QTimer m_expiryTimer;
    bool m_switchedForWarning = false;
    quintptr m_imeWarningWindow = 0;

    QString m_offeredWord;
    QString m_offeredLanguage;
    QString m_switchTarget;
};
