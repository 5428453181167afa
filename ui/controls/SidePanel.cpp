/*
 * Paints the side panel's tinted surface and right-edge separator through SurfacePainting,
 * repaints on palette changes, and turns a left-button press into a system window move.
 */
#include "controls/SidePanel.h"

#include "controls/SurfacePainting.h"

#include <QEvent>
#include <QMouseEvent>

namespace tarnwick {

SidePanel::SidePanel(QWidget *parent)
    : QWidget(parent)
{
}

QLineF SidePanel::separatorLine(const QSizeF &size)
{
    // Example: a 200-pixel-wide panel puts the line at x = 199.5, centred on the last pixel
    // column.
    const qreal x = size.width() - 0.5;
    return QLineF(x, 0.0, x, size.height());
}

void SidePanel::paintEvent(QPaintEvent *)
{
    SurfacePainting::paintSurface(this, Palette::Surface::LeftArea, separatorLine(size()));
}

void SidePanel::changeEvent(QEvent *event)
{
    if (SurfacePainting::isPaletteChange(event))
        update();
    QWidget::changeEvent(event);
}

void SidePanel::mousePressEvent(QMouseEvent *event)
{
    // The press reaches QWidget only when no move started.
    if (!SurfacePainting::startWindowMove(this, event))
        QWidget::mousePressEvent(event);
}

} // namespace tarnwick
