#include "ui/kit/switch.h"

#include "support/systemmotion.h"

#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOptionButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int slideMs = 150;

// In the units of switchSize.
constexpr QRectF track(3, 3, 28, 15);
constexpr double outlineWidth = 1.5;
constexpr double offKnobSize = 8.4;
constexpr double onKnobSize = 11.25;
constexpr double pressedKnobSize = 10.35;
constexpr double hoverGrowth = 1.5;
constexpr double pressStretch = 2.85;

struct Tokens
{
    QString off;
    QString on;
};

Tokens tokensFor(const SwitchPaintState &state)
{
    if (!state.enabled)
        return {u"disabled_text"_s, u"disabled_text"_s};
    if (state.down || (state.hovered && state.focused))
        return {u"text"_s, u"pressed"_s};
    if (state.focused)
        return {u"text_secondary"_s, u"pressed"_s};
    if (state.hovered)
        return {u"text_secondary"_s, u"selected_hover"_s};
    return {u"text_tertiary"_s, u"selected"_s};
}

/// The position is not clamped, so that the easing can carry the knob a little past its end.
QRectF knobRect(const SwitchPaintState &state, double position)
{
    const bool grown = state.enabled && state.hovered && !state.down;
    const double restingSize =
        std::lerp(offKnobSize, onKnobSize, std::clamp(position, 0.0, 1.0)) + (grown ? hoverGrowth : 0);
    const double press = !state.enabled ? 0 : state.down ? 1 : std::clamp(state.pressDepth, 0.0, 1.0);
    const double size = std::lerp(restingSize, pressedKnobSize, press);
    const double stretch = pressStretch * press;

    const double centerX = track.left() + track.height() / 2 + (track.width() - track.height()) * position;
    return {centerX - size / 2 - (state.towardOn ? 0 : stretch), track.center().y() - size / 2, size + stretch, size};
}

void drawPill(QPainter *painter, const QRectF &rect, const QPen &pen, const QBrush &brush)
{
    painter->setPen(pen);
    painter->setBrush(brush);
    painter->drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
}

} // namespace

void paintSwitch(QPainter *painter, const QRectF &box, const SwitchPaintState &state, Theme::Palette palette,
                 double position)
{
    const auto color = [palette](const QString &token) { return Theme::color(palette, token); };
    const Tokens tokens = tokensFor(state);
    const bool showsFocus = state.enabled && state.focused;
    const QColor offFill = showsFocus ? color(u"border_light"_s) : QColor(Qt::transparent);
    const QColor offOutline = color(showsFocus ? u"accent"_s : tokens.off);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(box.topLeft());
    painter->scale(box.width() / switchSize.width(), box.height() / switchSize.height());

    constexpr double inset = outlineWidth / 2;
    drawPill(painter, track, Qt::NoPen, Theme::blend(offFill, color(tokens.on), position));
    drawPill(painter, track.adjusted(inset, inset, -inset, -inset),
             QPen(Theme::blend(offOutline, color(tokens.on), position), outlineWidth), Qt::NoBrush);
    drawPill(painter, knobRect(state, position), Qt::NoPen,
             Theme::blend(color(tokens.off), color(u"selected_text"_s), position));
    painter->restore();
}

Switch::Switch(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
    , m_slide(this)
{
    setAttribute(Qt::WA_Hover);
    m_slide.setDuration(slideMs);
    m_slide.setEasingCurve(QEasingCurve::OutBack);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toDouble();
        update();
    });
    connect(this, &QCheckBox::toggled, this, &Switch::onToggled);
}

Switch::Switch(QWidget *parent)
    : Switch({}, parent)
{
}

void Switch::paintEvent(QPaintEvent * /*event*/)
{
    // The state may have been set with the signals blocked.
    if (!isSliding())
        m_position = isChecked() ? 1 : 0;

    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionButton option;
    initStyleOption(&option);

    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    style()->drawControl(QStyle::CE_CheckBoxLabel, &label, &painter, this);

    m_wasDown = isDown();
    paintSwitch(&painter, style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this),
                paintState(option.state.testFlag(QStyle::State_MouseOver)), Theme::currentPalette(), m_position);
}

void Switch::nextCheckState()
{
    const QScopedValueRollback byUser(m_userToggle, true);
    QCheckBox::nextCheckState();
}

void Switch::onToggled(bool checked)
{
    const double from = std::clamp(m_position, 0.0, 1.0);
    const double target = checked ? 1 : 0;
    m_slide.stop();
    m_pressCarry = m_wasDown ? 1 : 0;

    if (m_userToggle && isVisible() && SystemMotion::animationsEnabled()) {
        m_slide.setStartValue(from);
        m_slide.setEndValue(target);
        m_slide.start();
    } else {
        m_position = target;
        update();
    }
}

bool Switch::isSliding() const
{
    return m_slide.state() == QAbstractAnimation::Running;
}

SwitchPaintState Switch::paintState(bool hovered) const
{
    SwitchPaintState state = {.hovered = hovered, .focused = hasFocus(), .down = isDown(), .enabled = isEnabled()};
    if (state.down) {
        state.towardOn = !isChecked();
    } else if (isSliding()) {
        // The pressed look is gone half-way.
        state.towardOn = isChecked();
        state.pressDepth = m_pressCarry * std::clamp(1 - 2.0 * m_slide.currentTime() / slideMs, 0.0, 1.0);
    }
    return state;
}
