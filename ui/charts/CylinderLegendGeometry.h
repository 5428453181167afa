#pragma once

#include "model/ChartNode.h"

#include <QRectF>
#include <QSizeF>
#include <QVector>

namespace tarnwick {

// Where the legend's rows lie, as pure functions of the view size and the
// node count. Coordinates grow upwards from the bottom edge, row 0 lowest;
// Drawing::flipped maps them into the widget. Any thread.
namespace CylinderLegendGeometry {

inline constexpr qreal kRowHeight = 48.0;
inline constexpr qreal kRowGap = 10.0;

struct Row
{
    // The row, already inset 8 to the sides.
    QRectF row;
    // The coloured dot, 11 x 11, in the row's top-left corner.
    QRectF dot;
    QRectF title;
    QRectF value;
};

inline constexpr qreal kMinimumPitch = 30.0;

// The height count rows take with their full gaps, margins included.
qreal requiredHeight(int count);

// From one row's foot to the next: 58, or less when the view is too short
// for all rows, down to 30, where a row's title and value, moved up under
// the title, still stand clear of the next row's.
qreal rowPitch(const QSizeF &size, int count);

// The foot of the lowest row: the rows and gaps centred in the bounds inset 2.
qreal firstRowY(const QSizeF &size, int count);

// The space between the title strip and the value: 6, less once the rows
// are packed closer than 36.
qreal valueOffset(qreal pitch);

QVector<Row> layout(const QSizeF &size, int count);

} // namespace CylinderLegendGeometry

} // namespace tarnwick
