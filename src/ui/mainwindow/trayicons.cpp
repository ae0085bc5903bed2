#include "ui/mainwindow/trayicons.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int traySizes[] = {16, 22, 24, 32};

/// As shares of the icon's size.
constexpr double crossInset = 0.26;
constexpr double crossOutlineWidth = 0.2;
constexpr double crossWidth = 0.12;
constexpr int crossOutlineAlpha = 170;

void removeColor(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int grey = qGray(pixel);
            image.setPixel(x, y, qRgba(grey, grey, grey, qAlpha(pixel)));
        }
    }
}

void drawCross(QImage &image, double size)
{
    const double from = crossInset * size;
    const double to = size - from;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto stroke = [&](const QColor &color, double width) {
        painter.setPen(QPen(color, width * size, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        painter.drawLine(QLineF(from, from, to, to));
        painter.drawLine(QLineF(from, to, to, from));
    };
    stroke(QColor(0, 0, 0, crossOutlineAlpha), crossOutlineWidth);
    stroke(Qt::white, crossWidth);
}

} // namespace

QIcon trayLogo()
{
    return QIcon(u":/resources/icons/tolvane.svg"_s);
}

QIcon greyTrayIcon(bool crossed)
{
    // Not added to the logo itself, which would go on drawing every other size in colour.
    const QIcon logo = trayLogo();
    QIcon icon;
    for (const int size : traySizes) {
        QImage image = logo.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        removeColor(image);
        if (crossed)
            drawCross(image, size);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
