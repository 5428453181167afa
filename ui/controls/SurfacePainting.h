#pragma once

#include "theme/Palette.h"

#include <QLineF>

class QEvent;
class QMouseEvent;
class QWidget;

namespace tarnwick {

// What the plain surface views share: fill and separator, the repaint on a
// palette change and the window drag. UI thread.
namespace SurfacePainting {

void paintSurface(QWidget *widget, Palette::Surface fill, const QLineF &separator);
// True when event changes the colours the widget paints with.
bool isPaletteChange(const QEvent *event);
// Starts moving the window as a title bar would, for a left-button press.
bool startWindowMove(QWidget *widget, QMouseEvent *event);

} // namespace SurfacePainting

} // namespace tarnwick
