/*
 * Draws a stack of cylinder segments, one per file node, on a base disc, with the shapes computed
 * by PVCy3dGeometry from the widget's size, the nodes and a stored maximum. The node list and the
 * maximum are set from outside. The maximum is atomic, so setMaxValue can run on another thread,
 * while repaints are requested only on the widget's own thread. A palette change recomputes the
 * base's top colour before repainting.
 */
#include "charts/PVCy3d.h"

#include "charts/PVCy3dGeometry.h"
#include "charts/PVFileTypeStyle.h"
#include "controls/TWSurfacePainting.h"
#include "theme/TWDrawing.h"
#include "theme/TWPalette.h"
#include "theme/Tarnwick.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <limits>

PVCy3d::PVCy3d(QWidget *parent)
    : QWidget(parent)
{
    updateColours();
}

void PVCy3d::setFileNodes(const QVector<PVFileInfo> &nodes)
{
    m_fileNodes = nodes;
    update();
}

void PVCy3d::clearFileNodes()
{
    m_fileNodes.reset();
    update();
}

void PVCy3d::setMaxValue(quint64 value)
{
    m_maxValue.store(value, std::memory_order_relaxed);
    updateIfOnOwnThread();
}

void PVCy3d::setMaxSize(quint64 bytesFound)
{
    // Doubles the bytes found, saturating: 3 GB gives 6 GB, and anything above half the largest
    // quint64 gives the largest, so the multiplication never wraps.
    constexpr quint64 kLimit = std::numeric_limits<quint64>::max();
    setMaxValue(bytesFound > kLimit / 2 ? kLimit : bytesFound * 2);
}

void PVCy3d::reset()
{
    m_maxValue.store(kResetMaxValue, std::memory_order_relaxed);
    // Keeps the nodes and their types but zeroes each size; with no list set, only the maximum is
    // reset.
    if (m_fileNodes) {
        for (PVFileInfo &node : *m_fileNodes)
            node.size = 0;
    }
    update();
}

void PVCy3d::updateIfOnOwnThread()
{
    // update() from another thread is not allowed; the UI repaints on its
    // own schedule then.
    if (QThread::currentThread() == thread())
        update();
}

void PVCy3d::updateColours()
{
    m_topSideColor2 = TWPalette::colourFor(TWPalette::Surface::CylinderBaseTop, Tarnwick::isDarkUI(this), palette());
}

void PVCy3d::changeEvent(QEvent *event)
{
    if (TWSurfacePainting::isPaletteChange(event)) {
        updateColours();
        update();
    }
    QWidget::changeEvent(event);
}

void PVCy3d::paintEvent(QPaintEvent *)
{
    // With no node list set, nothing is painted, not even the base.
    if (!m_fileNodes)
        return;
    const PVCy3dGeometry::Layout layout = PVCy3dGeometry::layout(size(), *m_fileNodes, maxValue());
    const bool dark = Tarnwick::isDarkUI(this);
    const qreal h = height();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const auto drawSegment = [&](const PVCy3dGeometry::Segment &segment) {
        // Face and side in one path, so antialiasing leaves no seam between them.
        QPainterPath body;
        // Winding fill keeps the area where the ellipse and the rectangle overlap filled; odd-even
        // filling would cut it out as a hole.
        body.setFillRule(Qt::WindingFill);
        body.addEllipse(TWDrawing::flipped(segment.bottomFace, h));
        body.addRect(TWDrawing::flipped(segment.side, h));
        painter.fillPath(body, PVFileTypeStyle::colorForType(segment.type, dark));
        // The top face is drawn over the body, in the palette-derived colour for the base and in
        // m_topSideColor1 for every other segment.
        painter.setBrush(segment.base ? m_topSideColor2 : m_topSideColor1);
        painter.drawEllipse(TWDrawing::flipped(segment.topFace, h));
    };
    // The base goes first, then the segments in layout order, so each later shape paints over the
    // earlier ones.
    drawSegment(layout.base);
    for (const PVCy3dGeometry::Segment &segment : layout.segments)
        drawSegment(segment);
}
