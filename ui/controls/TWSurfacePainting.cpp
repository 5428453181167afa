/*
 * Shared helpers for the TW surface views: fill the widget and draw a one-pixel separator, detect
 * palette changes, and hand a left press to the window system as a move.
 */
#include "controls/TWSurfacePainting.h"

#include "theme/Tarnwick.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace TWSurfacePainting {

void paintSurface(QWidget *widget, TWPalette::Surface fill, const QLineF &separator)
{
    QPainter painter(widget);
    // Dark mode is checked on every paint, so a theme switch shows on the next repaint.
    const bool dark = Tarnwick::isDarkUI(widget);
    painter.fillRect(widget->rect(), TWPalette::colourFor(fill, dark, widget->palette()));
    painter.setPen(QPen(TWPalette::separatorColor(widget->palette()), 1.0));
    painter.drawLine(separator);
}

bool isPaletteChange(const QEvent *event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
}

bool startWindowMove(QWidget *widget, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    QWindow *handle = widget->window()->windowHandle();
    // False with no native handle or when the platform refuses, so the caller passes the press on.
    return handle && handle->startSystemMove();
}

} // namespace TWSurfacePainting
