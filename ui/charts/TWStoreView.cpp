/*
 * Draws the saved-space ring from the shared counters and answers clicks on it. paintEvent works
 * inside chartRect(), drawing one arc per slot that has a share, or a grey ring when the total is
 * 0, then the total in the centre and a frame. A left click maps the point to a slot with the same
 * geometry and counters, fills the popover and shows it near the point.
 */
#include "charts/TWStoreView.h"

#include "charts/TWStoreGeometry.h"
#include "charts/TWStorePopOverView.h"
#include "controls/TWSurfacePainting.h"
#include "settings/TWStoreObject.h"
#include "support/TWTextFormat.h"
#include "theme/TWPalette.h"
#include "theme/Tarnwick.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

TWStoreView::TWStoreView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storeView"));
    // Qt::Popup makes the frame its own window, which closes when the user clicks outside it. As a
    // child of this view it lives as long as the view.
    m_popOver = new QFrame(this, Qt::Popup);
    m_popOver->setObjectName(QStringLiteral("storePopOver"));
    m_popOver->setFrameShape(QFrame::StyledPanel);
    m_popOverView = new TWStorePopOverView(m_popOver);
    auto *layout = new QVBoxLayout(m_popOver);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_popOverView);
}

QRectF TWStoreView::chartRect() const
{
    return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QList<qint64> TWStoreView::values() const
{
    return TWStoreObject::store()->values();
}

void TWStoreView::paintEvent(QPaintEvent *)
{
    const QRectF bounds = chartRect();
    const QSizeF size = bounds.size();
    const QList<qint64> counters = values();
    const qint64 t = TWStoreGeometry::total(counters);
    const bool dark = Tarnwick::isDarkUI(this);
    const QColor background = palette().color(QPalette::Window);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(bounds.topLeft());

    const QPointF c = TWStoreGeometry::centre(size);
    const qreal r = TWStoreGeometry::ringRadius(size);
    const QRectF circle(c.x() - r, c.y() - r, 2 * r, 2 * r);
    QPen pen;
    pen.setWidthF(TWStoreGeometry::kRingWidth);
    // Flat caps end each arc exactly at its angle, so neighbouring slots meet without overlapping.
    pen.setCapStyle(Qt::FlatCap);
    if (t == 0) {
        pen.setColor(TWStoreGeometry::readableGrey(background));
        painter.setPen(pen);
        painter.drawEllipse(circle);
    } else {
        const QVector<TWStoreGeometry::Slot> all = TWStoreGeometry::slotAngles(counters);
        // Slot i keeps colour i even when other slots are empty. Angles are in degrees and reach
        // drawArc in sixteenths; a start of 90 and a sweep of 45, for example, become 1440 and
        // 720.
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].sweep <= 0)
                continue;
            pen.setColor(TWStoreGeometry::slotColor(i, dark));
            painter.setPen(pen);
            // Qt's arcs already run counterclockwise from three o'clock.
            painter.drawArc(circle, qRound(all[i].start * 16), qRound(all[i].sweep * 16));
        }
    }

    painter.setFont(TWStoreGeometry::designFont(TWStoreGeometry::kCentreTextSize));
    painter.setPen(TWStoreGeometry::readableGrey(background));
    painter.drawText(TWStoreGeometry::centreTextRect(size), Qt::AlignCenter, TWTextFormat::chartSizeString(t));

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(TWPalette::separatorColor(palette()), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(TWStoreGeometry::frameRect(size));
}

void TWStoreView::clickAt(const QPointF &point)
{
    const QRectF bounds = chartRect();
    const QList<qint64> counters = values();
    // The click is moved into chart coordinates, because the ring was painted after translating to
    // the chart's top-left.
    const int slot = TWStoreGeometry::slotAt(point - bounds.topLeft(), bounds.size(), counters);
    // A negative slot means no slot was hit, so nothing is shown.
    if (slot < 0)
        return;
    m_popOverView->title()->setText(TWStoreGeometry::slotLabel(slot));
    m_popOverView->intro()->setText(TWTextFormat::chartSizeString(counters.value(slot)));
    m_popOver->adjustSize();

    // Above the click, as a popover on the top edge; below when the screen
    // has no room above.
    const QPoint at = mapToGlobal(point.toPoint());
    const QSize popSize = m_popOver->size();
    // A click at global (500, 300) with a 120 by 50 popover, for example, gives (440, 244):
    // centred on x and 6 pixels above. If the screen's usable top is 260, y becomes 306, below the
    // click.
    QPoint topLeft(at.x() - popSize.width() / 2, at.y() - popSize.height() - 6);
    if (const QScreen *screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        if (topLeft.y() < avail.top())
            topLeft.setY(at.y() + 6);
        // Keeps x within the usable width. The max stops the upper bound from falling below the
        // left edge when the popover is wider than the screen, which std::clamp requires.
        topLeft.setX(std::clamp(topLeft.x(), avail.left(), std::max(avail.left(), avail.right() - popSize.width())));
    }
    m_popOver->move(topLeft);
    m_popOver->show();
}

void TWStoreView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        clickAt(event->position());
    QWidget::mousePressEvent(event);
}

void TWStoreView::changeEvent(QEvent *event)
{
    if (TWSurfacePainting::isPaletteChange(event) || event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}
