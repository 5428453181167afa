/*
 * Paints the rounded band behind a selected row and the focus outline of the current row. Both
 * take their rectangle from selectionRect, so the outline lines up with the band whether it is
 * drawn over it or alone.
 */
#include "results/SelectionBand.h"

#include "theme/Appearance.h"
#include "theme/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace tarnwick {

namespace SelectionBand {

QRectF selectionRect(const QRectF &row)
{
    // A 300 by 40 row at the origin gives a band from (6, 2) to (294, 38): 288 wide and 36 high.
    return row.adjusted(6, 2, -6, -2);
}

void drawSelectionInRect(QPainter &painter, const QRectF &row, const QWidget *widget)
{
    const bool dark = Appearance::isDarkUI(widget);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    const QRectF rect = selectionRect(row);
    // The radius is capped at half the height so a short band gets fully round ends: a 36 px band
    // gets 16, a 20 px band gets 10.
    const qreal radius = std::min<qreal>(16, rect.height() / 2);
    band.addRoundedRect(rect, radius, radius);
    painter.fillPath(band, Palette::colourFor(Palette::Surface::SelectedRow, dark, widget->palette()));
    painter.restore();
}

void drawFocusInRect(QPainter &painter, const QRectF &row, const QWidget *widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel inside the band so the 2 px pen, centred on the path, puts its outer edge on the
    // band's edge; radius 15 rather than 16 keeps the curve concentric with the band.
    const QRectF rect = selectionRect(row).adjusted(1, 1, -1, -1);
    const qreal radius = std::min<qreal>(15, rect.height() / 2);
    // Unlike drawSelectionInRect, a null widget is accepted here and falls back to a default
    // palette.
    const QPalette palette = widget ? widget->palette() : QPalette();
    painter.setPen(QPen(palette.color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

} // namespace SelectionBand

} // namespace tarnwick
