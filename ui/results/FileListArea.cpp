/*
 * Holds the file list and stands in for it while it is empty: a search that matched nothing shows
 * a message with a Clear Search button, and any other empty state paints the application's icon
 * and may show a message. setContent puts the list above the label and button, which sit between
 * two stretches so they stay centred once the list is hidden.
 */
#include "results/FileListArea.h"

#include "controls/SurfacePainting.h"
#include "support/Translations.h"
#include "theme/Appearance.h"
#include "theme/Icons.h"
#include "theme/Palette.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

FileListArea::FileListArea(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The label and button stay hidden until showEmpty asks for them.
    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    m_emptyLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->setTextFormat(Qt::PlainText);
    m_emptyLabel->hide();
    m_clearSearch = new QPushButton(Translations::localized("Clear Search"), this);
    m_clearSearch->setObjectName(QStringLiteral("clearSearchButton"));
    m_clearSearch->hide();
    connect(m_clearSearch, &QPushButton::clicked, this, &FileListArea::clearSearchRequested);
}

void FileListArea::setContent(QWidget *content)
{
    m_content = content;
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, content, 1);
    // The content takes stretch 1 while visible; once it is hidden, the two stretches centre the
    // label and the button.
    box->addStretch();
    box->addWidget(m_emptyLabel);
    box->addWidget(m_clearSearch, 0, Qt::AlignHCenter);
    box->addStretch();
}

void FileListArea::showEmpty(bool empty, const QString &search, const QString &message)
{
    m_empty = empty;
    // An empty list with a search text counts as emptied by the search; an empty list with no
    // search shows the label only when message has text.
    m_emptiedBySearch = empty && !search.isEmpty();
    if (m_content)
        m_content->setVisible(!empty);
    m_emptyLabel->setVisible(m_emptiedBySearch || (empty && !message.isEmpty()));
    m_clearSearch->setVisible(m_emptiedBySearch);
    if (m_emptiedBySearch)
        m_emptyLabel->setText(Translations::localized("No items match “%1”.").arg(search));
    else if (empty)
        m_emptyLabel->setText(message);
    update();
}

void FileListArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::colourFor(Palette::Surface::ContentArea, Appearance::isDarkUI(this), palette()));
    if (!m_empty || m_emptiedBySearch)
        return;
    // An empty category: the application's icon, a little above the middle.
    const QPointF c = QRectF(rect()).center();
    // 72 by 72 with its centre 48 pixels above the middle, so its top is 84 above it.
    const QRectF square(c.x() - 36, c.y() - 48 - 36, 72, 72);
    const qreal scale = devicePixelRatioF();
    QImage icon = Icons::image(QStringLiteral("tarnwick"), qRound(72 * scale));
    icon.setDevicePixelRatio(scale);
    painter.drawImage(square, icon);
}

void FileListArea::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The surface colour comes from the palette and the appearance, so a palette change repaints.
    if (SurfacePainting::isPaletteChange(event))
        update();
}

} // namespace tarnwick
