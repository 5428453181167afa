/*
 * Builds the popover's content: two centred labels in a vertical layout, a bold title above a
 * plain intro line, both at the legend's text size from RingChartGeometry. The labels start empty,
 * and whoever owns the popover sets their text through title() and intro() before showing it.
 */
#include "charts/RingPopoverContent.h"

#include "charts/RingChartGeometry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarnwick {

RingPopoverContent::RingPopoverContent(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storePopOverView"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(RingChartGeometry::designFont(RingChartGeometry::kLegendTextSize, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    m_intro = new QLabel(this);
    m_intro->setObjectName(QStringLiteral("intro"));
    m_intro->setFont(RingChartGeometry::designFont(RingChartGeometry::kLegendTextSize));
    m_intro->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_intro);
}

} // namespace tarnwick
