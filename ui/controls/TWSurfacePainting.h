#pragma once

#include "theme/TWPalette.h"

#include <QLineF>

class QEvent;
class QMouseEvent;
class QWidget;

// What the plain surface views share: fill and separator, the repaint on a
// palette change and the window drag. UI thread.
namespace TWSurfacePainting {

void paintSurface(QWidget *widget, TWPalette::Surface fill, const QLineF &separator);
// True when event changes the colours the widget paints with.
bool isPaletteChange(const QEvent *event);
// Starts moving the window as a title bar would, for a left-button press.
bool startWindowMove(QWidget *widget, QMouseEvent *event);

} // namespace TWSurfacePainting
