#pragma once

#include <QFont>
#include <QRectF>

// Small drawing helpers the painted views share. Pure; any thread.
namespace TWDrawing {

// The charts lay themselves out with y growing upwards from the bottom edge;
// this maps such a rect into widget coordinates of a view height high.
QRectF flipped(const QRectF &rect, qreal height);

// The interface face at a size in device-independent pixels, so text keeps
// its proportions against geometry given in the same units.
QFont helvetica(int pixelSize, QFont::Weight weight = QFont::Normal);

// A capsule's corner radius: half the height of its rect.
qreal capsuleRadius(const QRectF &rect);

} // namespace TWDrawing
