#include "charts/RingLegend.h"

#include "charts/RingChartGeometry.h"
#include "controls/SurfacePainting.h"
#include "settings/SettingsRecord.h"
#include "theme/Appearance.h"
#include "theme/Palette.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace tarnwick {

RingLegend::RingLegend(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storeDisplayView"));
}

QSize RingLegend::sizeHint() const
{
    // The text column is 150 wide from x 32.
    return QSize(32 + 150 + 4, int(RingChartGeometry::kLegendBlockHeight) + 4);
}

void RingLegend::paintEvent(QPaintEvent *)
{
    const QList<qint64> counters = SettingsRecord::store()->values();
    const bool dark = Appearance::isDarkUI(this);
    const QFont font = RingChartGeometry::designFont(RingChartGeometry::kLegendTextSize);
    const QFontMetrics metrics(font);
    const QColor label = Palette::labelColor(palette());

    QPainter painter(this);
    painter.setFont(font);
    for (int i = 0; i < RingChartGeometry::kSlotCount; ++i) {
        const QRectF square = RingChartGeometry::legendSquare(i, height());
        painter.fillRect(square, RingChartGeometry::slotColor(i, dark));
        // The outline in the text colour keeps the square visible where its
        // colour is close to the background's.
        painter.setPen(QPen(label, 1));
        painter.drawRect(square.adjusted(0.5, 0.5, -0.5, -0.5));
        const QRectF text = RingChartGeometry::legendText(i, height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(RingChartGeometry::legendLine(i, counters.value(i)), Qt::ElideRight, int(text.width())));
    }
}

void RingLegend::changeEvent(QEvent *event)
{
    if (SurfacePainting::isPaletteChange(event) || event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace tarnwick
