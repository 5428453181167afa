#include "results/TWContentViewController.h"

#include "results/TWScanProblems.h"
#include "support/TWMultilingualManager.h"
#include "support/TWTextFormat.h"
#include "theme/Adds.h"
#include "theme/TWIcons.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeWidget>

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
    bar->addSpacing(m_backButton->sizeHint().width());
    layout->addLayout(bar);

    m_scanProblems = new QLabel(this);
    m_scanProblems->setObjectName(QStringLiteral("scanProblems"));
    m_scanProblems->setWordWrap(true);
    m_scanProblems->setTextFormat(Qt::PlainText);
    m_scanProblems->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_scanProblems->hide();
    layout->addWidget(m_scanProblems);

    m_featureTable = new QTreeWidget(this);
    m_featureTable->setObjectName(QStringLiteral("featureTable"));
    m_featureTable->setColumnCount(3);
    m_featureTable->setHeaderLabels({TWMultilingualManager::LocalizedString("Category"),
                                     TWMultilingualManager::LocalizedString("Items"),
                                     TWMultilingualManager::LocalizedString("Size")});
    m_featureTable->setRootIsDecorated(false);
    m_featureTable->setUniformRowHeights(true);
    m_featureTable->setIconSize(QSize(24, 24));
    m_featureTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_featureTable->header()->setStretchLastSection(false);
    m_featureTable->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_featureTable->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_featureTable->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    layout->addWidget(m_featureTable, 1);

    m_mask = new QWidget(this);
    m_mask->setObjectName(QStringLiteral("mask"));
    m_mask->setAutoFillBackground(true);
    QPalette maskPalette = m_mask->palette();
    maskPalette.setColor(QPalette::Window, QColor(0, 0, 0, 60));
    m_mask->setPalette(maskPalette);
    m_mask->hide();
}

namespace {

// The accent-tinted icon, white-ish on a selected row so it stays visible there.
QIcon categoryIcon(const QString &name, const QWidget *widget)
{
    QIcon icon(QPixmap::fromImage(TWIcons::categoryIcon(name, 48, Adds::projectColor(widget))));
    icon.addPixmap(QPixmap::fromImage(TWIcons::categoryIcon(name, 48, widget->palette().color(QPalette::HighlightedText))),
                   QIcon::Selected);
    return icon;
}

} // namespace

void TWContentViewController::setResult(const TWScanResult &result)
{
    m_result = result;
    m_scanProblems->setText(TWScanProblems::text(m_result.failures));
    m_scanProblems->setVisible(!m_result.failures.empty());
    reloadCategories();
}

void TWContentViewController::reloadCategories()
{
    m_featureTable->clear();
    if (!m_result.table)
        return;
    for (const KTCategoryObjPtr &category : m_result.table->categorys()) {
        auto *row = new QTreeWidgetItem(m_featureTable);
        row->setIcon(0, categoryIcon(category->attachImage(), this));
        row->setText(0, category->title());
        row->setText(1, TWTextFormat::itemCountString(static_cast<qint64>(category->contents().size())));
        row->setText(2, TWTextFormat::decimalSizeString(category->size()));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (m_featureTable->topLevelItemCount() > 0)
        m_featureTable->setCurrentItem(m_featureTable->topLevelItem(0));
}

void TWContentViewController::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icons carry the accent colour, which follows the palette.
    if (event->type() == QEvent::PaletteChange) {
        if (!m_result.table)
            return;
        const auto &categories = m_result.table->categorys();
        for (int i = 0; i < m_featureTable->topLevelItemCount() && i < int(categories.size()); ++i)
            m_featureTable->topLevelItem(i)->setIcon(0, categoryIcon(categories[std::size_t(i)]->attachImage(), this));
    }
}

void TWContentViewController::renderMask(bool render)
{
    m_mask->setGeometry(rect());
    m_mask->setVisible(render);
    if (render)
        m_mask->raise();
}

bool TWContentViewController::isMaskShown() const
{
    return !m_mask->isHidden();
}

void TWContentViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_mask->setGeometry(rect());
}
