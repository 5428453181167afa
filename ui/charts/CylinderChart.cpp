/*
 * Draws a running scan's file types as stacked cylinder segments over a translucent full-height
 * base. Nodes and scale are only stored here; the geometry is recomputed from them on each
 * repaint. Segments are painted in stack order, so each one covers the top face of the one
 * beneath.
 */
#include "charts/CylinderChart.h"

#include "charts/CylinderChartGeometry.h"
#include "charts/FileTypeStyle.h"
#include "controls/SurfacePainting.h"
#include "theme/Appearance.h"
#include "theme/Drawing.h"
#include "theme/Palette.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <limits>

namespace tarnwick {

CylinderChart::CylinderChart(QWidget *parent)
    : QWidget(parent)
{
    updateColours();
}

void CylinderChart::setFileNodes(const QVector<ChartNode> &nodes)
{
    m_fileNodes = nodes;
    update();
}

void CylinderChart::clearFileNodes()
{
    m_fileNodes.reset();
    update();
}

void CylinderChart::setMaxValue(quint64 value)
{
    m_maxValue.store(value, std::memory_order_relaxed);
    updateIfOnOwnThread();
}

void CylinderChart::setMaxSize(quint64 bytesFound)
{
    constexpr quint64 kLimit = std::numeric_limits<quint64>::max();
    // Doubling saturates: above half the type's maximum the scale is the maximum itself. So 3 GB
    // found gives a 6 GB scale, and a type holding all 3 GB reaches half the column.
    setMaxValue(bytesFound > kLimit / 2 ? kLimit : bytesFound * 2);
}

void CylinderChart::reset()
{
    // The node list and its types are kept, so the segment count stays the same while every
    // segment shrinks to its minimum thickness.
    m_maxValue.store(kResetMaxValue, std::memory_order_relaxed);
    if (m_fileNodes) {
        for (ChartNode &node : *m_fileNodes)
            node.size = 0;
    }
    update();
}

void CylinderChart::updateIfOnOwnThread()
{
    // update() from another thread is not allowed; the UI repaints on its
    // own schedule then.
    if (QThread::currentThread() == thread())
        update();
}

void CylinderChart::updateColours()
{
    // Only the base's top-face colour follows the appearance; other top faces keep the fixed
    // colour set at construction.
    m_topSideColor2 = Palette::colourFor(Palette::Surface::CylinderBaseTop, Appearance::isDarkUI(this), palette());
}

void CylinderChart::changeEvent(QEvent *event)
{
    if (SurfacePainting::isPaletteChange(event)) {
        updateColours();
        update();
    }
    QWidget::changeEvent(event);
}

void CylinderChart::paintEvent(QPaintEvent *)
{
    // No nodes at all means nothing is painted, not even the base.
    if (!m_fileNodes)
        return;
    const CylinderChartGeometry::Layout layout = CylinderChartGeometry::layout(size(), *m_fileNodes, maxValue());
    const bool dark = Appearance::isDarkUI(this);
    const qreal h = height();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const auto drawSegment = [&](const CylinderChartGeometry::Segment &segment) {
        // Face and side in one path, so antialiasing leaves no seam between them.
        QPainterPath body;
        // Winding fill keeps the overlap of the bottom ellipse and the side rectangle filled
        // instead of cancelling out.
        body.setFillRule(Qt::WindingFill);
        body.addEllipse(Drawing::flipped(segment.bottomFace, h));
        body.addRect(Drawing::flipped(segment.side, h));
        painter.fillPath(body, FileTypeStyle::colorForType(segment.type, dark));
        painter.setBrush(segment.base ? m_topSideColor2 : m_topSideColor1);
        painter.drawEllipse(Drawing::flipped(segment.topFace, h));
    };
    // The base is drawn first so the stacked segments paint over its lower part.
    drawSegment(layout.base);
    for (const CylinderChartGeometry::Segment &segment : layout.segments)
        drawSegment(segment);
}

} // namespace tarnwick
