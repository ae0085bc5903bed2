#include "ui/settings/exclusiondelegate.h"

#include "ui/kit/switch.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int switchIndent = 9;
constexpr QMargins textMargins(52, 0, 10, 0);

struct RowColors
{
    QColor ground;
    QColor text;
};

RowColors colorsOf(const QStyleOptionViewItem &option)
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    if (selected || hovered) {
        const QString token = !hovered ? u"selected"_s : selected ? u"selected_hover"_s : u"hover"_s;
        return {Theme::color(token), Theme::color(token + "_text"_L1)};
    }
    const bool alternate = option.features.testFlag(QStyleOptionViewItem::Alternate);
    return {option.palette.color(alternate ? QPalette::AlternateBase : QPalette::Base),
            option.palette.color(QPalette::Text)};
}

QRect switchRect(const QStyleOptionViewItem &option)
{
    const QPoint corner(option.rect.left() + switchIndent, option.rect.center().y() - switchSize.height() / 2);
    return QStyle::visualRect(option.direction, option.rect, QRect(corner, switchSize));
}

bool togglesSwitch(const QEvent *event, const QStyleOptionViewItem &option)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<const QKeyEvent *>(event);
        return press->key() == Qt::Key_Space && press->modifiers() == Qt::NoModifier;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *release = static_cast<const QMouseEvent *>(event);
    return release->button() == Qt::LeftButton && switchRect(option).contains(release->position().toPoint());
}

} // namespace

void ExclusionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const bool on = index.data(EnabledRole).toBool();
    const RowColors colors = colorsOf(row);
    const SwitchPaintState state = {
        .hovered = row.state.testAnyFlags(QStyle::State_Selected | QStyle::State_MouseOver),
    };

    painter->save();
    painter->fillRect(row.rect, colors.ground);
    paintSwitch(painter, switchRect(row), state, Theme::currentPalette(), on ? 1 : 0);
    painter->setFont(row.font);
    painter->setPen(on ? colors.text : row.palette.color(QPalette::Disabled, QPalette::Text));
    painter->drawText(QStyle::visualRect(row.direction, row.rect, row.rect - textMargins),
                      int(Qt::AlignLeft | Qt::AlignVCenter), row.text);
    painter->restore();
}

QSize ExclusionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), Theme::listRowHeight()};
}

bool ExclusionDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (!togglesSwitch(event, option))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    return model->setData(index, !index.data(EnabledRole).toBool(), EnabledRole);
}
