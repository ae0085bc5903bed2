#include "ui/kit/labels.h"

#include <QTextLayout>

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

QString breakLongWords(const QFont &font, const QString &text, int width)
{
    if (wrappedSize(QFontMetrics(font), text, width).width() <= width)
        return text;

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    return lines.join(u'\n');
}
