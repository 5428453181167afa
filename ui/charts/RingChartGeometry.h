#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

namespace tarnwick {

// The ring chart of deleted bytes and its legend as pure functions of the
// chart's size and the seven counters in chart order (SettingsRecord::values():
// pictures, movies, audio, archives, PDF, folders, others). Angles are in
// degrees, counterclockwise from the positive x axis, with y growing upwards
// as in the chart's design; points come in widget coordinates (y down). Any
// thread, except the texts (UI thread: they are looked up in the language).
namespace RingChartGeometry {

inline constexpr int kSlotCount = 7;
inline constexpr qreal kRingWidth = 12.0;
// Clicks closer than this to an edge of the chart are ignored.
inline constexpr qreal kClickInset = 30.0;
// The legend's block: seven rows 28 apart, 186 high in all.
inline constexpr qreal kLegendBlockHeight = 186.0;
inline constexpr qreal kLegendPitch = 28.0;
// Design sizes of the painted text.
inline constexpr int kCentreTextSize = 18;
inline constexpr int kLegendTextSize = 13;
inline constexpr int kHeadlineTextSize = 23;

struct Slot
{
    qreal start = 0;
    qreal sweep = 0;
};

// The sum of the counters (negative ones count as 0), saturating.
qint64 total(const QList<qint64> &values);
// Each slot's start angle and sweep: value / total x 360, one after the
// other from 0; all sweeps 0 when the total is 0.
QVector<Slot> slotAngles(const QList<qint64> &values);

QPointF centre(const QSizeF &size);
// The ring's radius: half the height less 32.
qreal ringRadius(const QSizeF &size);
// Where the total is written: 2 (r - 12) wide, 24 high, centred.
QRectF centreTextRect(const QSizeF &size);
// The frame: the bounds grown by 2 on each side and moved 2.5 down.
QRectF frameRect(const QSizeF &size);

// The polar angle of point around the centre, 0 <= angle < 360; straight
// up is 90, straight down 270.
qreal angleAt(const QPointF &point, const QSizeF &size);
// The slot a click at point names, or -1: nothing inside 30 of the edges,
// nothing when the total is 0, empty slots skipped; on a boundary shared by
// two slots the later one wins. The distance from the centre does not matter.
int slotAt(const QPointF &point, const QSizeF &size, const QList<qint64> &values);

// Legend row i (0 on top) in widget coordinates: its 18 x 18 colour square
// at x 2 and its 150 x 18 text at x 32, the seven rows centred vertically.
QRectF legendSquare(int slot, qreal height);
QRectF legendText(int slot, qreal height);

// The slot's colour: red, green, purple, orange, brown, blue, blue.
QColor slotColor(int slot, bool dark);
// The label of a slot, translated: "Pictures", "Movies", "Audio",
// "Archives", "PDF", "Folders", "Others".
QString slotLabel(int slot);
// "<label>  -  <size>", as the legend writes it.
QString legendLine(int slot, qint64 bytes);
// "<label>, <size>", as a screen reader says it.
QString spokenLine(int slot, qint64 bytes);

// A neutral grey that keeps at least 4.5:1 against background: the design's
// mid grey where it already does, else the nearest grey that does.
QColor readableGrey(const QColor &background);
// The application font at a design size (a design point is one
// device-independent pixel, as the chart's geometry is) and weight.
QFont designFont(int size, QFont::Weight weight = QFont::Normal);

} // namespace RingChartGeometry

} // namespace tarnwick
