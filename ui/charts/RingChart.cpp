#include "charts/RingChart.h"

#include "charts/RingChartGeometry.h"
#include "charts/RingPopoverContent.h"
#include "controls/SurfacePainting.h"
#include "settings/SettingsRecord.h"
#include "support/TextFormat.h"
#include "theme/Appearance.h"
#include "theme/Palette.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace tarnwick {

RingChart::RingChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storeView"));
    m_popOver = new QFrame(this, Qt::Popup);
    m_popOver->setObjectName(QStringLiteral("storePopOver"));
    m_popOver->setFrameShape(QFrame::StyledPanel);
    m_popOverView = new RingPopoverContent(m_popOver);
    auto *layout = new QVBoxLayout(m_popOver);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_popOverView);
}

QRectF RingChart::chartRect() const
{
    return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QList<qint64> RingChart::values() const
{
    return SettingsRecord::store()->values();
}

void RingChart::paintEvent(QPaintEvent *)
{
    const QRectF bounds = chartRect();
    const QSizeF size = bounds.size();
    const QList<qint64> counters = values();
    const qint64 t = RingChartGeometry::total(counters);
    const bool dark = Appearance::isDarkUI(this);
    const QColor background = palette().color(QPalette::Window);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(bounds.topLeft());

    const QPointF c = RingChartGeometry::centre(size);
    const qreal r = RingChartGeometry::ringRadius(size);
    const QRectF circle(c.x() - r, c.y() - r, 2 * r, 2 * r);
    QPen pen;
    pen.setWidthF(RingChartGeometry::kRingWidth);
    pen.setCapStyle(Qt::FlatCap);
    if (t == 0) {
        pen.setColor(RingChartGeometry::readableGrey(background));
        painter.setPen(pen);
        painter.drawEllipse(circle);
    } else {
        const QVector<RingChartGeometry::Slot> all = RingChartGeometry::slotAngles(counters);
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].sweep <= 0)
                continue;
            pen.setColor(RingChartGeometry::slotColor(i, dark));
            painter.setPen(pen);
            // Qt's arcs already run counterclockwise from three o'clock.
            painter.drawArc(circle, qRound(all[i].start * 16), qRound(all[i].sweep * 16));
        }
    }

    painter.setFont(RingChartGeometry::designFont(RingChartGeometry::kCentreTextSize));
    painter.setPen(RingChartGeometry::readableGrey(background));
    painter.drawText(RingChartGeometry::centreTextRect(size), Qt::AlignCenter, TextFormat::chartSizeString(t));

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Palette::separatorColor(palette()), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(RingChartGeometry::frameRect(size));
}

void RingChart::clickAt(const QPointF &point)
{
    const QRectF bounds = chartRect();
    const QList<qint64> counters = values();
    const int slot = RingChartGeometry::slotAt(point - bounds.topLeft(), bounds.size(), counters);
    if (slot < 0)
        return;
    m_popOverView->title()->setText(RingChartGeometry::slotLabel(slot));
    m_popOverView->intro()->setText(TextFormat::chartSizeString(counters.value(slot)));
    m_popOver->adjustSize();

    // Above the click, as a popover on the top edge; below when the screen
    // has no room above.
    const QPoint at = mapToGlobal(point.toPoint());
    const QSize popSize = m_popOver->size();
    QPoint topLeft(at.x() - popSize.width() / 2, at.y() - popSize.height() - 6);
    if (const QScreen *screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        if (topLeft.y() < avail.top())
            topLeft.setY(at.y() + 6);
        topLeft.setX(std::clamp(topLeft.x(), avail.left(), std::max(avail.left(), avail.right() - popSize.width())));
    }
    m_popOver->move(topLeft);
    m_popOver->show();
}

void RingChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        clickAt(event->position());
    QWidget::mousePressEvent(event);
}

void RingChart::changeEvent(QEvent *event)
{
    if (SurfacePainting::isPaletteChange(event) || event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace tarnwick
