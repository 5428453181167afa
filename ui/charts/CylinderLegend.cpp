/*
 * Shows the cylinder chart's legend: one row per node with a coloured dot, the type's title and
 * its byte count. The rows are painted bottom-up from the layout CylinderLegendGeometry gives for
 * the view's size and node count. The node list is kept here and read on every repaint, and
 * setFileNodes also rewrites the accessible description. The preferred height follows the row
 * count, so only a change in the number of nodes touches the geometry.
 */
#include "charts/CylinderLegend.h"

#include "charts/CylinderLegendGeometry.h"
#include "charts/FileTypeStyle.h"
#include "controls/AccessibleClasses.h"
#include "controls/SurfacePainting.h"
#include "support/TextFormat.h"
#include "support/Translations.h"
#include "theme/Appearance.h"
#include "theme/Drawing.h"
#include "theme/Palette.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

namespace tarnwick {

CylinderLegend::CylinderLegend(QWidget *parent)
    : QWidget(parent)
{
    // Read as a chart, its heading as its name and its values as its
    // description, not as a nameless filler.
    AccessibleClasses::readAs(staticMetaObject.className(), QAccessible::Chart);
}

void CylinderLegend::setFileNodes(const QVector<ChartNode> &nodes)
{
    // Only a change in the number of rows alters the size hints, so the layout is notified then
    // and not on every scan frame that only changes sizes.
    const bool rowsChanged = !m_fileNodes || m_fileNodes->size() != nodes.size();
    m_fileNodes = nodes;
    if (rowsChanged)
        updateGeometry();
    // The legend as a screen reader reads it: each type with what was found,
    // top row first (the first node is drawn at the bottom).
    QStringList lines;
    // A negative size is clamped to 0 before the unsigned cast, so it reads as zero instead of
    // wrapping to a huge count.
    for (auto node = nodes.crbegin(); node != nodes.crend(); ++node)
        lines << Translations::localized("%1: ").arg(FileTypeStyle::titleForType(node->type))
                     + TextFormat::compactSizeString(static_cast<quint64>(std::max<qint64>(node->size, 0)));
    // Set only on a change: the nodes come at every frame of a scan, and each
    // change is an event to a listening screen reader.
    if (const QString description = lines.join(QLatin1Char('\n')); description != accessibleDescription())
        setAccessibleDescription(description);
    update();
}

QSize CylinderLegend::sizeHint() const
{
    // Without nodes the hint assumes six rows. requiredHeight(6) is 6 x 48 + 5 x 10 + 4 = 342.
    const int rows = m_fileNodes ? int(m_fileNodes->size()) : 6;
    return QSize(160, qCeil(CylinderLegendGeometry::requiredHeight(rows)));
}

QSize CylinderLegend::minimumSizeHint() const
{
    const int rows = m_fileNodes ? int(m_fileNodes->size()) : 6;
    // The smallest height packs the rows at the minimum pitch of 30, plus 2 of margin on each
    // side. Six rows need 48 + 5 x 30 + 4 = 202.
    const qreal packed = CylinderLegendGeometry::kRowHeight + CylinderLegendGeometry::kMinimumPitch * (rows - 1) + 4;
    return QSize(120, qCeil(std::max<qreal>(packed, 0)));
}

void CylinderLegend::clearFileNodes()
{
    m_fileNodes.reset();
    // The hints fall back to six rows once the nodes are gone, so the layout is told even when the
    // count happens to match.
    updateGeometry();
    update();
}

void CylinderLegend::reset()
{
    // The row count is unchanged, so, unlike setFileNodes, no geometry update is needed.
    if (m_fileNodes) {
        for (ChartNode &node : *m_fileNodes)
            node.size = 0;
    }
    update();
}

void CylinderLegend::changeEvent(QEvent *event)
{
    // Titles are looked up in the current language and drawn in a font derived from the widget's.
    // Language and font changes therefore need a repaint, as palette changes do.
    if (SurfacePainting::isPaletteChange(event) || event->type() == QEvent::LanguageChange
        || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

void CylinderLegend::paintEvent(QPaintEvent *)
{
    if (!m_fileNodes)
        return;
    // Rows are laid out for exactly the node count, so index i addresses both the row and the
    // node, with node 0 on the lowest row.
    const QVector<CylinderLegendGeometry::Row> rows = CylinderLegendGeometry::layout(size(), m_fileNodes->size());
    const bool dark = Appearance::isDarkUI(this);
    const qreal h = height();
    const QFont font = Drawing::designFont(this->font(), 12);
    const QFontMetrics metrics(font);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    for (int i = 0; i < rows.size(); ++i) {
        const ChartNode &node = m_fileNodes->at(i);
        const CylinderLegendGeometry::Row &row = rows.at(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(FileTypeStyle::colorForType(node.type, dark));
        // Geometry is bottom-up; flipped turns each rectangle into widget coordinates against the
        // height.
        painter.drawEllipse(Drawing::flipped(row.dot, h));

        const QRectF title = Drawing::flipped(row.title, h);
        painter.setPen(Palette::chartTextColor(palette()));
        painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(FileTypeStyle::titleForType(node.type), Qt::ElideRight, qRound(title.width())));

        const QRectF value = Drawing::flipped(row.value, h);
        painter.setPen(Palette::valueTextColor(palette()));
        painter.drawText(value, Qt::AlignLeft | Qt::AlignTop,
                         metrics.elidedText(TextFormat::compactSizeString(static_cast<quint64>(std::max<qint64>(node.size, 0))),
                                            Qt::ElideRight, qRound(value.width())));
    }
}

} // namespace tarnwick
