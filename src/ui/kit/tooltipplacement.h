#pragma once

#include <QRect>

/// What a tooltip explains. Everything is in global coordinates.
struct TooltipTarget
{
    enum class Kind { Widget, ListItem, ComboBox };

    Kind kind = Kind::Widget;
    QRect anchor;
    QPoint pointer;
    QRect windowFrame; ///< Invalid if there is none.
};

/// Where a tooltip of this size goes so that it hides little of the target, and is wholly inside the available area
/// of the screen, if that is valid.
QPoint tooltipPosition(const TooltipTarget &target, QSize size, const QRect &available);
