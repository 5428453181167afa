/*
 * Lays out the saved-space bar chart in bottom-up coordinates. layout centres one row per byte
 * count and splits each row into a label cell, a bar starting 10 past it, and a value box just
 * after the bar's end, using rowGap for spacing and barLength for scale.
 */
#include "charts/BarChartGeometry.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace BarChartGeometry {

namespace {
constexpr qreal kInset = 1.0;
constexpr qreal kHeadroom = 1.2;
constexpr qreal kBarShift = 10.0;
constexpr qreal kValueGap = 10.0;
constexpr qreal kTextInset = 3.0;
} // namespace

qreal barLength(qint64 size, qint64 largest, qreal cellWidth)
{
    // The headroom widens the scale so the largest count fills 1/1.2 of the cell. With a 198-wide
    // cell it is 165 long plus the minimum 5, and half that count gives 82.5 + 5.
    const double scale = static_cast<double>(std::max<qint64>(largest, 0)) * kHeadroom;
    const double length = std::max<qreal>(cellWidth, 0.0) * static_cast<double>(std::max<qint64>(size, 0)) / scale;
    // When every count is 0 the division is 0/0, a NaN, which is caught so each bar falls back to
    // the minimum 5.
    return (std::isnan(length) ? 0.0 : length) + kMinimumBar;
}

qreal requiredHeight(int count)
{
    return count <= 0 ? 2 * kInset : kRowHeight * count + kRowGap * (count - 1) + 2 * kInset;
}

qreal rowGap(const QSizeF &size, int count)
{
    if (count <= 1 || size.height() >= requiredHeight(count))
        return kRowGap;
    // Example: seven rows need 230. At a height of 200 the gap is (200 - 2 - 168) / 6 = 5; at 180
    // it would be 1.67 and is raised to 2.
    const qreal fitted = (size.height() - 2 * kInset - kRowHeight * count) / (count - 1);
    return std::max(kMinimumGap, fitted);
}

QVector<Row> layout(const QSizeF &size, const QVector<qint64> &sizes)
{
    QVector<Row> rows;
    if (sizes.isEmpty())
        return rows;
    const qint64 largest = *std::max_element(sizes.cbegin(), sizes.cend());
    QRectF area = QRectF(0, 0, size.width(), size.height()).adjusted(kInset, kInset, -kInset, -kInset);
    // The value column's width is taken off the right so a full-length bar's value still fits
    // inside the bounds.
    area.setWidth(area.width() - kValueWidth);
    const qsizetype n = sizes.size();
    const qreal gap = rowGap(size, int(n));
    const qreal y0 = (area.height() - gap * (n - 1) - kRowHeight * n) / 2.0;
    rows.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        Row r;
        r.row = QRectF(area.x(), y0 + (kRowHeight + gap) * i, area.width(), kRowHeight);
        const QRectF labelCell(r.row.x(), r.row.y(), kLabelWidth, kRowHeight);
        const qreal cellWidth = std::max<qreal>(r.row.width() - kLabelWidth, 0.0);
        const QRectF barCell(r.row.x() + kLabelWidth + kBarShift, r.row.y(), cellWidth, kRowHeight);
        r.label = labelCell.adjusted(0, kTextInset, 0, -kTextInset);
        r.bar = QRectF(barCell.x(), barCell.y(), barLength(sizes.at(i), largest, cellWidth), kRowHeight);
        r.value = QRectF(r.bar.right() + kValueGap, r.bar.y(), kValueWidth, kRowHeight)
                      .adjusted(0, kTextInset, 0, -kTextInset);
        rows.append(r);
    }
    return rows;
}

} // namespace BarChartGeometry

} // namespace tarnwick
