/*
 * Paints the left area's surface with a separator along its right edge through TWSurfacePainting,
 * repaints on palette changes, and turns a left press into a window move.
 */
#include "controls/TWLeftAreaView.h"

#include "controls/TWSurfacePainting.h"

#include <QEvent>
#include <QMouseEvent>

TWLeftAreaView::TWLeftAreaView(QWidget *parent)
    : QWidget(parent)
{
}

QLineF TWLeftAreaView::separatorLine(const QSizeF &size)
{
    // Example: a 180-pixel-wide view puts the line at x = 179.5, on the last pixel column.
    const qreal x = size.width() - 0.5;
    return QLineF(x, 0.0, x, size.height());
}

void TWLeftAreaView::paintEvent(QPaintEvent *)
{
    TWSurfacePainting::paintSurface(this, TWPalette::Surface::LeftArea, separatorLine(size()));
}

void TWLeftAreaView::changeEvent(QEvent *event)
{
    if (TWSurfacePainting::isPaletteChange(event))
        update();
    QWidget::changeEvent(event);
}

void TWLeftAreaView::mousePressEvent(QMouseEvent *event)
{
    if (!TWSurfacePainting::startWindowMove(this, event))
        QWidget::mousePressEvent(event);
}
