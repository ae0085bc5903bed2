#include "ui/mainwindow/toastcoordinator.h"

#include "support/settingsstore.h"

namespace {

/// The timer must find a warning past its time, not just at it.
constexpr int expirySlackMs = 250;

} // namespace

ToastCoordinator::ToastCoordinator(const SettingsStore *store, QObject *parent, const Clock &clock)
    : QObject(parent)
    , m_store(store)
    , m_mismatchWarning(clock)
    , m_imeWarning(clock)
    , m_expiryTimer(this)
{
    m_expiryTimer.setSingleShot(true);
    // A coarse timer may be earlier than the slack allows for, and the word would then never be forgotten.
    m_expiryTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_expiryTimer, &QTimer::timeout, this, &ToastCoordinator::expireWarnings);
}

ToastCoordinator::~ToastCoordinator()
{
    dropCard();
}

Notification *ToastCoordinator::card(Notification::Corner corner)
{
    if (!m_card) {
        m_card = std::make_unique<Notification>();
        connect(m_card.get(), &Notification::dismissed, this, &ToastCoordinator::onCardDismissed);
    }
    m_card->setPosition(corner);
    return m_card.get();
}

void ToastCoordinator::dropCard()
{
    if (m_card)
        m_card->disconnect(this);
    m_card.reset();
}

void ToastCoordinator::setKind(CardKind kind)
{
    if (kind != CardKind::LearnOffer)
        clearLastMismatch();
    if (kind != CardKind::SwitchOffer)
        m_switchTarget.clear();
    m_kind = kind;
}

bool ToastCoordinator::isShowing(CardKind kind) const
{
    return m_kind == kind && m_card && m_card->isVisible();
}

bool ToastCoordinator::mismatchWarningActive() const
{
    return isShowing(CardKind::MismatchWarning) || m_mismatchWarning.isWithin(warningWindowMs());
}

void ToastCoordinator::endMismatchWarning(bool fade)
{
    m_switchedForWarning = false;
    endWarning(CardKind::MismatchWarning, m_mismatchWarning, fade);
}

bool ToastCoordinator::imeWarningActive() const
{
    return isShowing(CardKind::ImeWarning) || m_imeWarning.isWithin(warningWindowMs());
}

void ToastCoordinator::endImeWarning(bool fade)
{
    m_imeWarningWindow = 0;
    endWarning(CardKind::ImeWarning, m_imeWarning, fade);
}

void ToastCoordinator::startExpiryTimer()
{
    m_expiryTimer.start(std::max(PendingWarning::shortestWindowMs, warningWindowMs()) + expirySlackMs);
}

void ToastCoordinator::setLastMismatch(const QString &word, const QString &languageCode)
{
    m_offeredWord = word;
    m_offeredLanguage = languageCode;
}

void ToastCoordinator::clearLastMismatch()
{
    setLastMismatch({}, {});
}

int ToastCoordinator::warningWindowMs() const
{
    return m_store->toastSeconds() * 1000;
}

void ToastCoordinator::endWarning(CardKind kind, PendingWarning &warning, bool fade)
{
    const bool onCard = isShowing(kind);
    if (m_kind == kind)
        m_kind = CardKind::NoCard;
    warning.clear();
    Q_EMIT warningEnded();
    if (fade && onCard && m_card)
        m_card->fadeOut();
}

void ToastCoordinator::expireWarnings()
{
    // A resting pointer can keep a card up for any time.
    if (isShowing(CardKind::MismatchWarning) || isShowing(CardKind::ImeWarning)) {
        m_expiryTimer.start(PendingWarning::shortestWindowMs);
        return;
    }
    m_mismatchWarning.expireAfter(warningWindowMs());
    m_imeWarning.expireAfter(warningWindowMs());
}

void ToastCoordinator::onCardDismissed()
{
    const CardKind dismissed = m_kind;
    setKind(CardKind::NoCard);
    if (dismissed == CardKind::MismatchWarning)
        endMismatchWarning(false);
    else if (dismissed == CardKind::ImeWarning)
        endImeWarning(false);
}
