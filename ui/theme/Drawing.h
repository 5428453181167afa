#pragma once

#include <QFont>
#include <QRectF>

namespace tarnwick {

// Small drawing helpers the painted views share. Pure; any thread.
namespace Drawing {

// The charts lay themselves out with y growing upwards from the bottom edge;
// this maps such a rect into widget coordinates of a view height high.
QRectF flipped(const QRectF &rect, qreal height);

// The design's sizes were set against a 13-point body text.
inline constexpr qreal kDesignBodyPointSize = 13.0;

// The design's "Helvetica" at designPointSize: applicationFont (the desktop's
// UI font, so its family, hinting and fallback for Chinese glyphs apply) at
// the same proportion to the desktop's body size as the design's size to
// 13 points, so a larger desktop font enlarges painted text too.
QFont designFont(const QFont &applicationFont, qreal designPointSize, QFont::Weight weight = QFont::Normal);

} // namespace Drawing

} // namespace tarnwick
