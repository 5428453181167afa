/*
 * A frameless, single-selection list with a custom vertical scroller and no horizontal scroll bar.
 * When there is no model, or its root has no rows, it paints a centred picture and a "No Items"
 * caption instead of the list.
 */
#include "results/KTTableView.h"

#include "controls/TWUIScroller.h"
#include "support/TWMultilingualManager.h"
#include "theme/TWIcons.h"

#include <QPainter>

KTTableView::KTTableView(QWidget *parent)
    : QListView(parent)
{
    setVerticalScrollBar(new TWUIScroller(Qt::Vertical, this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // The list lies on the side panel's tint.
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void KTTableView::paintEvent(QPaintEvent *event)
{
    // At least one row at the root hands all painting to QListView.
    if (model() && model()->rowCount(rootIndex()) > 0) {
        QListView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    const QPointF c = QRectF(viewport()->rect()).center();
    // A 128 px square whose centre is 30 px above the viewport's centre. The caption box starts 40
    // px below centre, 6 px under the picture.
    const QRectF picture(c.x() - 64, c.y() - 94, 128, 128);
    const qreal scale = devicePixelRatioF();
    // The image is rendered at 128 × ratio device pixels and tagged with the ratio, so it stays
    // sharp on dense screens.
    QImage image = TWIcons::image(QStringLiteral("additional_tools"), qRound(128 * scale));
    image.setDevicePixelRatio(scale);
    painter.drawImage(picture, image);
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 1.1);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRectF(c.x() - 100, c.y() + 40, 200, 40), Qt::AlignHCenter | Qt::AlignTop,
                     TWMultilingualManager::LocalizedString("No Items"));
}
