/*
 * Paints a line-view surface with a separator along its top edge through TWSurfacePainting,
 * repaints on palette changes, and turns a left press into a window move.
 */
#include "controls/TWTopLineView.h"

#include "controls/TWSurfacePainting.h"

#include <QEvent>
#include <QMouseEvent>

TWTopLineView::TWTopLineView(QWidget *parent)
    : QWidget(parent)
{
}

QLineF TWTopLineView::separatorLine(const QSizeF &size)
{
    // At y = 0.5 a one-pixel pen fills exactly the top pixel row, whatever the height.
    return QLineF(0.0, 0.5, size.width(), 0.5);
}

void TWTopLineView::paintEvent(QPaintEvent *)
{
    TWSurfacePainting::paintSurface(this, TWPalette::Surface::LineView, separatorLine(size()));
}

void TWTopLineView::changeEvent(QEvent *event)
{
    if (TWSurfacePainting::isPaletteChange(event))
        update();
    QWidget::changeEvent(event);
}

void TWTopLineView::mousePressEvent(QMouseEvent *event)
{
    if (!TWSurfacePainting::startWindowMove(this, event))
        QWidget::mousePressEvent(event);
}
