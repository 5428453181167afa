/*
 * Draws a chart of sizes per file type, one row per type in FileTypeTable::chartOrder, and exposes
 * the same labels and values as its accessible description. reloadWithSizes trims or zero-pads the
 * sizes to the row count and rebuilds the items; rebuildItems pairs each size with its type's
 * colour and title. paintEvent asks BarChartGeometry for the row rectangles and flips them against
 * the widget height before drawing. Palette, language and font changes rebuild the items, so
 * colours and titles follow them.
 */
#include "charts/BarChart.h"

#include "charts/BarChartGeometry.h"
#include "charts/FileTypeStyle.h"
#include "controls/AccessibleClasses.h"
#include "controls/SurfacePainting.h"
#include "model/FileTypeTable.h"
#include "support/TextFormat.h"
#include "support/Translations.h"
#include "theme/Appearance.h"
#include "theme/Drawing.h"
#include "theme/Palette.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace tarnwick {

BarChart::BarChart(QWidget *parent)
    : QWidget(parent)
{
    // Read as a chart, its heading as its name and its values as its
    // description, not as a nameless filler.
    AccessibleClasses::readAs(staticMetaObject.className(), QAccessible::Chart);
}

QVector<ChartNodeKind> BarChart::rowTypes()
{
    const auto order = FileTypeTable::chartOrder();
    return QVector<ChartNodeKind>(order.begin(), order.end());
}

void BarChart::reloadWithSizes(const QVector<qint64> &sizes)
{
    // For example, with seven rows, five sizes become those five plus two zeros, and nine sizes
    // lose the last two.
    const qsizetype rows = rowTypes().size();
    m_sizes = sizes.mid(0, rows);
    m_sizes.resize(rows, 0);
    rebuildItems();
    update();
}

void BarChart::clear()
{
    m_sizes.clear();
    m_items.clear();
    update();
}

void BarChart::rebuildItems()
{
    // Colours and titles are taken afresh so they follow appearance and language.
    const QVector<ChartNodeKind> types = rowTypes();
    const bool dark = Appearance::isDarkUI(this);
    m_items.clear();
    // types.at(i) is always in range because m_sizes was fitted to the row count, or emptied by
    // clear.
    for (qsizetype i = 0; i < m_sizes.size(); ++i) {
        const ChartNodeKind type = types.at(i);
        m_items.append(BarChartItem{FileTypeStyle::colorForType(type, dark), FileTypeStyle::titleForType(type),
                                    m_sizes.at(i), type});
    }
    // The painted labels and values, for a screen reader that cannot see
    // them, top row first (the first item is drawn at the bottom).
    QStringList lines;
    // Lines run from the last item to the first, so they read top row first. Negative sizes are
    // shown as zero.
    for (auto item = m_items.crbegin(); item != m_items.crend(); ++item)
        lines << Translations::localized("%1: ").arg(item->title)
                     + TextFormat::compactSizeString(static_cast<quint64>(std::max<qint64>(item->size, 0)));
    // The description is set only when its text differs, so an unchanged description is not set
    // again on every rebuild.
    if (const QString description = lines.join(QLatin1Char('\n')); description != accessibleDescription())
        setAccessibleDescription(description);
}

void BarChart::changeEvent(QEvent *event)
{
    // These changes are handled before the base class runs, and the base class still receives
    // every event.
    if (SurfacePainting::isPaletteChange(event) || event->type() == QEvent::LanguageChange
        || event->type() == QEvent::FontChange) {
        rebuildItems();
        update();
    }
    QWidget::changeEvent(event);
}

void BarChart::paintEvent(QPaintEvent *)
{
    // After clear, or before any sizes have been given, nothing is painted.
    if (m_items.isEmpty())
        return;
    QVector<qint64> sizes;
    sizes.reserve(m_items.size());
    for (const BarChartItem &item : std::as_const(m_items))
        sizes.append(item.size);
    const QVector<BarChartGeometry::Row> rows = BarChartGeometry::layout(size(), sizes);
    const qreal h = height();
    const QFont font = Drawing::designFont(this->font(), 13);
    const QFontMetrics metrics(font);

    QPainter painter(this);
    painter.setFont(font);
    for (int i = 0; i < rows.size(); ++i) {
        const BarChartItem &item = m_items.at(i);
        const BarChartGeometry::Row &row = rows.at(i);

        // Each rect is flipped against the widget height h before it is painted.
        const QRectF label = Drawing::flipped(row.label, h);
        painter.setPen(Palette::chartTextColor(palette()));
        // Labels are right-aligned and elided on the left, so the end of the label next to the bar
        // stays visible when space is short.
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                         metrics.elidedText(Translations::localized("%1: ").arg(item.title), Qt::ElideLeft,
                                            qRound(label.width())));

        painter.fillRect(Drawing::flipped(row.bar, h), item.color);

        const QRectF value = Drawing::flipped(row.value, h);
        painter.setPen(Palette::valueTextColor(palette()));
        painter.drawText(value, Qt::AlignLeft | Qt::AlignVCenter,
                         TextFormat::compactSizeString(static_cast<quint64>(std::max<qint64>(item.size, 0))));
    }
}

} // namespace tarnwick
