#include "shell/appicon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace folio {

QIcon appIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x7a, 0x4b, 0x2a));
    painter.drawRoundedRect(QRectF(5, 3, 22, 26), 2, 2);
    painter.setBrush(QColor(0xf6, 0xef, 0xe1));
    painter.drawRoundedRect(QRectF(9, 3, 18, 26), 1, 1);
    painter.setPen(QPen(QColor(0x9b, 0xb3, 0xc9), 1.2));
    for (const int y : {10, 14, 18})
        painter.drawLine(QPointF(12, y), QPointF(24, y));
    painter.drawLine(QPointF(12, 22), QPointF(20, 22));
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace folio
