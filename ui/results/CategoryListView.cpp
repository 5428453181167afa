/*
 * Draws the category list as a frameless single-selection list whose viewport lets the parent's
 * background show through, and paints a picture with "No Items" in place of the rows while there
 * is no model or it has no rows.
 */
#include "results/CategoryListView.h"

#include "controls/RowListAccessible.h"
#include "controls/SteadyScrollBar.h"
#include "support/Translations.h"
#include "theme/Icons.h"

#include <QPainter>

namespace tarnwick {

CategoryListView::CategoryListView(QWidget *parent)
    : QListView(parent)
{
    RowListAccessible::install(staticMetaObject.className());
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view take one row's size hint for every row.
    setUniformItemSizes(true);
    // The list lies on the side panel's tint.
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void CategoryListView::paintEvent(QPaintEvent *event)
{
    if (model() && model()->rowCount(rootIndex()) > 0) {
        QListView::paintEvent(event);
        return;
    }
    // No model or no rows: the 128-pixel picture ends 34 pixels above the viewport's middle, and
    // the text starts 40 below it in a 200-wide box centred on the middle.
    QPainter painter(viewport());
    const QPointF c = QRectF(viewport()->rect()).center();
    const QRectF picture(c.x() - 64, c.y() - 94, 128, 128);
    const qreal scale = devicePixelRatioF();
    QImage image = Icons::image(QStringLiteral("additional_tools"), qRound(128 * scale));
    image.setDevicePixelRatio(scale);
    painter.drawImage(picture, image);
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 1.1);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRectF(c.x() - 100, c.y() + 40, 200, 40), Qt::AlignHCenter | Qt::AlignTop,
                     Translations::localized("No Items"));
}

} // namespace tarnwick
