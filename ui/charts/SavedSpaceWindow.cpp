/*
 * Builds the saved-space window and keeps it in step with the shared counters. The constructor
 * stacks a caption, the headline total, the ring beside its legend and a hint, then calls reload()
 * once. reload() sets the headline from the settings record's altogether() total and asks the ring
 * and legend to repaint. showEvent runs reload() each time the window opens, so a window kept
 * hidden between deletions is current when it appears.
 */
#include "charts/SavedSpaceWindow.h"

#include "charts/OutlinedLabel.h"
#include "charts/RingChart.h"
#include "charts/RingChartGeometry.h"
#include "charts/RingLegend.h"
#include "controls/AccessibleClasses.h"
#include "controls/TranslatedLabel.h"
#include "settings/SettingsRecord.h"
#include "support/TextFormat.h"
#include "support/Translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace tarnwick {

// Qt::Window makes this a top-level window even when it is given a parent.
SavedSpaceWindow::SavedSpaceWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    // A window of its own, read as one (a frame with the title as its name).
    AccessibleClasses::readAs(staticMetaObject.className(), QAccessible::Window);
    setObjectName(QStringLiteral("savedSpaceWindow"));
    setWindowTitle(Translations::localized("Saved Space"));

    auto *caption = new TranslatedLabel(QStringLiteral("Space freed by deletions in Tarnwick"), this);
    caption->setAlignment(Qt::AlignCenter);
    m_headline = new OutlinedLabel(this);
    m_headline->setObjectName(QStringLiteral("headline"));
    m_headline->setFont(RingChartGeometry::designFont(RingChartGeometry::kHeadlineTextSize, QFont::Bold));
    m_headline->setAlignment(Qt::AlignCenter);
    m_storeView = new RingChart(this);
    // Both charts are pinned to their size hints, and with SetFixedSize below the window's size
    // follows from them, so the user cannot resize it.
    m_storeView->setFixedSize(m_storeView->sizeHint());
    m_displayView = new RingLegend(this);
    m_displayView->setFixedSize(m_displayView->sizeHint());
    auto *hint = new TranslatedLabel(
        QStringLiteral("Click the ring, or use the arrow keys on it, to see the size of a file type."), this);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    // Called last, because reload() uses the headline and both charts made above.
    reload();
}

void SavedSpaceWindow::reload()
{
    // The headline follows the counters, so it always agrees with the ring.
    m_headline->setText(TextFormat::decimalSizeString(SettingsRecord::store()->altogether()));
    m_storeView->update();
    m_storeView->describe();
    m_displayView->update();
}

void SavedSpaceWindow::showEvent(QShowEvent *event)
{
    // Runs before the base handler, so the texts are current before the first paint.
    reload();
    QWidget::showEvent(event);
}

} // namespace tarnwick
