#include "ui/kit/tooltipplacement.h"

#include <optional>

namespace {

constexpr int sideGap = 10;
constexpr int verticalGap = 6;
constexpr int edgeMargin = 4;
/// Under a widget taller than this, a tooltip would be too far from the pointer.
constexpr int tallHeight = 64;

constexpr int liftAboveItem = 4;
constexpr int liftAbovePointer = 8;
constexpr QPoint clearOfPointer(2, 22);

class Placement
{
public:
    Placement(const TooltipTarget &target, QSize size, const QRect &available)
        : m_target(target)
        , m_anchor(target.anchor)
        , m_size(size)
        , m_available(available)
    {
    }

    QPoint position() const
    {
        const QPoint place = preferred();
        if (!m_available.isValid())
            return place;
        return {clampedX(place.x(), m_available),
                std::max(std::min(place.y(), m_available.bottom() - m_size.height() - edgeMargin),
                         m_available.top() + edgeMargin)};
    }

private:
    QPoint preferred() const
    {
        using enum TooltipTarget::Kind;

        if (m_target.kind == ComboBox)
            return {m_target.pointer.x() - m_size.width() / 2, aboveAnchor()};
        if (m_target.kind == Widget && m_anchor.height() <= tallHeight)
            return unlessTooLow(belowAnchor(), aboveAnchor());
        if (m_target.kind == Widget && m_target.windowFrame.isValid())
            return insideWindow();

        if (const std::optional<QPoint> place = beside(m_available))
            return *place;
        if (m_target.kind == ListItem && aboveAnchor() >= m_available.top() + edgeMargin)
            return {m_anchor.left(), aboveAnchor()};
        return unlessTooLow(belowAnchor(), aboveAnchor());
    }

    QPoint insideWindow() const
    {
        const QRect &frame = m_target.windowFrame;
        if (const std::optional<QPoint> place = beside(frame))
            return unlessTooLow(*place, aboveAnchor());

        QPoint place = m_target.pointer + clearOfPointer;
        if (m_size.width() + 2 * edgeMargin <= frame.width())
            place.setX(clampedX(place.x(), frame));
        if (isTooLow(place, frame))
            place.setY(abovePointer());
        return unlessTooLow(place, abovePointer());
    }

    /// On the right if there is room within the bounds, else on the left.
    std::optional<QPoint> beside(const QRect &bounds) const
    {
        const int y = m_target.kind == TooltipTarget::Kind::ListItem ? m_anchor.top() - liftAboveItem
                                                                     : m_target.pointer.y() - liftAbovePointer;
        const int needed = sideGap + m_size.width() + edgeMargin;
        if (!bounds.isValid() || bounds.right() - m_anchor.right() >= needed)
            return QPoint(m_anchor.right() + sideGap, y);
        if (m_anchor.left() - bounds.left() >= needed)
            return QPoint(m_anchor.left() - m_size.width() - sideGap, y);
        return std::nullopt;
    }

    QPoint belowAnchor() const { return {m_anchor.left(), m_anchor.bottom() + verticalGap}; }
    int aboveAnchor() const { return m_anchor.top() - m_size.height() - verticalGap; }
    int abovePointer() const { return m_target.pointer.y() - m_size.height() - liftAbovePointer; }

    bool isTooLow(QPoint place, const QRect &bounds) const
    {
        return bounds.isValid() && place.y() + m_size.height() > bounds.bottom() - edgeMargin;
    }

    QPoint unlessTooLow(QPoint place, int fallbackY) const
    {
        return isTooLow(place, m_available) ? QPoint(place.x(), fallbackY) : place;
    }

    int clampedX(int x, const QRect &bounds) const
    {
        return std::max(std::min(x, bounds.right() - m_size.width() - edgeMargin), bounds.left() + edgeMargin);
    }

    TooltipTarget m_target;
    QRect m_anchor;
    QSize m_size;
    QRect m_available;
};

} // namespace

QPoint tooltipPosition(const TooltipTarget &target, QSize size, const QRect &available)
{
    return Placement(target, size, available).position();
}
