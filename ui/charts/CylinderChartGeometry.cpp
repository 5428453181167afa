/*
 * Computes the cylinder chart's shapes. columnRect sizes the column from the view. layout places a
 * base as tall as the column at its foot, then stacks one segment per node upward, each starting
 * where the previous one ends. segment builds each piece from a bottom face and the thickness
 * segmentThickness scales from the byte count.
 */
#include "charts/CylinderChartGeometry.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace CylinderChartGeometry {

namespace {
constexpr qreal kMinimumThickness = 10.0;
constexpr qreal kSideInset = 5.0;
constexpr qreal kDepthRatio = 0.15;
constexpr qreal kEllipseRatio = 0.3;
} // namespace

qreal segmentThickness(qint64 size, double scale, qreal columnHeight, bool base)
{
    if (base)
        return columnHeight;
    // Example: a size of 250 against a scale of 1000 in a 300-high column gives 75, drawn 85
    // thick. A size of 2000 gives 600, which is held at 300 and drawn 310 thick.
    const double h = static_cast<double>(std::max<qint64>(size, 0)) / scale * columnHeight;
    if (std::isnan(h))
        return kMinimumThickness;
    // A zero scale with bytes in hand would otherwise be an endless segment.
    return std::clamp<double>(h, 0.0, std::max<qreal>(columnHeight, 0.0)) + kMinimumThickness;
}

QRectF columnRect(const QSizeF &size)
{
    const qreal depth = kDepthRatio * size.width();
    QRectF column(0, 0, size.width(), size.height());
    // Example for 200 x 400: depth is 30, and the column becomes 190 wide and 330 high at y 35.
    // Lowering it puts the foot at 5 and the top at 335, leaving room for a 57-high top face below
    // 400.
    column.adjust(kSideInset, depth + kSideInset, -kSideInset, -(depth + kSideInset));
    column.translate(0, -depth);
    // Views smaller than the insets would give negative sizes; those are clamped to 0.
    if (column.height() < 0)
        column.setHeight(0);
    if (column.width() < 0)
        column.setWidth(0);
    return column;
}

Segment segment(ChartNodeKind type, qint64 size, double scale, bool base, const QRectF &bottomFace,
                qreal columnHeight)
{
    Segment s;
    s.type = type;
    s.base = base;
    s.bottomFace = bottomFace;
    s.thickness = segmentThickness(size, scale, columnHeight, base);
    s.side = QRectF(bottomFace.left(), bottomFace.center().y(), bottomFace.width(), s.thickness);
    // The top face is the bottom face raised by the thickness, so the next segment's bottom face
    // coincides with it.
    s.topFace = bottomFace.translated(0, s.thickness);
    return s;
}

Layout layout(const QSizeF &size, const QVector<ChartNode> &nodes, quint64 maxValue)
{
    Layout l;
    l.column = columnRect(size);
    l.ellipseHeight = kEllipseRatio * l.column.width();
    const qreal columnHeight = l.column.height();
    const auto faceAt = [&](qreal y) { return QRectF(l.column.x(), y, l.column.width(), l.ellipseHeight); };

    // The base passes size 0 and scale 1, but its base flag alone decides its thickness: the full
    // column height.
    l.base = segment(ChartNodeKind::unknown, 0, 1.0, true, faceAt(l.column.y()), columnHeight);
    qreal y = l.column.y();
    const double scale = static_cast<double>(maxValue);
    l.segments.reserve(nodes.size());
    for (const ChartNode &node : nodes) {
        const Segment s = segment(node.type, node.size, scale, false, faceAt(y), columnHeight);
        y += s.thickness;
        l.segments.append(s);
    }
    return l;
}

} // namespace CylinderChartGeometry

} // namespace tarnwick
