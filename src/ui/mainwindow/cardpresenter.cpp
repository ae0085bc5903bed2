#include "ui/mainwindow/cardpresenter.h"

#include "input/desktopplatform.h"
#include "support/settingsstore.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;
using Level = Notification::Type;

namespace {

constexpr int welcomeDurationMs = 8000;

const char *levelWord(Level level)
{
    switch (level) {
    case Level::Success:
        return "success";
    case Level::Error:
        return "error";
    case Level::Info:
        return "info";
    default:
        return "warning";
    }
}

/// Qt scales a screen's size, but leaves its corner where the X server has it.
QScreen *screenAtDevicePoint(QPoint point)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        if (QRect(geometry.topLeft(), geometry.size() * screen->devicePixelRatio()).contains(point))
            return screen;
    }
    return nullptr;
}

} // namespace

CardPresenter::CardPresenter(const SettingsStore &settings)
    : m_settings(settings)
    , m_toasts(&settings)
{
    ensureNotification();
    // After the coordinator has heard of it, which forgets what the card stood for.
    connect(&card(), &Notification::dismissed, this, &CardPresenter::handleCardGone);
}

int CardPresenter::durationMs() const
{
    return m_settings.toastSeconds() * 1000;
}

void CardPresenter::showToast(const QString &title, const QString &message, Level level, int durationMs, CardKind kind,
                              const QString &actionText)
{
    endWarnings();

    const bool isNotice = kind == CardKind::HotkeyNotice || kind == CardKind::SettingsNotice;
    Notification &card = prepareCard(title, level, isNotice && m_settingsOpen ? CardKind::PlainToast : kind,
                                     DesktopPlatform::instance().activeWindow());
    card.setCloseOnClick(!isNotice || m_settingsOpen);
    card.showMessage(title, message, level, durationMs, actionText);
}

void CardPresenter::showInfoToast(const QString &title, const QString &message)
{
    showToast(title, message, Level::Success, durationMs(), CardKind::PlainToast);
}

void CardPresenter::showWarningToast(const QString &title, const QString &message)
{
    showToast(title, message, Level::Warning, durationMs(), CardKind::PlainToast);
}

void CardPresenter::showErrorToast(const QString &title, const QString &message)
{
    showToast(title, message, Level::Error, durationMs(), CardKind::PlainToast);
}

void CardPresenter::showHotkeyChangeToast(const QString &title, const QString &message)
{
    showToast(title, message, Level::Warning, durationMs(), CardKind::HotkeyNotice);
}

void CardPresenter::showHotkeyProblemToast(const QString &title, const QString &message)
{
    showToast(title, message, Level::Error, durationMs(), CardKind::HotkeyNotice);
}

void CardPresenter::showWelcomeToast(const QString &title, const QString &message)
{
    showToast(title, message, Level::Success, welcomeDurationMs, CardKind::PlainToast);
}

Notification &CardPresenter::prepareCard(const QString &logTitle, Level level, CardKind kind, quintptr window)
{
    qInfo().noquote() << "Toast[" << levelWord(level) << "]" << logTitle;
    if (m_offerPlace == OfferPlace::OnCard && kind != CardKind::SetupOffer)
        m_offerPlace = OfferPlace::Displaced;
    m_toasts.setKind(kind);
    m_toasts.setLevel(level);

    Notification &card = ensureNotification();
    card.setScreen(screenForCard(window));
    card.setCloseOnClick(false);
    card.setActionHotkey({}, {});
    return card;
}

void CardPresenter::refreshCardHotkeys(bool clickSwitches)
{
    card().setActionHotkey(clickSwitches && m_settings.hotkeySwitchEnabled() ? m_settings.hotkeySwitch() : QString(),
                           m_settings.hotkeyNotmistakeEnabled() ? m_settings.hotkeyNotmistake() : QString());
}

void CardPresenter::afterCurrentCard(const std::function<void()> &then)
{
    // A card shown from within the hiding of the last one would come without its contents, which Qt hides after.
    if (card().isVisible())
        connect(&card(), &Notification::dismissed, this, then,
                Qt::ConnectionType(Qt::SingleShotConnection | Qt::QueuedConnection));
    else
        then();
}

void CardPresenter::dismissTransientInfoToast()
{
    if (m_toasts.isShowing(CardKind::PlainToast) && levelYieldsToTyping(m_toasts.level())) {
        m_toasts.setKind(CardKind::NoCard);
        card().fadeOut();
    }
}

void CardPresenter::endNotice()
{
    m_toasts.setKind(CardKind::NoCard);
    QTimer::singleShot(0, this, [this] {
        if (m_toasts.kind() == CardKind::NoCard)
            card().setCloseOnClick(true);
    });
}

void CardPresenter::showSetupOffer(const QString &title, const QString &message, const QString &actionText)
{
    m_setupOffer = {.title = title, .message = message, .actionText = actionText};
    presentSetupOffer();
}

void CardPresenter::acceptSetupOffer()
{
    withdrawSetupOffer();
}

void CardPresenter::withdrawSetupOffer()
{
    const bool onCard = std::exchange(m_offerPlace, OfferPlace::None) == OfferPlace::OnCard;
    if (onCard && m_toasts.isShowing(CardKind::SetupOffer)) {
        m_toasts.setKind(CardKind::NoCard);
        card().fadeOut();
    }
}

void CardPresenter::endWarnings()
{
    if (m_toasts.mismatchWarningActive())
        m_toasts.endMismatchWarning(false);
    if (m_toasts.imeWarningActive())
        m_toasts.endImeWarning(false);
}

void CardPresenter::presentSetupOffer()
{
    endWarnings();
    Notification &card =
        prepareCard(m_setupOffer.title, Level::Info, CardKind::SetupOffer, DesktopPlatform::instance().activeWindow());
    m_offerPlace = OfferPlace::OnCard;
    // It waits for an answer: typing passes it by, and no countdown takes it away unread.
    card.showMessage(m_setupOffer.title, m_setupOffer.message, Level::Info, 0, m_setupOffer.actionText);
}

void CardPresenter::handleCardGone()
{
    switch (m_offerPlace) {
    case OfferPlace::OnCard:
        // Closed unanswered.
        m_offerPlace = OfferPlace::None;
        break;
    case OfferPlace::Displaced:
        // Not from within the card's hiding, and only if nothing else has come meanwhile.
        QTimer::singleShot(0, this, [this] {
            if (m_offerPlace == OfferPlace::Displaced && !card().isVisible())
                presentSetupOffer();
        });
        break;
    case OfferPlace::None:
        break;
    }
}

Notification &CardPresenter::ensureNotification()
{
    return *m_toasts.card(cardAtTop() ? Notification::Corner::Top : Notification::Corner::Bottom);
}

bool CardPresenter::cardAtTop() const
{
    return m_settings.toastPosition() == "top"_L1;
}

QScreen *CardPresenter::screenForCard(quintptr window) const
{
    // With one screen, the questions to the X server would only delay the card.
    if (m_settings.toastScreen() == "primary"_L1 || QGuiApplication::screens().size() == 1)
        return QGuiApplication::primaryScreen();

    if (QPoint center; window != 0 && DesktopPlatform::instance().windowCenter(window, &center)) {
        if (QScreen *screen = screenAtDevicePoint(center))
            return screen;
    }
    QScreen *underPointer = QGuiApplication::screenAt(QCursor::pos());
    return underPointer ? underPointer : QGuiApplication::primaryScreen();
}
