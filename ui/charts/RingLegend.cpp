#include "charts/RingLegend.h"

#include "charts/RingChartGeometry.h"
#include "controls/AccessibleClasses.h"
#include "controls/SurfacePainting.h"
#include "settings/SettingsRecord.h"
#include "support/TextFormat.h"
#include "theme/Appearance.h"
#include "theme/Palette.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

#include <array>

namespace tarnwick {

namespace {

QString spokenLine(int slot)
{
    return RingChartGeometry::slotLabel(slot) + QStringLiteral(", ")
        + TextFormat::chartSizeString(SettingsRecord::store()->values().value(slot));
}

// One painted row, read as the text it shows: "Pictures, 1.2 GB".
class LegendRowInterface : public QAccessibleInterface
{
public:
    LegendRowInterface(RingLegend *legend, int slot)
        : m_legend(legend)
        , m_slot(slot)
    {
    }

    bool isValid() const override { return m_legend; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_legend ? m_legend->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_legend.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && m_legend ? spokenLine(m_slot) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_legend)
            return {};
        const QRectF row = RingChartGeometry::legendSquare(m_slot, m_legend->height())
                               .united(RingChartGeometry::legendText(m_slot, m_legend->height()));
        return row.toAlignedRect().translated(m_legend->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        st.readOnly = true;
        return st;
    }

private:
    QPointer<RingLegend> m_legend;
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
        for (const QAccessible::Id id : m_rows)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return RingChartGeometry::kSlotCount; }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= RingChartGeometry::kSlotCount)
            return nullptr;
        if (!m_rows[std::size_t(index)])
            m_rows[std::size_t(index)] = QAccessible::registerAccessibleInterface(
                new LegendRowInterface(static_cast<RingLegend *>(widget()), index));
        return QAccessible::accessibleInterface(m_rows[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < RingChartGeometry::kSlotCount; ++i)
            if (m_rows[std::size_t(i)] && QAccessible::accessibleInterface(m_rows[std::size_t(i)]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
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
    AccessibleClasses::readThrough(staticMetaObject.className(), [](QObject *object) {
        return new LegendInterface(static_cast<RingLegend *>(object));
    });
    setObjectName(QStringLiteral("storeDisplayView"));
}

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
        painter.drawRect(square.adjusted(0.5, 0.5, -0.5, -0.5));
        const QRectF text = RingChartGeometry::legendText(i, height());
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
