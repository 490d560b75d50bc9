/*
 * Draws the program's icon from one set of shape tables, in two forms. appIconImage() paints the
 * rectangles and then the lines with QPainter; appIconSvg() writes the same shapes in the same
 * order as SVG elements. Since both read the tables, a shape or colour changed there changes in
 * both.
 */
#include "shell/appicon.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace folio {
namespace {

// Grid units, not pixels; the window icon's size below merely has the same value.
constexpr int kGrid = 32;
constexpr int kWindowIconSize = 32;

struct Block {
    QRectF rect;
    qreal radius;
    QRgb colour;
};

struct Line {
    QPointF from;
    QPointF to;
};

// The cover, then the pages over it.
constexpr std::array kBlocks{
    Block{QRectF(5, 3, 22, 26), 2, qRgb(0x7a, 0x4b, 0x2a)},
    Block{QRectF(9, 3, 18, 26), 1, qRgb(0xf6, 0xef, 0xe1)},
};
// The ruled lines of the first page.
constexpr QRgb kRuleColour = qRgb(0x9b, 0xb3, 0xc9);
constexpr qreal kRuleWidth = 1.2;
constexpr std::array kRules{
    Line{QPointF(12, 10), QPointF(24, 10)},
    Line{QPointF(12, 14), QPointF(24, 14)},
    Line{QPointF(12, 18), QPointF(24, 18)},
    Line{QPointF(12, 22), QPointF(20, 22)},
};

// Up to six significant digits without trailing zeros: 5 gives "5" and 1.2 gives "1.2".
QString number(qreal value) { return QString::number(value, 'g', 6); }

QString colourName(QRgb colour) { return QColor(colour).name(QColor::HexRgb); }

} // namespace

QImage appIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the shapes leave the margins uncovered.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 64 the factor is 2: the cover's 22 by 26 units become 44 by 52 pixels, and the rule
    // width grows from 1.2 to 2.4.
    painter.scale(qreal(size) / kGrid, qreal(size) / kGrid);
    // Without this the default pen would outline each block.
    painter.setPen(Qt::NoPen);
    for (const Block &block : kBlocks) {
        painter.setBrush(QColor(block.colour));
        painter.drawRoundedRect(block.rect, block.radius, block.radius);
    }
    painter.setPen(QPen(QColor(kRuleColour), kRuleWidth));
    for (const Line &rule : kRules)
        painter.drawLine(rule.from, rule.to);
    painter.end();
    return image;
}

// QPixmap needs the application object, so this can be called only once that exists.
QIcon appIcon() { return QIcon(QPixmap::fromImage(appIconImage(kWindowIconSize))); }

QByteArray appIconSvg()
{
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
                      .arg(kGrid);
    for (const Block &block : kBlocks) {
        svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
                   .arg(number(block.rect.x()), number(block.rect.y()), number(block.rect.width()),
                        number(block.rect.height()), number(block.radius), colourName(block.colour));
    }
    // QPen ends lines with a square cap by default, while SVG's default is butt; naming it keeps
    // the two drawings equal. Each end reaches half the width, 0.6 units, past its point.
    svg += QStringLiteral("  <g stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"square\">\n").arg(colourName(kRuleColour), number(kRuleWidth));
    for (const Line &rule : kRules) {
        svg += QStringLiteral("    <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>\n")
                   .arg(number(rule.from.x()), number(rule.from.y()), number(rule.to.x()), number(rule.to.y()));
    }
    svg += QStringLiteral("  </g>\n</svg>\n");
    return svg.toUtf8();
}

} // namespace folio
