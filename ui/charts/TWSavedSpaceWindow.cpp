/*
 * Builds the saved-space window: a caption, the headline total, the ring beside its legend and a
 * short hint, stacked at a fixed size. reload() puts the settings record's altogether() total into
 * the headline and asks the ring and legend to repaint. The constructor calls it once and
 * showEvent calls it on every opening, so the figures are current whenever the window appears.
 */
#include "charts/TWSavedSpaceWindow.h"

#include "charts/TWStoreDisplayView.h"
#include "charts/TWStoreGeometry.h"
#include "charts/TWStoreView.h"
#include "controls/TWLocalizedText.h"
#include "settings/TWStoreObject.h"
#include "support/TWMultilingualManager.h"
#include "support/TWTextFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

TWSavedSpaceWindow::TWSavedSpaceWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("savedSpaceWindow"));
    setWindowTitle(TWMultilingualManager::LocalizedString("Saved Space"));

    auto *caption = new TWLocalizedText(QStringLiteral("Space freed by deletions in Tarnwick"), this);
    caption->setAlignment(Qt::AlignCenter);
    m_headline = new QLabel(this);
    m_headline->setObjectName(QStringLiteral("headline"));
    m_headline->setFont(TWStoreGeometry::designFont(TWStoreGeometry::kHeadlineTextSize, QFont::Bold));
    m_headline->setAlignment(Qt::AlignCenter);
    m_storeView = new TWStoreView(this);
    // Fixed at its size hint, as the legend is below, so neither chart stretches with the layout.
    m_storeView->setFixedSize(m_storeView->sizeHint());
    m_displayView = new TWStoreDisplayView(this);
    m_displayView->setFixedSize(m_displayView->sizeHint());
    auto *hint = new TWLocalizedText(QStringLiteral("Click the ring to see the size of a file type."), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);

    auto *charts = new QHBoxLayout;
    charts->setSpacing(24);
    charts->addWidget(m_storeView);
    charts->addWidget(m_displayView, 0, Qt::AlignVCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(10);
    layout->addWidget(caption);
    layout->addWidget(m_headline);
    layout->addLayout(charts);
    layout->addWidget(hint);
    // The window takes the size its layout asks for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape closes the window. Without WA_DeleteOnClose, which is not set here, close() only
    // hides it, so the same window can be shown again.
    connect(close, &QShortcut::activated, this, &QWidget::close);
    reload();
}

void TWSavedSpaceWindow::reload()
{
    // The headline follows the counters, so it always agrees with the ring.
    m_headline->setText(TWTextFormat::decimalSizeString(TWStoreObject::store()->altogether()));
    m_storeView->update();
    m_displayView->update();
}

void TWSavedSpaceWindow::showEvent(QShowEvent *event)
{
    reload();
    QWidget::showEvent(event);
}
