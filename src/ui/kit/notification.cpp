#include "ui/kit/notification.h"
#include "ui/kit/boxlayout.h"

#include "support/desktopsession.h"
#include "ui/kit/cardtext.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/labels.h"
#include "ui/kit/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyleOption>
#include <QWindow>

#include <cmath>

using namespace Qt::StringLiterals;
using Type = Notification::Type;

namespace {

constexpr QSize cardSize(410, 176);
constexpr int screenMargin = 20;
/// As in the stylesheet.
constexpr int cornerRadius = 10;

constexpr int railWidth = 42;
constexpr int iconSize = 22;
constexpr int rowHeight = 24;
constexpr int titleWidth = 318;
/// Less than its row, which keeps the strip under it clear of the message.
constexpr int titleHeight = 20;
constexpr QSize messageSize(348, 108);
constexpr QSize comparisonTextSize(320, 37);
constexpr int actionRowSpacing = 8;
constexpr int narrowestActionButton = 110;
constexpr int stripHeight = 2;

constexpr int fadeMs = 120;
constexpr double openingOpacity = 0.55;

struct Level
{
    QString toastType; ///< As the stylesheet knows it.
    QString railToken;
    QString glyph;
};

Level levelOf(Type type)
{
    switch (type) {
    case Type::Success:
        return {u"success"_s, u"success_rail"_s, u"check_circle"_s};
    case Type::Warning:
        return {u"warning"_s, u"warning_rail"_s, u"warning"_s};
    case Type::Error:
        return {u"error"_s, u"error_rail"_s, u"warning"_s};
    case Type::Info:
        break;
    }
    return {u"warning"_s, u"info_rail"_s, {}};
}

/// A push button draws its icon as active only when it has the focus, and a grey glyph is lost on the hover ground.
class GlyphButton : public QPushButton
{
protected:
    void initStyleOption(QStyleOptionButton *option) const override
    {
        QPushButton::initStyleOption(option);
        if (option->state.testFlag(QStyle::State_MouseOver))
            option->icon = option->icon.pixmap(option->iconSize, devicePixelRatio(), QIcon::Active);
    }
};

QWidget *makeBox(const QString &objectName)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    return box;
}

/// What does not fit is left to the tooltip.
void setElidedText(QLabel *label, const QString &text, int width)
{
    const QMargins padding = label->contentsMargins();
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, width - padding.left() - padding.right()));
    label->setToolTip(label->text() == text ? QString() : text);
}

QPoint cardPosition(const QRect &available, Notification::Corner corner)
{
    const QRect inner = available.marginsRemoved({0, screenMargin, screenMargin, screenMargin});
    const int x = std::max(available.left(), inner.right() + 1 - cardSize.width());
    if (corner == Notification::Corner::Top)
        return {x, inner.top()};
    return {x, std::max(available.top(), inner.bottom() + 1 - cardSize.height())};
}

/// Every pixel that the card's rounded outline touches.
QRegion cardShape()
{
    QRegion shape;
    for (int row = 0; row < cornerRadius; ++row) {
        const int rise = cornerRadius - row - 1;
        const auto inset = int(cornerRadius - std::sqrt(cornerRadius * cornerRadius - rise * rise));
        shape += QRect({}, cardSize).adjusted(inset, row, -inset, -row);
    }
    return shape;
}

QString joinSentences(QStringList sentences)
{
    sentences.removeAll(QString());
    return sentences.join(". "_L1);
}

void announceAssertively(QWidget *widget, [[maybe_unused]] const QString &text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(widget, text);
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Assertive);
#else
    // A screen reader then reads the widget's name and description by itself.
    QAccessibleEvent event(widget, QAccessible::Alert);
#endif
    QAccessible::updateAccessibility(&event);
}

} // namespace

Notification::Notification(QWidget *parent)
    : QWidget(parent)
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
    , m_countdown(this)
    , m_waylandSession(isWaylandSession())
    , m_stillPointer(this)
{
    auto *row = makeLayout<QHBoxLayout>(this, {}, 0);
    row->addWidget(makeIconRail());
    row->addWidget(makeContent(), 1);

    // Under a stylesheet, children do not inherit a font.
    setFont(Theme::uiFont());
    for (QWidget *part : findChildren<QWidget *>())
        part->setFont(Theme::uiFont());
    setUpWindow();
    setType(Type::Warning);

    setGraphicsEffect(m_opacity);
    m_fade->setDuration(fadeMs);
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (m_fade->endValue().toDouble() == 0)
            hide();
    });
    connect(&m_countdown, &Countdown::ticked, this, [this] { update(stripRect()); });
    connect(&m_countdown, &Countdown::expired, this, &Notification::fadeOut);

    m_stillPointer.setSingleShot(true);
    m_stillPointer.setInterval(stillPointerHold);
    connect(&m_stillPointer, &QTimer::timeout, this, [this] {
        // The pointer may still rest there, and holds the card again once it moves.
        resumeIfHeld();
        m_motionHolds = true;
    });
}

void Notification::setScreen(QScreen *screen)
{
    m_screen = screen;
}

void Notification::setActionHotkey(const QString &primaryHotkey, const QString &actionHotkey)
{
    m_primaryHotkey = primaryHotkey;
    m_actionHotkey = actionHotkey;
}

void Notification::showMessage(const QString &title, const QString &message, Type type, int durationMs,
                               const QString &actionText, const QString &hint)
{
    prepare(title, type, durationMs, actionText, hint);
    m_texts.message = message;

    const auto fits = [this](const QString &text) {
        return wrappedSize(m_message->fontMetrics(), text, messageSize.width()).height() <= messageSize.height();
    };
    const auto broken = [this](const QString &text) {
        return breakLongWords(m_message->font(), text, messageSize.width());
    };
    const QString lines = broken(sentencePerLine(message));
    m_message->setText(fits(lines) ? lines : broken(message));
    if (!fits(m_message->text())) {
        qWarning() << "Toast message does not fit the card and will be cut off;"
                   << "title=" << title << "chars=" << message.size();
    }

    m_comparison->hide();
    m_message->show();
    present();
}

void Notification::showComparison(const QString &title, const QString &beforeCaption, const QString &beforeText,
                                  const QString &afterCaption, const QString &afterText, Type type, int durationMs,
                                  const QString &actionText, const QString &hint)
{
    prepare(title, type, durationMs, actionText, hint);
    m_texts.message = tr("%1: %2. %3: %4.").arg(beforeCaption, beforeText, afterCaption, afterText);

    m_before.caption->setText(beforeCaption);
    m_after.caption->setText(afterCaption);
    setComparisonTexts(beforeText, afterText);

    m_message->hide();
    m_comparison->show();
    present();
}

void Notification::setActionEnabled(bool enabled)
{
    m_actionButton->setEnabled(enabled);
}

void Notification::resumeIfHeld()
{
    if (!m_heldByHover)
        return;
    m_countdown.run();
    setHeldByHover(false);
}

bool Notification::hasContent() const
{
    QString all = m_texts.title + m_texts.message + m_texts.hint + m_texts.action + m_actionButton->text()
                  + accessibleName() + accessibleDescription();
    for (const QLabel *label : m_content->findChildren<QLabel *>())
        all += label->text() + label->toolTip();
    return !all.isEmpty();
}

void Notification::fadeOut()
{
    const bool fadingOut = m_fade->state() == QAbstractAnimation::Running && m_fade->endValue().toDouble() == 0;
    if (!fadingOut)
        fade(1, 0);
}

void Notification::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    qInfo() << "Card pressed; Tolvane has the keyboard:" << (QGuiApplication::focusWindow() != nullptr);
    event->accept();

    // A receiver may answer the click with new content, which has yet to be read.
    const quint64 clickedOn = m_timesPresented;
    Q_EMIT clicked();
    if (m_closeOnClick && m_timesPresented == clickedOn)
        fadeOut();
}

void Notification::enterEvent(QEnterEvent *event)
{
    // Under Wayland, X hears of the pointer only while it is over one of X's own windows, and keeps it where it last
    // was: a card mapped there is entered, though the pointer is over another program's window by now. A pointer that
    // has come from elsewhere has moved, and Qt may not tell of a move to where it last knew the pointer. Scaling may
    // round the two places apart.
    const bool whereShown =
        m_pointerWhenShown && (event->globalPosition().toPoint() - *m_pointerWhenShown).manhattanLength() <= 1;
    if (m_waylandSession && whereShown) {
        m_motionHolds = true;
        return;
    }
    m_motionHolds = false;
    m_countdown.hold();
    m_heldByHover = true;
    notePointerOnTheCard();
    Q_EMIT hoverChanged(true);
}

void Notification::leaveEvent(QEvent * /*event*/)
{
    m_motionHolds = false;
    m_pointerWhenShown.reset();
    resumeIfHeld();
}

void Notification::paintEvent(QPaintEvent * /*event*/)
{
    m_painted = true;
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    QRect strip = stripRect();
    strip.setWidth(qRound(strip.width() * m_countdown.shareLeft()));
    if (!strip.isEmpty())
        painter.fillRect(strip, Theme::color(m_railToken));
}

void Notification::hideEvent(QHideEvent *event)
{
    // The window manager has only minimised the card, and would bring it back empty.
    if (event->spontaneous()) {
        fadeOut();
        return;
    }
    m_painted = false;
    if (m_remapping)
        return;
    m_countdown.hold();
    setHeldByHover(false);
    clearContents();
    QWidget::hideEvent(event);
    Q_EMIT dismissed();
}

bool Notification::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        if (std::exchange(m_motionHolds, false)) {
            m_countdown.hold();
            setHeldByHover(true);
        } else {
            notePointerOnTheCard();
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *Notification::makeIconRail()
{
    m_icon = makePlainLabel("toastIcon"_L1);
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->setScaledContents(true);

    QWidget *rail = makeBox("toastIconRail"_L1);
    rail->setFixedWidth(railWidth);
    auto *column = makeLayout<QVBoxLayout>(rail, {8, 8, 8, 8}, 0);
    column->addStretch();
    column->addWidget(m_icon, 0, Qt::AlignCenter);
    column->addStretch();
    return rail;
}

QWidget *Notification::makeContent()
{
    m_message = makeWrappedLabel("toastMessage"_L1);
    m_message->setFixedHeight(messageSize.height());
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_content = makeBox("toastContent"_L1);
    auto *column = makeLayout<QVBoxLayout>(m_content, {10, 4, 10, 4}, 3);
    column->addLayout(makeTitleRow());
    column->addWidget(m_message);
    column->addWidget(makeComparison());
    column->addLayout(makeActionRow(), 1);
    return m_content;
}

QBoxLayout *Notification::makeTitleRow()
{
    m_title = makePlainLabel("toastTitle"_L1);
    m_title->setFixedHeight(titleHeight);

    auto *close = new GlyphButton;
    close->setIcon(Theme::glyph(u"close"_s, u"text_secondary"_s));
    close->setObjectName("toastCloseButton"_L1);
    close->setIconSize({15, 15});
    close->setFixedSize(rowHeight, rowHeight);
    close->setFocusPolicy(Qt::NoFocus);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(tr("Close"));
    close->setAccessibleName(tr("Close"));
    connect(close, &QPushButton::clicked, this, &Notification::fadeOut);

    auto *row = makeLayout<QHBoxLayout>(nullptr, {}, 6);
    row->addWidget(m_title);
    row->addStretch();
    row->addWidget(close);
    return row;
}

QWidget *Notification::makeComparison()
{
    m_comparison = makeBox("toastComparison"_L1);
    m_comparison->hide();
    auto *column = makeLayout<QVBoxLayout>(m_comparison, {}, 4);
    column->addWidget(makePanel("toastBeforePanel"_L1, "toastBeforeText"_L1, &m_before));
    column->addWidget(makePanel("toastAfterPanel"_L1, "toastAfterText"_L1, &m_after));
    return m_comparison;
}

QWidget *Notification::makePanel(const QString &panelName, const QString &textName, Panel *panel)
{
    panel->caption = makePlainLabel("toastComparisonCaption"_L1);
    panel->caption->setFixedHeight(13);
    panel->text = makeWrappedLabel(textName);
    panel->text->setFixedHeight(comparisonTextSize.height());
    panel->text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    QWidget *box = makeBox(panelName);
    box->setFixedHeight(54);
    auto *column = makeLayout<QVBoxLayout>(box, {8, 2, 8, 2}, 0);
    column->addWidget(panel->caption);
    column->addWidget(panel->text);
    return box;
}

QBoxLayout *Notification::makeActionRow()
{
    m_hint = makePlainLabel("toastPrimaryHint"_L1);
    m_hint->setTextInteractionFlags(Qt::NoTextInteraction);
    m_hint->setIndent(0);
    m_hint->hide();

    m_actionButton = new QPushButton;
    m_actionButton->setObjectName("toastActionButton"_L1);
    m_actionButton->setFixedHeight(rowHeight);
    m_actionButton->setFocusPolicy(Qt::NoFocus);
    m_actionButton->hide();
    connect(m_actionButton, &QPushButton::clicked, this, &Notification::actionClicked);

    auto *row = makeLayout<QHBoxLayout>(nullptr, {}, actionRowSpacing);
    row->addWidget(m_hint);
    // Also upright: it takes what height is left, so that the title does not move from one card to the next.
    row->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));
    row->addWidget(m_actionButton);
    return row;
}

void Notification::setUpWindow()
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    // A Wayland compositor would choose the place itself.
    setWindowFlag(Qt::X11BypassWindowManagerHint, m_waylandSession);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(cardSize);

    // Without a compositor, what is transparent comes out black.
    setMask(cardShape());
}

void Notification::prepare(const QString &title, Type type, int durationMs, const QString &actionText,
                           const QString &hint)
{
    m_countdown.reset(durationMs);
    clearContents();
    setType(type);
    m_texts = {title, {}, hint.isEmpty() && m_closeOnClick ? tr("Click the card to close") : hint, actionText};

    setElidedText(m_title, title, titleWidth);

    m_actionButton->setText(actionText);
    const int buttonWidth = std::max(m_actionButton->sizeHint().width(), narrowestActionButton);
    m_actionButton->setFixedWidth(buttonWidth);
    m_actionButton->setEnabled(true);
    m_actionButton->setVisible(!actionText.isEmpty());

    setElidedText(m_hint, m_texts.hint,
                  messageSize.width() - (actionText.isEmpty() ? 0 : actionRowSpacing + buttonWidth));
    m_hint->setVisible(!m_texts.hint.isEmpty());
}

void Notification::clearContents()
{
    for (QLabel *label : m_content->findChildren<QLabel *>()) {
        label->clear();
        label->setToolTip({});
    }
    m_actionButton->setText({});
    m_texts = {};
    setAccessibleName({});
    setAccessibleDescription({});
}

void Notification::setType(Type type)
{
    const Level level = levelOf(type);
    m_railToken = level.railToken;

    // A stylesheet does not notice a changed property by itself.
    setProperty("toastType", level.toastType);
    for (QWidget *part : findChildren<QWidget *>() + QWidgetList{this}) {
        style()->unpolish(part);
        style()->polish(part);
    }

    if (level.glyph.isEmpty()) {
        m_icon->clear();
    } else {
        m_icon->setPixmap(Theme::contrastGlyph(Theme::glyphPath(level.glyph), Theme::color(m_railToken), iconSize,
                                               m_icon->devicePixelRatio()));
    }
    update();
}

void Notification::setComparisonTexts(const QString &before, const QString &after)
{
    const auto fill = [](QLabel *label, const QString &fitted, const QString &full) {
        label->setLayoutDirection(full.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        label->setText(fitted);
        label->setToolTip(full);
    };
    const ComparisonTexts fitted = fitComparisonTexts({before, after}, comparisonTextSize, m_before.text->fontMetrics(),
                                                      m_after.text->fontMetrics());
    fill(m_before.text, fitted.before, before);
    fill(m_after.text, fitted.after, after);
}

void Notification::present()
{
    const QScreen *screen = m_screen ? m_screen.get() : QGuiApplication::primaryScreen();
    const QPoint position = screen ? cardPosition(screen->availableGeometry(), m_corner) : pos();
    // Left behind on another workspace. Only a window that is mapped anew comes to the present one.
    if (m_painted && isVisible() && !windowHandle()->isExposed()) {
        const QScopedValueRollback remapping(m_remapping, true);
        hide();
    }
    move(position);
    fade(openingOpacity, 1);
    setWindowState(Qt::WindowNoState);
    show();
    if (m_timesPresented++ == 0)
        qInfo() << "Card window: unmanaged =" << windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
    updateAccessibility();

    if (m_waylandSession) {
        // X knows no more than where the pointer last was over one of its own windows: only a move tells that the
        // pointer is on the card, also for new content. A move reaches only the part of the card under the pointer,
        // so the card hears it on its window.
        windowHandle()->installEventFilter(this);
        setHeldByHover(false);
        m_motionHolds = underMouse();
        m_pointerWhenShown = QCursor::pos();
    } else {
        // Only where the card will hear of the pointer leaving.
        setHeldByHover(!QApplication::activeModalWidget() && mask().contains(QCursor::pos() - position));
    }
    if (!m_heldByHover)
        m_countdown.run();
}

void Notification::fade(double from, double to)
{
    m_fade->stop();
    m_fade->setStartValue(from);
    m_fade->setEndValue(to);
    m_fade->start();
}

void Notification::setHeldByHover(bool held)
{
    const bool changed = std::exchange(m_heldByHover, held) != held;
    if (held)
        notePointerOnTheCard();
    else
        m_stillPointer.stop();
    if (changed)
        Q_EMIT hoverChanged(held);
}

void Notification::notePointerOnTheCard()
{
    if (m_waylandSession && m_heldByHover)
        m_stillPointer.start();
}

/// At its full length: under the title, from the rail to the edge.
QRect Notification::stripRect() const
{
    const int top = m_content->y() + m_title->geometry().bottom() + 2;
    return {railWidth, top, width() - railWidth, stripHeight};
}

void Notification::updateAccessibility()
{
    const auto withHotkey = [](const QString &text, const QString &hotkey) {
        return text.isEmpty() || hotkey.isEmpty() ? text : tr("%1 (press %2)").arg(text, hotkey);
    };
    setAccessibleName(joinSentences({m_texts.title, m_texts.message}));
    setAccessibleDescription(
        joinSentences({withHotkey(m_texts.hint, m_primaryHotkey), withHotkey(m_texts.action, m_actionHotkey)}));
    QTimer::singleShot(0, this, &Notification::announce);
}

void Notification::announce()
{
    if (isVisible())
        announceAssertively(this, joinSentences({accessibleName(), accessibleDescription()}));
}
