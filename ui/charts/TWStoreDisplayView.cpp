/*
 * Paints the ring chart's legend from the shared counters on each paint. For every slot it draws a
 * filled, outlined colour square and an elided line with the slot's label and size, placed by
 * TWStoreGeometry for the widget's height. It keeps no state, so repainting on a palette or
 * language change is all it needs to follow them.
 */
#include "charts/TWStoreDisplayView.h"

#include "charts/TWStoreGeometry.h"
#include "controls/TWSurfacePainting.h"
#include "settings/TWStoreObject.h"
#include "theme/TWPalette.h"
#include "theme/Tarnwick.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

TWStoreDisplayView::TWStoreDisplayView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storeDisplayView"));
}

QSize TWStoreDisplayView::sizeHint() const
{
    // The text column is 150 wide from x 32.
    return QSize(32 + 150 + 4, int(TWStoreGeometry::kLegendBlockHeight) + 4);
}

void TWStoreDisplayView::paintEvent(QPaintEvent *)
{
    const QList<qint64> counters = TWStoreObject::store()->values();
    const bool dark = Tarnwick::isDarkUI(this);
    const QFont font = TWStoreGeometry::designFont(TWStoreGeometry::kLegendTextSize);
    const QFontMetrics metrics(font);
    const QColor label = TWPalette::labelColor(palette());

    QPainter painter(this);
    painter.setFont(font);
    for (int i = 0; i < TWStoreGeometry::kSlotCount; ++i) {
        const QRectF square = TWStoreGeometry::legendSquare(i, height());
        painter.fillRect(square, TWStoreGeometry::slotColor(i, dark));
        // The outline in the text colour keeps the square visible where its
        // colour is close to the background's.
        painter.setPen(QPen(label, 1));
        // Inset by half the pen width so the outline stays within the filled square.
        painter.drawRect(square.adjusted(0.5, 0.5, -0.5, -0.5));
        const QRectF text = TWStoreGeometry::legendText(i, height());
        // value() gives 0 for a slot the record has no counter for, and the line is cut at its end
        // to fit the text rect.
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(TWStoreGeometry::legendLine(i, counters.value(i)), Qt::ElideRight, int(text.width())));
    }
}

void TWStoreDisplayView::changeEvent(QEvent *event)
{
    if (TWSurfacePainting::isPaletteChange(event) || event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}
