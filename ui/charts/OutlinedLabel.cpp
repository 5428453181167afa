/*
 * Draws a QLabel's text itself as a glyph path, filled in the palette's label colour and stroked
 * in grey. Both size hints are grown so the half of the stroke outside the glyphs is not clipped.
 */
#include "charts/OutlinedLabel.h"

#include "theme/Palette.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

namespace tarnwick {

namespace {
// The design's stroke: 2 per cent of the font's size, grey 60 of 255.
constexpr qreal kOutlineRatio = 0.02;
constexpr int kOutlineGrey = 60;

// The outline's width for text in font, in pixels.
qreal outlineWidth(const QFont &font)
{
    // Example: a 50-pixel font gives a 1-pixel outline. The pixel size is taken from the resolved
    // font, so point-sized fonts are measured too.
    return QFontInfo(font).pixelSize() * kOutlineRatio;
}

} // namespace

OutlinedLabel::OutlinedLabel(QWidget *parent)
    : QLabel(parent)
{
    // paintEvent draws text() verbatim as glyphs, so plain text keeps QLabel's size hints
    // consistent with what is drawn.
    setTextFormat(Qt::PlainText);
}

int OutlinedLabel::outlineMargin() const
{
    // Half the stroke lies outside the glyph edges; rounding up, a 1-pixel outline gives a 1-pixel
    // margin.
    return int(std::ceil(outlineWidth(font()) / 2.0));
}

QSize OutlinedLabel::sizeHint() const
{
    const int margin = outlineMargin();
    return QLabel::sizeHint().grownBy(QMargins(margin, margin, margin, margin));
}

QSize OutlinedLabel::minimumSizeHint() const
{
    const int margin = outlineMargin();
    return QLabel::minimumSizeHint().grownBy(QMargins(margin, margin, margin, margin));
}

void OutlinedLabel::paintEvent(QPaintEvent *)
{
    const QFontMetricsF metrics(font());
    const QSizeF textSize(metrics.horizontalAdvance(text()), metrics.height());
    // The text's advance and line height are aligned inside the contents rect; the path then
    // starts at the baseline, one ascent below that rectangle's top.
    const QRectF at = QStyle::alignedRect(layoutDirection(), alignment(), textSize.toSize(), contentsRect());
    QPainterPath glyphs;
    glyphs.addText(at.left(), at.top() + metrics.ascent(), font(), text());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(glyphs, Palette::labelColor(palette()));
    const QColor outline(kOutlineGrey, kOutlineGrey, kOutlineGrey);
    // The stroke is drawn after the fill so its inner half lies over the glyphs' edges.
    painter.strokePath(glyphs, QPen(outline, outlineWidth(font()), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

} // namespace tarnwick
