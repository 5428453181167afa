#pragma once

#include <QRectF>
#include <QSizeF>
#include <QVector>

namespace tarnwick {

// Where the saved-space bar chart's rows lie, as pure functions of the view
// size and the byte counts. Coordinates grow upwards from the bottom edge,
// row 0 lowest; Drawing::flipped maps them into the widget. Any thread.
namespace BarChartGeometry {

inline constexpr qreal kRowHeight = 24.0;
inline constexpr qreal kRowGap = 10.0;
inline constexpr qreal kLabelWidth = 80.0;
inline constexpr qreal kValueWidth = 100.0;
inline constexpr qreal kMinimumBar = 5.0;
inline constexpr qreal kMinimumGap = 2.0;

struct Row
{
    QRectF row;
    QRectF label;
    QRectF bar;
    QRectF value;
};

// The longest bar takes 1/1.2 of the bar area; every bar is at least 5 long,
// also when every count is 0. A negative count draws as 0.
qreal barLength(qint64 size, qint64 largest, qreal cellWidth);

// The height count rows take with their full gaps, margins included.
qreal requiredHeight(int count);

// Between two rows: 10, or less when the view is too short for all rows,
// down to 2.
qreal rowGap(const QSizeF &size, int count);

QVector<Row> layout(const QSizeF &size, const QVector<qint64> &sizes);

} // namespace BarChartGeometry

} // namespace tarnwick
