/*
 * Places the legend's rows bottom-up. rowPitch picks the full or squeezed spacing, firstRowY
 * centres the stack, and valueOffset shrinks the value's top gap as rows tighten. layout cuts each
 * row into a dot and a title strip along its top, with a value box below.
 */
#include "charts/CylinderLegendGeometry.h"

#include <algorithm>

namespace tarnwick {

namespace CylinderLegendGeometry {

namespace {
constexpr qreal kInset = 2.0;
constexpr qreal kRowSideInset = 8.0;
constexpr qreal kStrip = 15.0;
constexpr qreal kDotInset = 2.0;
constexpr qreal kTextInset = 2.0;
constexpr qreal kTextShift = 2.0;
constexpr qreal kValueVerticalInset = 6.0;
} // namespace

qreal requiredHeight(int count)
{
    return count <= 0 ? 2 * kInset : kRowHeight * count + kRowGap * (count - 1) + 2 * kInset;
}

qreal rowPitch(const QSizeF &size, int count)
{
    const qreal pitch = kRowHeight + kRowGap;
    if (count <= 1 || size.height() >= requiredHeight(count))
        return pitch;
    // Example: six rows in a 250-high view give (250 - 4 - 48) / 5 = 39.6. The 48-high rows
    // overlap but stay above the minimum pitch of 30.
    const qreal fitted = (size.height() - 2 * kInset - kRowHeight) / (count - 1);
    return std::max(kMinimumPitch, fitted);
}

qreal valueOffset(qreal pitch)
{
    // Example: a pitch of 39.6 keeps the full 6, 33 gives 3 and 30 gives 0, which lifts the
    // top-aligned value up under the title.
    return std::clamp(pitch - kMinimumPitch, 0.0, kValueVerticalInset);
}

qreal firstRowY(const QSizeF &size, int count)
{
    const qreal height = size.height() - 2 * kInset;
    // With six rows at the full height of 342 this is (338 - 48 - 290) / 2 = 0; a taller view
    // splits the spare height above and below.
    return (height - kRowHeight - rowPitch(size, count) * (count - 1)) / 2.0;
}

QVector<Row> layout(const QSizeF &size, int count)
{
    QVector<Row> rows;
    if (count <= 0)
        return rows;
    const QRectF bounds = QRectF(0, 0, size.width(), size.height()).adjusted(kInset, kInset, -kInset, -kInset);
    const qreal y0 = firstRowY(size, count);
    const qreal pitch = rowPitch(size, count);
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        Row r;
        r.row = QRectF(bounds.x(), y0 + pitch * i, bounds.width(), kRowHeight)
                    .adjusted(kRowSideInset, 0, -kRowSideInset, 0);
        // In bottom-up coordinates a rectangle's bottom() is its upper edge, so the 15-high strip
        // is the row's top and rest is the 33 below it.
        const QRectF strip(r.row.x(), r.row.bottom() - kStrip, r.row.width(), kStrip);
        const QRectF rest(r.row.x(), r.row.y(), r.row.width(), r.row.height() - kStrip);
        const QRectF dotCell(strip.x(), strip.y(), kStrip, kStrip);
        const QRectF titleCell(strip.x() + kStrip, strip.y(), strip.width() - kStrip, kStrip);
        r.dot = dotCell.adjusted(kDotInset, kDotInset, -kDotInset, -kDotInset);
        r.title = titleCell.adjusted(kTextInset, 0, -kTextInset, 0).translated(kTextShift, 0);
        // The value box starts 6 above the row's foot and stops valueOffset below the strip.
        r.value = rest.adjusted(kTextInset, kValueVerticalInset, -kTextInset, -valueOffset(pitch))
                      .translated(kTextShift, 0);
        rows.append(r);
    }
    return rows;
}

} // namespace CylinderLegendGeometry

} // namespace tarnwick
