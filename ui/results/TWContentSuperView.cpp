/*
 * Hosts the file list and stands in for it when it has no rows. An empty category paints the
 * application icon on the content-area colour; a list emptied by a search shows a no-match line
 * and a Clear Search button instead. setContent places the list above that label and button once,
 * after construction; showEmpty then switches between showing rows, the icon, and the search
 * message.
 */
#include "results/TWContentSuperView.h"

#include "controls/TWSurfacePainting.h"
#include "support/TWMultilingualManager.h"
#include "theme/TWIcons.h"
#include "theme/TWPalette.h"
#include "theme/Tarnwick.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

TWContentSuperView::TWContentSuperView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    m_emptyLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->setTextFormat(Qt::PlainText);
    m_emptyLabel->hide();
    m_clearSearch = new QPushButton(TWMultilingualManager::LocalizedString("Clear Search"), this);
    m_clearSearch->setObjectName(QStringLiteral("clearSearchButton"));
    m_clearSearch->hide();
    connect(m_clearSearch, &QPushButton::clicked, this, &TWContentSuperView::clearSearchRequested);
}

void TWContentSuperView::setContent(QWidget *content)
{
    m_content = content;
    auto *box = static_cast<QVBoxLayout *>(layout());
    // The list takes index 0 with stretch 1; the two stretches around the label and button centre
    // them vertically in the space left when the list is hidden.
    box->insertWidget(0, content, 1);
    box->addStretch();
    box->addWidget(m_emptyLabel);
    box->addWidget(m_clearSearch, 0, Qt::AlignHCenter);
    box->addStretch();
}

void TWContentSuperView::showEmpty(bool empty, const QString &search)
{
    m_empty = empty;
    // Only a search that matched nothing gets the message and button; an empty category without a
    // search gets the painted icon instead.
    m_emptiedBySearch = empty && !search.isEmpty();
    if (m_content)
        m_content->setVisible(!empty);
    m_emptyLabel->setVisible(m_emptiedBySearch);
    m_clearSearch->setVisible(m_emptiedBySearch);
    if (m_emptiedBySearch)
        m_emptyLabel->setText(TWMultilingualManager::LocalizedString("No items match “%1”.").arg(search));
    update();
}

void TWContentSuperView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), TWPalette::colourFor(TWPalette::Surface::ContentArea, Tarnwick::isDarkUI(this), palette()));
    // Nothing more to paint while rows show, or when the label and button already carry the empty
    // state.
    if (!m_empty || m_emptiedBySearch)
        return;
    // An empty category: the application's icon, a little above the middle.
    const QPointF c = QRectF(rect()).center();
    // In a 400 by 300 widget the centre is (200, 150), giving a 72 px square from (164, 66) to
    // (236, 138): centred across, with its middle 48 px above the widget's.
    const QRectF square(c.x() - 36, c.y() - 48 - 36, 72, 72);
    const qreal scale = devicePixelRatioF();
    // Rendered in device pixels and tagged with the ratio so it stays sharp: at ratio 2 a 144 px
    // image fills the 72 px square.
    QImage icon = TWIcons::image(QStringLiteral("tarnwick"), qRound(72 * scale));
    icon.setDevicePixelRatio(scale);
    painter.drawImage(square, icon);
}

void TWContentSuperView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Repaints on a palette change because the fill colour depends on whether the UI is dark.
    if (TWSurfacePainting::isPaletteChange(event))
        update();
}
