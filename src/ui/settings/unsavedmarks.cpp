#include "ui/settings/unsavedmarks.h"

#include "ui/kit/theme.h"
#include "ui/settings/exclusiondelegate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QSlider>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr auto transientProperty = "transientField";

constexpr double barWidth = 5;
constexpr double cornerRadius = 4;
/// From a row's rectangle to the outline that the stylesheet gives it.
constexpr QMarginsF rowInset(0.5, 2.5, 0.5, 2.5);

/// The working fields of the Convert and Detection pages, whatever else marks them.
constexpr std::array transientNames = {"convertInput"_L1, "convertOutput"_L1, "newLearnedWord"_L1,
                                       "learnedLanguageCombo"_L1};

bool isTransientField(const QWidget *widget)
{
    return widget->property(transientProperty).toBool() || std::ranges::count(transientNames, widget->objectName()) > 0;
}

QVariantList rowValues(const QListWidget *list)
{
    QVariantList values;
    for (int row = 0; row < list->count(); ++row)
        values << list->item(row)->text() << list->item(row)->data(EnabledRole);
    return values;
}

/// Invalid for a widget that edits nothing.
QVariant widgetValue(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->isCheckable() ? button->isChecked() : QVariant();
    if (const auto *slider = qobject_cast<const QSlider *>(widget))
        return slider->value();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentData().isValid() ? combo->currentData() : combo->currentText();
    if (const auto *box = qobject_cast<const QKeySequenceEdit *>(widget))
        return box->keySequence();
    if (const auto *list = qobject_cast<const QListWidget *>(widget))
        return rowValues(list);
    // The field inside a shortcut box shows its key sequence, or what it is recording.
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->isReadOnly() || qobject_cast<const QKeySequenceEdit *>(line->parent()) ? QVariant() : line->text();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        return text->isReadOnly() ? QVariant() : text->toPlainText();
    return {};
}

} // namespace

void UnsavedMarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(UnsavedRole).toBool())
        return;

    const QRectF row = QRectF(option.rect) - rowInset;
    QPainterPath outline;
    outline.addRoundedRect(row, cornerRadius, cornerRadius);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(outline);
    painter->fillRect(QRectF(row.topLeft(), QSizeF(barWidth, row.height())), Theme::color(u"warning_rail"_s));
    painter->restore();
}

WidgetSnapshot::WidgetSnapshot(const QWidget *page)
{
    for (const QWidget *widget : page->findChildren<QWidget *>()) {
        if (const QVariant value = isTransientField(widget) ? QVariant() : widgetValue(widget); value.isValid())
            m_values.emplaceBack(widget, value);
    }
}

bool WidgetSnapshot::hasChanged() const
{
    return std::ranges::any_of(m_values, [](const auto &entry) {
        const auto &[widget, value] = entry;
        return widget && widgetValue(widget) != value;
    });
}

void WidgetSnapshot::markTransientField(QWidget *widget)
{
    widget->setProperty(transientProperty, true);
}
