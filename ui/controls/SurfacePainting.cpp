/*
 * Helpers the plain surface widgets call from their paint, change and press handlers: fill the
 * whole widget and draw a one-pixel separator, spot palette changes, and hand a left press to the
 * window system as a move.
 */
#include "controls/SurfacePainting.h"

#include "theme/Appearance.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace tarnwick {

namespace SurfacePainting {

void paintSurface(QWidget *widget, Palette::Surface fill, const QLineF &separator)
{
    QPainter painter(widget);
    const bool dark = Appearance::isDarkUI(widget);
    painter.fillRect(widget->rect(), Palette::colourFor(fill, dark, widget->palette()));
    painter.setPen(QPen(Palette::separatorColor(widget->palette()), 1.0));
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
    // False with no native window handle or when the platform refuses, so the caller passes the
    // press on.
    return handle && handle->startSystemMove();
}

} // namespace SurfacePainting

} // namespace tarnwick
