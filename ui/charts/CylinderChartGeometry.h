#pragma once

#include "model/ChartNode.h"

#include <QRectF>
#include <QSizeF>
#include <QVector>

namespace tarnwick {

// Where the cylinder chart's parts lie, as pure functions of the view size,
// the nodes and the scale. Coordinates grow upwards from the bottom edge;
// Drawing::flipped maps them into the widget. Any thread.
namespace CylinderChartGeometry {

// One cylinder segment: its bottom face, its body and its top face.
struct Segment
{
    ChartNodeKind type = ChartNodeKind::unknown;
    bool base = false;
    QRectF bottomFace;
    // From the middle of the bottom face up to the middle of the top face.
    QRectF side;
    QRectF topFace;
    qreal thickness = 0.0;
};

struct Layout
{
    // The column: the bounds inset 5 to the sides and 0.15 x width + 5 at top
    // and bottom, then lowered by 0.15 x width so the top face fits above it.
    QRectF column;
    qreal ellipseHeight = 0.0;
    Segment base;
    QVector<Segment> segments;
};

// Every segment is at least 10 thick so an empty type still shows; the base
// is as tall as the column. A size beyond the scale is held at the column
// height, a negative one counts as 0.
qreal segmentThickness(qint64 size, double scale, qreal columnHeight, bool base);

QRectF columnRect(const QSizeF &size);

Segment segment(ChartNodeKind type, qint64 size, double scale, bool base, const QRectF &bottomFace,
                qreal columnHeight);

// The base cylinder and the nodes stacked on each other from the column's
// foot, in list order.
Layout layout(const QSizeF &size, const QVector<ChartNode> &nodes, quint64 maxValue);

} // namespace CylinderChartGeometry

} // namespace tarnwick
