#include "ui/kit/labels.h"

QLabel *makePlainLabel(const QString &objectName, const QString &text)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel *makeWrappedLabel(const QString &objectName, const QString &text)
{
    QLabel *label = makePlainLabel(objectName, text);
    label->setWordWrap(true);
    return label;
}

QSize wrappedSize(const QFontMetrics &metrics, const QString &text, int width)
{
    constexpr int ampleHeight = 1000;
    return metrics.boundingRect(QRect(0, 0, width, ampleHeight), int(Qt::AlignLeft) | Qt::TextWordWrap, text).size();
}
