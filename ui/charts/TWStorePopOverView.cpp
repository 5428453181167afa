/*
 * Builds the ring popover's content: a bold title label above a plain intro label, both centred at
 * the legend's text size and stacked vertically with fixed margins. TWStoreView fills them through
 * title() and intro() after a click.
 */
#include "charts/TWStorePopOverView.h"

#include "charts/TWStoreGeometry.h"

#include <QLabel>
#include <QVBoxLayout>

TWStorePopOverView::TWStorePopOverView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storePopOverView"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(TWStoreGeometry::designFont(TWStoreGeometry::kLegendTextSize, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    m_intro = new QLabel(this);
    m_intro->setObjectName(QStringLiteral("intro"));
    m_intro->setFont(TWStoreGeometry::designFont(TWStoreGeometry::kLegendTextSize));
    m_intro->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_intro);
}
