/*
 * Paints a legend of file types: one row per node with a coloured dot, a localized title and a
 * byte count, lowest node at the bottom. The rows come from PVCategoryDisplayGeometry for the
 * view's size and node count. The nodes are held in an optional: when absent, nothing is drawn.
 * The row count drives both size hints, and setFileNodes also refreshes the accessible
 * description, listing rows top first.
 */
#include "charts/PVCategoryDisplayView.h"

#include "charts/PVCategoryDisplayGeometry.h"
#include "charts/PVFileTypeStyle.h"
#include "controls/TWSurfacePainting.h"
#include "support/TWMultilingualManager.h"
#include "support/TWTextFormat.h"
#include "theme/TWDrawing.h"
#include "theme/TWPalette.h"
#include "theme/Tarnwick.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

PVCategoryDisplayView::PVCategoryDisplayView(QWidget *parent)
    : QWidget(parent)
{
}

void PVCategoryDisplayView::setFileNodes(const QVector<PVFileInfo> &nodes)
{
    // Only a change in how many rows there are moves the size hints, so scan frames that merely
    // update sizes skip the geometry notice.
    const bool rowsChanged = !m_fileNodes || m_fileNodes->size() != nodes.size();
    m_fileNodes = nodes;
    if (rowsChanged)
        updateGeometry();
    // The legend as a screen reader reads it: each type with what was found,
    // top row first (the first node is drawn at the bottom).
    QStringList lines;
    // Each line is the title, a localized separator and the size. A negative size is clamped to 0
    // before the unsigned cast.
    for (auto node = nodes.crbegin(); node != nodes.crend(); ++node)
        lines << TWMultilingualManager::LocalizedString("%1: ").arg(PVFileTypeStyle::titleForType(node->type))
                     + TWTextFormat::compactSizeString(static_cast<quint64>(std::max<qint64>(node->size, 0)));
    // Set only on a change: the nodes come at every frame of a scan, and each
    // change is an event to a listening screen reader.
    if (const QString description = lines.join(QLatin1Char('\n')); description != accessibleDescription())
        setAccessibleDescription(description);
    update();
}

QSize PVCategoryDisplayView::sizeHint() const
{
    // Six rows are assumed while there are no nodes; requiredHeight gives the full-gap height for
    // that count.
    const int rows = m_fileNodes ? int(m_fileNodes->size()) : 6;
    return QSize(160, qCeil(PVCategoryDisplayGeometry::requiredHeight(rows)));
}

QSize PVCategoryDisplayView::minimumSizeHint() const
{
    const int rows = m_fileNodes ? int(m_fileNodes->size()) : 6;
    // The minimum is one full row height, plus the minimum pitch for each further row, plus 4 for
    // the margins.
    const qreal packed = PVCategoryDisplayGeometry::kRowHeight + PVCategoryDisplayGeometry::kMinimumPitch * (rows - 1) + 4;
    return QSize(120, qCeil(std::max<qreal>(packed, 0)));
}

void PVCategoryDisplayView::clearFileNodes()
{
    m_fileNodes.reset();
    // Dropping the nodes returns the hints to the six-row default, so the layout is always told.
    updateGeometry();
    update();
}

void PVCategoryDisplayView::reset()
{
    // Sizes go to 0 with types and row count kept, so no geometry update is needed.
    if (m_fileNodes) {
        for (PVFileInfo &node : *m_fileNodes)
            node.size = 0;
    }
    update();
}

void PVCategoryDisplayView::changeEvent(QEvent *event)
{
    // Titles depend on the language, and the drawing font on the widget's font, so either change
    // needs a repaint along with palette changes.
    if (TWSurfacePainting::isPaletteChange(event) || event->type() == QEvent::LanguageChange
        || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

void PVCategoryDisplayView::paintEvent(QPaintEvent *)
{
    if (!m_fileNodes)
        return;
    // Rows are requested for the node count and indexed alongside the nodes, with node 0 on the
    // first row.
    const QVector<PVCategoryDisplayGeometry::Row> rows = PVCategoryDisplayGeometry::layout(size(), m_fileNodes->size());
    const bool dark = Tarnwick::isDarkUI(this);
    const qreal h = height();
    const QFont font = TWDrawing::designFont(this->font(), 12);
    const QFontMetrics metrics(font);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    for (int i = 0; i < rows.size(); ++i) {
        const PVFileInfo &node = m_fileNodes->at(i);
        const PVCategoryDisplayGeometry::Row &row = rows.at(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PVFileTypeStyle::colorForType(node.type, dark));
        // Row rectangles come bottom-up; flipped maps them into widget coordinates against the
        // height.
        painter.drawEllipse(TWDrawing::flipped(row.dot, h));

        const QRectF title = TWDrawing::flipped(row.title, h);
        painter.setPen(TWPalette::chartTextColor(palette()));
        painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(PVFileTypeStyle::titleForType(node.type), Qt::ElideRight, qRound(title.width())));

        const QRectF value = TWDrawing::flipped(row.value, h);
        painter.setPen(TWPalette::valueTextColor(palette()));
        painter.drawText(value, Qt::AlignLeft | Qt::AlignTop,
                         metrics.elidedText(TWTextFormat::compactSizeString(static_cast<quint64>(std::max<qint64>(node.size, 0))),
                                            Qt::ElideRight, qRound(value.width())));
    }
}
