/*
 * Builds the results view's top bar, which holds a back button and a centred header, and a
 * translucent mask widget that can cover the whole view. Clicking back only emits backRequested,
 * so whoever owns the view decides what happens next. The mask starts hidden. renderMask shows it
 * and raises it. resizeEvent keeps it sized to the widget whether it is shown or not.
 */
#include "TWContentViewController.h"

#include "TWMultilingualManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TWContentViewController::TWContentViewController(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TWContentViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(12);

    auto *bar = new QHBoxLayout;
    m_backButton = new QToolButton(this);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setText(TWMultilingualManager::LocalizedString("Back"));
    m_backButton->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
    m_backButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_backButton->setAutoRaise(true);
    connect(m_backButton, &QToolButton::clicked, this, &TWContentViewController::backRequested);

    m_header = new QLabel(TWMultilingualManager::LocalizedString("Scan Results"), this);
    QFont headerFont = m_header->font();
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.3);
    headerFont.setWeight(QFont::DemiBold);
    m_header->setFont(headerFont);

    bar->addWidget(m_backButton);
    bar->addStretch();
    bar->addWidget(m_header);
    bar->addStretch();
    // Adding spacing equal to the back button's width balances the bar. The header is then centred
    // across the whole view, not in the space to the right of the button.
    bar->addSpacing(m_backButton->sizeHint().width());
    layout->addLayout(bar);
    // This stretch pushes the bar to the top of the view.
    layout->addStretch();

    m_mask = new QWidget(this);
    m_mask->setObjectName(QStringLiteral("mask"));
    m_mask->setAutoFillBackground(true);
    QPalette maskPalette = m_mask->palette();
    // Black at alpha 60 of 255 dims what lies beneath the mask without hiding it.
    maskPalette.setColor(QPalette::Window, QColor(0, 0, 0, 60));
    m_mask->setPalette(maskPalette);
    m_mask->hide();
}

void TWContentViewController::renderMask(bool render)
{
    // The geometry is set before showing, so the mask covers the current size even if no resize
    // has happened since construction. Raising it puts it above sibling widgets that were added
    // after it.
    m_mask->setGeometry(rect());
    m_mask->setVisible(render);
    if (render)
        m_mask->raise();
}

bool TWContentViewController::isMaskShown() const
{
    // isHidden reports only the mask's own hidden flag. This therefore stays true after
    // renderMask(true) even while the view itself is hidden.
    return !m_mask->isHidden();
}

void TWContentViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the mask matching the view on every resize, so a later renderMask(true) starts from
    // the right size.
    m_mask->setGeometry(rect());
}
