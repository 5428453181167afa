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
    return row.adjusted(6, 2, -6, -2);
}

void drawSelectionInRect(QPainter &painter, const QRectF &row, const QWidget *widget)
{
    const bool dark = Appearance::isDarkUI(widget);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    const QRectF rect = selectionRect(row);
    const qreal radius = std::min<qreal>(16, rect.height() / 2);
    band.addRoundedRect(rect, radius, radius);
    painter.fillPath(band, Palette::colourFor(Palette::Surface::SelectedRow, dark, widget->palette()));
    painter.restore();
}

} // namespace SelectionBand

} // namespace tarnwick
