#pragma once

#include "ui/kit/theme.h"

#include <QCheckBox>
#include <QVariantAnimation>

struct SwitchPaintState
{
    bool hovered = false;
    bool focused = false;
    bool down = false;
    bool enabled = true;
    double pressDepth = 0; ///< How much of the pressed look is left, from 0 to 1.
    bool towardOn = true;  ///< The side that a pressed knob stretches to.
};

/// The size that a switch is designed for.
inline constexpr QSize switchSize(34, 20);

/// Draws a switch into the box, its knob at 0 for off and at 1 for on. Leaves the painter as it was.
void paintSwitch(QPainter *painter, const QRectF &box, const SwitchPaintState &state, Theme::Palette palette,
                 double position);

/// A check box drawn as a switch. The knob slides when the user toggles it, and jumps when the program does.
class Switch : public QCheckBox
{
    Q_OBJECT

public:
    explicit Switch(const QString &text, QWidget *parent = nullptr);
    explicit Switch(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    void onToggled(bool checked);
    bool isSliding() const;
    SwitchPaintState paintState(bool hovered) const;

    QVariantAnimation m_slide;
    double m_position = 0;
    bool m_userToggle = false;
    bool m_wasDown = false;
    double m_pressCarry = 0; ///< 1 if the knob looked pressed when the slide began.
};
