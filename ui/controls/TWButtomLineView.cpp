/*
 * Paints a line-view surface with a separator along its bottom edge through TWSurfacePainting,
 * repaints on palette changes, and turns a left press into a window move.
 */
#include "controls/TWButtomLineView.h"

#include "controls/TWSurfacePainting.h"

#include <QEvent>
#include <QMouseEvent>

TWButtomLineView::TWButtomLineView(QWidget *parent)
    : QWidget(parent)
{
}

QLineF TWButtomLineView::separatorLine(const QSizeF &size)
{
    // Example: a 30-pixel-high view puts the line at y = 29.5, covering the last pixel row.
    const qreal y = size.height() - 0.5;
    return QLineF(0.0, y, size.width(), y);
}

void TWButtomLineView::paintEvent(QPaintEvent *)
{
    TWSurfacePainting::paintSurface(this, TWPalette::Surface::LineView, separatorLine(size()));
}

void TWButtomLineView::changeEvent(QEvent *event)
{
    if (TWSurfacePainting::isPaletteChange(event))
        update();
    QWidget::changeEvent(event);
}

void TWButtomLineView::mousePressEvent(QMouseEvent *event)
{
    if (!TWSurfacePainting::startWindowMove(this, event))
        QWidget::mousePressEvent(event);
}
