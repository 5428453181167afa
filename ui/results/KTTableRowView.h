#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// How a selected row of either list is drawn: a rounded band inset from the
// row's edges in the selected-row colour of the appearance. Pure; UI thread.
namespace KTTableRowView {

// The band inside a row's rectangle: 6 px in from the sides, 2 from the top
// and bottom.
QRectF selectionRect(const QRectF &row);
void drawSelectionInRect(QPainter &painter, const QRectF &row, const QWidget *widget);

} // namespace KTTableRowView
