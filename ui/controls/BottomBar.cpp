/*
 * Paints the bar's fill and bottom separator through SurfacePainting, repaints on palette changes
 * and starts a window move on a press.
 */
#include "controls/BottomBar.h"

#include "controls/SurfacePainting.h"

#include <QEvent>
#include <QMouseEvent>

namespace tarnwick {

BottomBar::BottomBar(QWidget *parent, Palette::Surface fill)
    : QWidget(parent)
    , m_fill(fill)
{
}

QLineF BottomBar::separatorLine(const QSizeF &size)
{
    // Example: a bar 30 high puts the line at y = 29.5, the centre of its last row of pixels.
    const qreal y = size.height() - 0.5;
    return QLineF(0.0, y, size.width(), y);
}

void BottomBar::paintEvent(QPaintEvent *)
{
    SurfacePainting::paintSurface(this, m_fill, separatorLine(size()));
}

void BottomBar::changeEvent(QEvent *event)
{
    if (SurfacePainting::isPaletteChange(event))
        update();
    QWidget::changeEvent(event);
}

void BottomBar::mousePressEvent(QMouseEvent *event)
{
    // When startWindowMove does not take the press, QWidget handles it as usual.
    if (!SurfacePainting::startWindowMove(this, event))
        QWidget::mousePressEvent(event);
}

} // namespace tarnwick
