#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace tarnwick {

// How a selected row of either list is drawn: a rounded band inset from the
// row's edges in the selected-row colour of the appearance. Pure; UI thread.
namespace SelectionBand {

// The band inside a row's rectangle: 6 px in from the sides, 2 from the top
// and bottom.
QRectF selectionRect(const QRectF &row);
void drawSelectionInRect(QPainter &painter, const QRectF &row, const QWidget *widget);
// The focus mark of the current row: a 2 px outline of the band in the
// palette's highlight colour, over the band or on its own.
void drawFocusInRect(QPainter &painter, const QRectF &row, const QWidget *widget);

} // namespace SelectionBand

} // namespace tarnwick
