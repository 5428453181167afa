/*
 * Shows the saved-bytes ring and a popup naming one slot, driven by mouse and keyboard. Every
 * paint, click and step reads the counters afresh from the settings store, so only the last slot
 * shown is kept here. Clicks and arrow steps open the popup through showSlot, which fills, places
 * and shows it and then calls describe to refresh what assistive tools read. Key presses on the
 * open popup are filtered back here so the arrows keep walking the ring, and hiding it refreshes
 * the description.
 */
#include "charts/RingChart.h"

#include "charts/RingChartGeometry.h"
#include "charts/RingPopoverContent.h"
#include "controls/AccessibleClasses.h"
#include "controls/SurfacePainting.h"
#include "settings/SettingsRecord.h"
#include "support/TextFormat.h"
#include "support/Translations.h"
#include "theme/Appearance.h"
#include "theme/Palette.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QtMath>

#include <cmath>

namespace tarnwick {

RingChart::RingChart(QWidget *parent)
    : QWidget(parent)
{
    // Registers this class to be read as a chart; the strong focus policy below lets Tab and
    // clicks give it the keyboard.
    AccessibleClasses::readAs(staticMetaObject.className(), QAccessible::Chart);
    setObjectName(QStringLiteral("storeView"));
    setFocusPolicy(Qt::StrongFocus);
    m_popOver = new QFrame(this, Qt::Popup);
    m_popOver->setObjectName(QStringLiteral("storePopOver"));
    m_popOver->setFrameShape(QFrame::StyledPanel);
    m_popOverView = new RingPopoverContent(m_popOver);
    auto *layout = new QVBoxLayout(m_popOver);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_popOverView);
    // The open popover holds the keyboard: the arrows still walk the ring.
    m_popOver->installEventFilter(this);
    describe();
}

void RingChart::describe()
{
    const QList<qint64> counters = values();
    QStringList lines;
    for (int i = 0; i < RingChartGeometry::kSlotCount; ++i)
        lines << RingChartGeometry::spokenLine(i, counters.value(i));
    setAccessibleDescription(lines.join(QLatin1Char('\n')));
    const int slot = shownSlot();
    // The name gains the shown slot's line, e.g. "Saved Space: Pictures, 1.2 GB", only while the
    // popup is open; the popup gets the same line, which is empty while it is closed.
    const QString shown = slot < 0 ? QString() : RingChartGeometry::spokenLine(slot, counters.value(slot));
    const QString name = Translations::localized("Saved Space");
    setAccessibleName(shown.isEmpty() ? name : name + QStringLiteral(": ") + shown);
    m_popOver->setAccessibleName(shown);
}

int RingChart::shownSlot() const
{
    // m_slot keeps the last slot shown after the popup closes, so the popup's visibility decides.
    return m_popOver->isVisible() ? m_slot : -1;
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
    // From here on, drawing is in chart coordinates, matching the sizes the geometry functions
    // take.
    painter.translate(bounds.topLeft());

    const QPointF c = RingChartGeometry::centre(size);
    const qreal r = RingChartGeometry::ringRadius(size);
    const QRectF circle(c.x() - r, c.y() - r, 2 * r, 2 * r);
    QPen pen;
    pen.setWidthF(RingChartGeometry::kRingWidth);
    // Flat caps keep each arc within its own angles instead of reaching into its neighbours'.
    pen.setCapStyle(Qt::FlatCap);
    // An empty store still shows the ring, as one grey circle.
    if (t == 0) {
        pen.setColor(RingChartGeometry::readableGrey(background));
        painter.setPen(pen);
        painter.drawEllipse(circle);
    } else {
        const QVector<RingChartGeometry::Slot> all = RingChartGeometry::slotAngles(counters);
        for (int i = 0; i < all.size(); ++i) {
            // Empty slots draw nothing. Qt takes angles in sixteenths of a degree, so a slot
            // starting at 90 with a sweep of 45 becomes 1440 and 720.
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

    // The frame is drawn without antialiasing so its 1-pixel line stays sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Palette::separatorColor(palette()), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(RingChartGeometry::frameRect(size));

    // Where the keyboard is: the frame in the highlight colour, as a focused
    // field's.
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // It is rounded and one pixel outside the frame, so it surrounds the frame rather than
        // covering it.
        painter.drawRoundedRect(RingChartGeometry::frameRect(size).adjusted(-1, -1, 1, 1), 3, 3);
    }
}

void RingChart::clickAt(const QPointF &point)
{
    const QRectF bounds = chartRect();
    const QList<qint64> counters = values();
    // slotAt takes chart coordinates, so the widget point is shifted by the chart's top-left.
    const int slot = RingChartGeometry::slotAt(point - bounds.topLeft(), bounds.size(), counters);
    if (slot < 0)
        return;
    showSlot(slot, point);
}

void RingChart::stepSlot(int step)
{
    const QList<qint64> counters = values();
    const int n = RingChartGeometry::kSlotCount;
    int slot = shownSlot();
    // With the popup closed, the walk starts just before the first slot or just after the last, so
    // step 1 tries slot 0 first and step -1 tries slot 6.
    if (slot < 0)
        slot = step > 0 ? n - 1 : 0;
    for (int tried = 0; tried < n; ++tried) {
        // Adding n again keeps negative steps in range: from 0, step -1 gives ((-1 % 7) + 7) % 7 =
        // 6.
        slot = ((slot + step) % n + n) % n;
        if (counters.value(slot) > 0)
            break;
    }
    // After n tries without finding bytes, slot is back where it started, still empty, and nothing
    // opens.
    if (counters.value(slot) <= 0)
        return;
    // At the middle of the slot's arc, where a click on it would be.
    const QRectF bounds = chartRect();
    const RingChartGeometry::Slot arc = RingChartGeometry::slotAngles(counters).value(slot);
    const qreal angle = qDegreesToRadians(arc.start + arc.sweep / 2);
    const QPointF c = RingChartGeometry::centre(bounds.size());
    const qreal r = RingChartGeometry::ringRadius(bounds.size());
    // y is subtracted because the angles grow upwards while widget y grows down: an arc from 0
    // sweeping 180 puts the point r straight above the centre.
    showSlot(slot, bounds.topLeft() + c + QPointF(r * std::cos(angle), -r * std::sin(angle)));
}

void RingChart::showSlot(int slot, const QPointF &point)
{
    const QList<qint64> counters = values();
    m_slot = slot;
    m_popOverView->title()->setText(RingChartGeometry::slotLabel(slot));
    m_popOverView->intro()->setText(TextFormat::chartSizeString(counters.value(slot)));
    m_popOver->adjustSize();

    // Above the click, as a popover on the top edge; below when the screen
    // has no room above.
    const QPoint at = mapToGlobal(point.toPoint());
    const QSize popSize = m_popOver->size();
    // Centred horizontally on the point, with its bottom 6 above it.
    QPoint topLeft(at.x() - popSize.width() / 2, at.y() - popSize.height() - 6);
    if (const QScreen *screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        if (topLeft.y() < avail.top())
            topLeft.setY(at.y() + 6);
        // Kept within the screen's width; the max keeps clamp's upper bound from falling below its
        // lower one when the popup is wider than the screen.
        topLeft.setX(std::clamp(topLeft.x(), avail.left(), std::max(avail.left(), avail.right() - popSize.width())));
    }
    m_popOver->move(topLeft);
    m_popOver->show();
    // This runs after show, so shownSlot returns this slot and the accessible name includes it.
    describe();
}

void RingChart::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        stepSlot(1);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        stepSlot(-1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Space or Enter with the popup closed opens it on the first slot holding bytes; with it
        // open, they go on to QWidget.
        if (shownSlot() < 0) {
            stepSlot(1);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

bool RingChart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popOver) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // The open popup takes the keyboard; only the arrows are taken back from it, and other
            // keys keep their default handling there.
            if (key == Qt::Key_Right || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Up) {
                keyPressEvent(static_cast<QKeyEvent *>(event));
                return true;
            }
        } else if (event->type() == QEvent::Hide) {
            // Once hidden, the popup is no longer visible, so the name loses the slot's line.
            describe();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RingChart::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void RingChart::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void RingChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        clickAt(event->position());
    QWidget::mousePressEvent(event);
}

void RingChart::changeEvent(QEvent *event)
{
    // Colours and translated texts are looked up at paint time, so a repaint is all these changes
    // need.
    if (SurfacePainting::isPaletteChange(event) || event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace tarnwick
