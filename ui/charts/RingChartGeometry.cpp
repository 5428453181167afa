/*
 * Turns the seven counters and the chart's size into angles, rectangles, colours and texts,
 * keeping no state. total feeds slotAngles, which both painting and slotAt use. angleAt measures a
 * click in the same counterclockwise-from-three-o'clock degrees, so a point can be matched to an
 * arc.
 */
#include "charts/RingChartGeometry.h"

#include "support/TextFormat.h"
#include "support/Translations.h"
#include "theme/Drawing.h"
#include "theme/Palette.h"

#include <QGuiApplication>
#include <QtMath>

#include <cmath>
#include <limits>

namespace tarnwick {

namespace RingChartGeometry {

qint64 total(const QList<qint64> &values)
{
    qint64 sum = 0;
    for (const qint64 v : values) {
        if (v <= 0)
            continue;
        // Saturates instead of overflowing: the maximum less 10, plus 20, gives the maximum.
        sum = v > std::numeric_limits<qint64>::max() - sum ? std::numeric_limits<qint64>::max() : sum + v;
    }
    return sum;
}

QVector<Slot> slotAngles(const QList<qint64> &values)
{
    QVector<Slot> out(kSlotCount);
    const qint64 t = total(values);
    qreal start = 0;
    for (int i = 0; i < kSlotCount; ++i) {
        // Missing and negative counters take no arc.
        const qint64 v = i < values.size() ? std::max<qint64>(values.at(i), 0) : 0;
        // long double keeps the ratio exact enough for counters near 2^63.
        const qreal sweep = t > 0 ? qreal(static_cast<long double>(v) / static_cast<long double>(t) * 360.0L) : 0.0;
        // E.g. counters 1, 1, 2 and four zeros total 4: slot 0 starts at 0 with sweep 90, slot 1
        // at 90 with sweep 90, slot 2 at 180 with sweep 180, and the empty ones start at 360 with
        // sweep 0.
        out[i] = Slot{start, sweep};
        start += sweep;
    }
    return out;
}

QPointF centre(const QSizeF &size)
{
    return QPointF(size.width() / 2, size.height() / 2);
}

qreal ringRadius(const QSizeF &size)
{
    return size.height() / 2 - 32;
}

QRectF centreTextRect(const QSizeF &size)
{
    const QPointF c = centre(size);
    const qreal r = ringRadius(size);
    // For a 300 x 300 chart, r is 118, so the box is 212 wide from x 44 and 24 high from y 138.
    return QRectF(c.x() - (r - 12), c.y() - 12, 2 * (r - 12), 24);
}

QRectF frameRect(const QSizeF &size)
{
    return QRectF(QPointF(0, 0), size).adjusted(-2, -2, 2, 2).translated(0, 2.5);
}

qreal angleAt(const QPointF &point, const QSizeF &size)
{
    const QPointF c = centre(size);
    // The y difference is reversed because widget y grows down, so a point straight above the
    // centre gives atan2 of a positive value over 0, which is 90 degrees.
    qreal degrees = qRadiansToDegrees(std::atan2(c.y() - point.y(), point.x() - c.x()));
    if (degrees < 0)
        degrees += 360;
    // A tiny negative angle plus 360 can round to exactly 360; that angle is folded back to 0.
    return degrees >= 360 ? 0 : degrees;
}

int slotAt(const QPointF &point, const QSizeF &size, const QList<qint64> &values)
{
    const QRectF clickable = QRectF(QPointF(0, 0), size).adjusted(kClickInset, kClickInset, -kClickInset, -kClickInset);
    if (!clickable.contains(point) || total(values) == 0)
        return -1;
    const qreal phi = angleAt(point, size);
    const QVector<Slot> all = slotAngles(values);
    // The last slot holding bytes is found first, so its arc can be stretched to end at exactly
    // 360.
    int last = -1;
    for (int i = 0; i < kSlotCount; ++i)
        if (all[i].sweep > 0)
            last = i;
    int hit = -1;
    for (int i = 0; i < kSlotCount; ++i) {
        const Slot &s = all[i];
        if (s.sweep <= 0)
            continue;
        // The sweeps add up to 360 only up to rounding; the last slot closes the circle.
        const qreal end = i == last ? 360.0 : s.start + s.sweep;
        // There is no break, so on a shared boundary the later slot overwrites the earlier: at 90,
        // with arcs 0 to 90 and 90 to 180, slot 1 is named.
        if (s.start <= phi && phi <= end)
            hit = i;
    }
    return hit;
}

QRectF legendSquare(int slot, qreal height)
{
    // y counts upwards from the block's bottom: with height 186, row 0 sits at 168 and row 6 at 0,
    // and flipped then turns this into widget coordinates.
    const qreal y = (height - kLegendBlockHeight) / 2 + 168 - kLegendPitch * slot;
    return Drawing::flipped(QRectF(2, y, 18, 18), height);
}

QRectF legendText(int slot, qreal height)
{
    const qreal y = (height - kLegendBlockHeight) / 2 + 168 - kLegendPitch * slot;
    return Drawing::flipped(QRectF(32, y, 150, 18), height);
}

QColor slotColor(int slot, bool dark)
{
    switch (slot) {
    case 0:
        return Palette::systemRedColor(dark);
    case 1:
        return Palette::systemGreenColor(dark);
    case 2:
        return Palette::systemPurpleColor(dark);
    case 3:
        return Palette::systemOrangeColor(dark);
    case 4:
        return dark ? QColor(172, 142, 104) : QColor(162, 132, 94);
    // Slot 5, slot 6 and any other index share blue.
    default:
        return Palette::systemBlueColor(dark);
    }
}

QString slotLabel(int slot)
{
    switch (slot) {
    case 0: return Translations::localized("Pictures");
    case 1: return Translations::localized("Movies");
    case 2: return Translations::localized("Audio");
    case 3: return Translations::localized("Archives");
    case 4: return Translations::localized("PDF");
    case 5: return Translations::localized("Folders");
    case 6: return Translations::localized("Others");
    // Out-of-range slots have no label, so their lines begin with the separator.
    default: return QString();
    }
}

QString legendLine(int slot, qint64 bytes)
{
    return slotLabel(slot) + QStringLiteral("  -  ") + TextFormat::chartSizeString(bytes);
}

QString spokenLine(int slot, qint64 bytes)
{
    return slotLabel(slot) + QStringLiteral(", ") + TextFormat::chartSizeString(bytes);
}

QColor readableGrey(const QColor &background)
{
    // The design's mid grey, moved towards black or white only as far as it must.
    return Palette::readableOn(QColor(128, 128, 128), background);
}

QFont designFont(int size, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    // Set in pixels rather than points, so the text keeps to the chart's units.
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

} // namespace RingChartGeometry

} // namespace tarnwick
