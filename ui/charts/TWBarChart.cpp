/*
 * Draws the saved-space bars. reloadWithSizes trims or pads the given counts to one per chart
 * type. rebuildItems turns those counts into coloured, titled items and an accessible text, and
 * paintEvent lays the items out as label, bar and value rows. Items are rebuilt when the palette,
 * language or font changes, so colours and titles follow them. clear() empties both lists and
 * leaves nothing painted.
 */
#include "charts/TWBarChart.h"

#include "charts/PVFileTypeStyle.h"
#include "charts/TWBarChartGeometry.h"
#include "controls/TWSurfacePainting.h"
#include "model/TWFileTypeTable.h"
#include "support/TWMultilingualManager.h"
#include "support/TWTextFormat.h"
#include "theme/TWDrawing.h"
#include "theme/TWPalette.h"
#include "theme/Tarnwick.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

TWBarChart::TWBarChart(QWidget *parent)
    : QWidget(parent)
{
}

QVector<PVFileType> TWBarChart::rowTypes()
{
    const auto order = TWFileTypeTable::chartOrder();
    return QVector<PVFileType>(order.begin(), order.end());
}

void TWBarChart::reloadWithSizes(const QVector<qint64> &sizes)
{
    const qsizetype rows = rowTypes().size();
    // With seven rows, for example, nine counts keep the first seven and three counts are padded
    // with four zeros, so m_sizes has one entry per row.
    m_sizes = sizes.mid(0, rows);
    m_sizes.resize(rows, 0);
    rebuildItems();
    update();
}

void TWBarChart::clear()
{
    m_sizes.clear();
    m_items.clear();
    update();
}

void TWBarChart::rebuildItems()
{
    // Colours and titles are taken afresh so they follow appearance and language.
    const QVector<PVFileType> types = rowTypes();
    const bool dark = Tarnwick::isDarkUI(this);
    m_items.clear();
    // Indexes types by i, which holds because reloadWithSizes sized m_sizes to rowTypes(). After
    // clear() m_sizes is empty and no items are made.
    for (qsizetype i = 0; i < m_sizes.size(); ++i) {
        const PVFileType type = types.at(i);
        m_items.append(TWChartItem{PVFileTypeStyle::colorForType(type, dark), PVFileTypeStyle::titleForType(type),
                                   m_sizes.at(i), type});
    }
    // The painted labels and values, for a screen reader that cannot see
    // them, top row first (the first item is drawn at the bottom).
    QStringList lines;
    // Negative counts show as 0; they are clamped before the unsigned cast so they cannot wrap to
    // a huge size.
    for (auto item = m_items.crbegin(); item != m_items.crend(); ++item)
        lines << TWMultilingualManager::LocalizedString("%1: ").arg(item->title)
                     + TWTextFormat::compactSizeString(static_cast<quint64>(std::max<qint64>(item->size, 0)));
    // Set only when the text differs, so a rebuild with unchanged values leaves the description
    // alone.
    if (const QString description = lines.join(QLatin1Char('\n')); description != accessibleDescription())
        setAccessibleDescription(description);
}

void TWBarChart::changeEvent(QEvent *event)
{
    if (TWSurfacePainting::isPaletteChange(event) || event->type() == QEvent::LanguageChange
        || event->type() == QEvent::FontChange) {
        rebuildItems();
        update();
    }
    QWidget::changeEvent(event);
}

void TWBarChart::paintEvent(QPaintEvent *)
{
    // Nothing to draw before the first reload or after clear().
    if (m_items.isEmpty())
        return;
    QVector<qint64> sizes;
    sizes.reserve(m_items.size());
    for (const TWChartItem &item : std::as_const(m_items))
        sizes.append(item.size);
    const QVector<TWBarChartGeometry::Row> rows = TWBarChartGeometry::layout(size(), sizes);
    const qreal h = height();
    const QFont font = TWDrawing::designFont(this->font(), 13);
    const QFontMetrics metrics(font);

    QPainter painter(this);
    painter.setFont(font);
    for (int i = 0; i < rows.size(); ++i) {
        const TWChartItem &item = m_items.at(i);
        const TWBarChartGeometry::Row &row = rows.at(i);

        // Each rect is flipped against the widget height, which puts the first item at the bottom.
        const QRectF label = TWDrawing::flipped(row.label, h);
        painter.setPen(TWPalette::chartTextColor(palette()));
        // Long titles lose their beginning, so the ": " end stays beside the bar.
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                         metrics.elidedText(TWMultilingualManager::LocalizedString("%1: ").arg(item.title), Qt::ElideLeft,
                                            qRound(label.width())));

        painter.fillRect(TWDrawing::flipped(row.bar, h), item.color);

        const QRectF value = TWDrawing::flipped(row.value, h);
        painter.setPen(TWPalette::valueTextColor(palette()));
        painter.drawText(value, Qt::AlignLeft | Qt::AlignVCenter,
                         TWTextFormat::compactSizeString(static_cast<quint64>(std::max<qint64>(item.size, 0))));
    }
}
