#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

/// On a row of the navigation: whether its page holds edits that are not saved.
inline constexpr int UnsavedRole = Qt::UserRole + 17;

/// Draws a bar along the rows that have UnsavedRole set.
class UnsavedMarkDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

/// What the editors of one page showed at one moment.
class WidgetSnapshot
{
public:
    explicit WidgetSnapshot(const QWidget *page);

    /// Whether any of them shows something else now.
    bool hasChanged() const;

    /// For a working field, whose content is no setting: snapshots leave it out.
    static void markTransientField(QWidget *widget);

private:
    QList<std::pair<QPointer<const QWidget>, QVariant>> m_values;
};
