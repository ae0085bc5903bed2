#include "ui/kit/buttonorder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QStyle>

bool affirmativeButtonFirst()
{
    const QStyle *style = QApplication::style();
    if (!style)
        return true;
    const int layout = style->styleHint(QStyle::SH_DialogButtonLayout);
    return layout != QDialogButtonBox::MacLayout && layout != QDialogButtonBox::GnomeLayout
           && layout != QDialogButtonBox::AndroidLayout;
}

void addButtonPair(QHBoxLayout *row, QWidget *dismiss, QWidget *affirmative)
{
    const auto [first, second] =
        affirmativeButtonFirst() ? std::pair(affirmative, dismiss) : std::pair(dismiss, affirmative);
    row->addWidget(first);
    row->addWidget(second);
    QWidget::setTabOrder(first, second);
}
