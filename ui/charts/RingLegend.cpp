/*
 * Paints the legend's seven rows, each a coloured square and its label with the size, straight
 * from the settings store, and gives the widget its own accessibility tree. LegendInterface,
 * handed to AccessibleClasses::readThrough by the constructor, reports one StaticText child per
 * slot. It creates each LegendRowInterface only when first asked for and keeps its registered id.
 * The rows compute their text and screen rectangle from the same geometry and counters the
 * painting uses, so what is read matches what is drawn.
 */
#include "charts/RingLegend.h"

#include "charts/RingChartGeometry.h"
#include "controls/AccessibleClasses.h"
#include "controls/AccessiblePart.h"
#include "controls/SurfacePainting.h"
#include "settings/SettingsRecord.h"
#include "theme/Appearance.h"
#include "theme/Palette.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <array>

namespace tarnwick {

namespace {

// One painted row, read as the text it shows: "Pictures, 1.2 GB".
class LegendRowInterface : public AccessiblePart
{
public:
    LegendRowInterface(RingLegend *legend, int slot)
        : AccessiblePart(legend)
        , m_slot(slot)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // Only the name has text, and only while the legend widget still exists; the counters are
        // read anew on each call.
        return t == QAccessible::Name && owner()
            ? RingChartGeometry::spokenLine(m_slot, SettingsRecord::store()->values().value(m_slot))
            : QString();
    }
    QRect rect() const override
    {
        const QWidget *legend = owner();
        if (!legend)
            return {};
        const QRectF row = RingChartGeometry::legendSquare(m_slot, legend->height())
                               .united(RingChartGeometry::legendText(m_slot, legend->height()));
        // The row's square and text together, moved into screen coordinates, which accessibility
        // rectangles are given in.
        return row.toAlignedRect().translated(legend->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        st.readOnly = true;
        return st;
    }

private:
    int m_slot;
};

// The legend's rows are painted; without these a screen reader meets one
// nameless filler where the sizes are.
class LegendInterface : public QAccessibleWidget
{
public:
    explicit LegendInterface(RingLegend *legend)
        : QAccessibleWidget(legend, QAccessible::Grouping)
    {
    }

    ~LegendInterface() override
    {
        // Ids left at zero were never registered; the created rows are deleted along with the
        // legend's interface.
        for (const QAccessible::Id id : m_rows)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return RingChartGeometry::kSlotCount; }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= RingChartGeometry::kSlotCount)
            return nullptr;
        // Rows are made on first request and kept by id; m_rows is mutable because child is const.
        if (!m_rows[std::size_t(index)])
            m_rows[std::size_t(index)] = QAccessible::registerAccessibleInterface(
                new LegendRowInterface(static_cast<RingLegend *>(widget()), index));
        return QAccessible::accessibleInterface(m_rows[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Rows never created are not found here, and the result is -1.
        for (int i = 0; i < RingChartGeometry::kSlotCount; ++i)
            if (m_rows[std::size_t(i)] && QAccessible::accessibleInterface(m_rows[std::size_t(i)]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // x and y are screen coordinates, like the row rectangles; asking for each child creates
        // any row not yet made.
        for (int i = 0; i < RingChartGeometry::kSlotCount; ++i)
            if (QAccessibleInterface *row = child(i); row && row->rect().contains(x, y))
                return row;
        return nullptr;
    }

private:
    mutable std::array<QAccessible::Id, RingChartGeometry::kSlotCount> m_rows{};
};

} // namespace

RingLegend::RingLegend(QWidget *parent)
    : QWidget(parent)
{
    // Gives assistive tools a LegendInterface for each legend of this class.
    AccessibleClasses::readThrough(staticMetaObject.className(), [](QObject *object) {
        return new LegendInterface(static_cast<RingLegend *>(object));
    });
    setObjectName(QStringLiteral("storeDisplayView"));
}

// That is 186 wide and 190 tall: the text column plus 4 spare, and the block plus 4.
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
        // Inset by half a pixel so the 1-pixel outline falls on whole pixels inside the filled
        // square.
        painter.drawRect(square.adjusted(0.5, 0.5, -0.5, -0.5));
        const QRectF text = RingChartGeometry::legendText(i, height());
        // Elided at the text column's width, so a long size or translation ends in an ellipsis
        // instead of running past the column.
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
