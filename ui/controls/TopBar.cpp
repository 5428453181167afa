/*
 * Paints a line-view surface with a separator along its top edge through SurfacePainting, repaints
 * on palette changes, and turns a left press into a window move.
 */
#include "controls/TopBar.h"

#include "controls/SurfacePainting.h"

#include <QEvent>
#include <QMouseEvent>

namespace tarnwick {

TopBar::TopBar(QWidget *parent)
    : QWidget(parent)
{
}

QLineF TopBar::separatorLine(const QSizeF &size)
{
    // At y = 0.5 a one-pixel pen fills exactly the top pixel row, whatever the height.
    return QLineF(0.0, 0.5, size.width(), 0.5);
}

void TopBar::paintEvent(QPaintEvent *)
{
    SurfacePainting::paintSurface(this, Palette::Surface::LineView, separatorLine(size()));
}

void TopBar::changeEvent(QEvent *event)
{
    if (SurfacePainting::isPaletteChange(event))
        update();
    QWidget::changeEvent(event);
}

void TopBar::mousePressEvent(QMouseEvent *event)
{
    if (!SurfacePainting::startWindowMove(this, event))
        QWidget::mousePressEvent(event);
}

} // namespace tarnwick
