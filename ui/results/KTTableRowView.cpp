/*
 * Paints the selection band: selectionRect insets the row, and drawSelectionInRect fills a rounded
 * path there in the appearance's selected-row colour, saving and restoring the painter.
 */
#include "results/KTTableRowView.h"

#include "theme/TWPalette.h"
#include "theme/Tarnwick.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace KTTableRowView {

QRectF selectionRect(const QRectF &row)
{
    return row.adjusted(6, 2, -6, -2);
}

void drawSelectionInRect(QPainter &painter, const QRectF &row, const QWidget *widget)
{
    const bool dark = Tarnwick::isDarkUI(widget);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    const QRectF rect = selectionRect(row);
    // Example: a 64 px row gives a 60 px band with radius 16; a 20 px row gives a 16 px band with
    // radius 8.
    const qreal radius = std::min<qreal>(16, rect.height() / 2);
    band.addRoundedRect(rect, radius, radius);
    painter.fillPath(band, TWPalette::colourFor(TWPalette::Surface::SelectedRow, dark, widget->palette()));
    painter.restore();
}

} // namespace KTTableRowView
