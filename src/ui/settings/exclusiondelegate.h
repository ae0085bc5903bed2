#pragma once

#include <QStyledItemDelegate>

// What a row of the excluded applications holds besides its text.
inline constexpr int ExeRole = Qt::UserRole;
inline constexpr int DisplayNameRole = Qt::UserRole + 1;
inline constexpr int EnabledRole = Qt::UserRole + 3;

/// Draws a row as a switch and a text. A click on the switch, or Space, toggles the row's EnabledRole.
class ExclusionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
