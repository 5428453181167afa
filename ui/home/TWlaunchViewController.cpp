#include "home/TWlaunchViewController.h"

#include "charts/PVCategoryDisplayView.h"
#include "charts/PVCy3d.h"
#include "charts/PVFileTypeStyle.h"
#include "charts/TWBarChart.h"
#include "grant/TWFolderChooser.h"
#include "results/TWScanProblems.h"
#include "scanbutton/PVSpriteDiv.h"
#include "support/TWError.h"
#include "support/TWMultilingualManager.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *caption(const char *text, QWidget *parent)
{
    auto *label = new QLabel(TWMultilingualManager::LocalizedString(text), parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

TWlaunchViewController::TWlaunchViewController(QWidget *parent)
    : QWidget(parent)
    , m_nodes(PVFileTypeStyle::homeChartNodes())
{
    setObjectName(QStringLiteral("TWlaunchViewController"));

    m_scanOpView = new PVSpriteDiv(this);
    m_scanOpView->setObjectName(QStringLiteral("scanOpView"));
    m_scanOpView->setTitle(TWMultilingualManager::LocalizedString("Scan"));
    m_scanOpView->setMinimumSize(400, 300);
    m_scanOpView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_scanOpView->setDelegete(this);

    m_displayView1 = new PVCy3d(this);
    m_displayView1->setObjectName(QStringLiteral("displayView1"));
    m_displayView1->setMinimumSize(110, 240);
    m_displayView1->setMaximumWidth(140);
    m_displayView2 = new PVCategoryDisplayView(this);
    m_displayView2->setObjectName(QStringLiteral("displayView2"));
    m_displayView2->setMinimumWidth(140);
    m_barChartView = new TWBarChart(this);
    m_barChartView->setObjectName(QStringLiteral("barChartView"));
    // Seven rows at their natural pitch; taller only adds empty space above them.
    m_barChartView->setMinimumWidth(300);
    m_barChartView->setMaximumWidth(380);
    m_barChartView->setFixedHeight(250);

    m_foundCaption = caption(QT_TRANSLATE_NOOP("Tarnwick", "Found in this scan"), this);
    m_savedCaption = caption(QT_TRANSLATE_NOOP("Tarnwick", "Space saved"), this);

    m_otherFoldersButton = new QPushButton(TWMultilingualManager::LocalizedString("Scan Other Folders..."), this);
    m_otherFoldersButton->setObjectName(QStringLiteral("otherFoldersButton"));
    connect(m_otherFoldersButton, &QPushButton::clicked, this, &TWlaunchViewController::scan_other_folder_event);

    m_preferencesButton = new QToolButton(this);
    m_preferencesButton->setObjectName(QStringLiteral("preferencesButton"));
    m_preferencesButton->setText(TWMultilingualManager::LocalizedString("Preferences"));
    m_preferencesButton->setToolTip(TWMultilingualManager::LocalizedString("Preferences"));
    m_preferencesButton->setIcon(QIcon::fromTheme(QStringLiteral("preferences-system")));
    m_preferencesButton->setToolButtonStyle(QIcon::hasThemeIcon(QStringLiteral("preferences-system"))
                                                ? Qt::ToolButtonIconOnly
                                                : Qt::ToolButtonTextOnly);
    m_preferencesButton->setAutoRaise(true);
    connect(m_preferencesButton, &QToolButton::clicked, this, &TWlaunchViewController::openPrefrencePanel);

    // Found charts on the left, the button in the middle, the saved space on the right.
    auto *found = new QVBoxLayout;
    found->addWidget(m_foundCaption);
    auto *foundCharts = new QHBoxLayout;
    foundCharts->addWidget(m_displayView1, 0, Qt::AlignVCenter);
    foundCharts->addWidget(m_displayView2, 0, Qt::AlignVCenter);
    found->addLayout(foundCharts);

    auto *saved = new QVBoxLayout;
    saved->addStretch();
    saved->addWidget(m_savedCaption);
    saved->addWidget(m_barChartView, 0, Qt::AlignHCenter);
    saved->addStretch();

    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addLayout(found);
    centre->addStretch(1);
    centre->addSpacing(12);
    centre->addWidget(m_scanOpView, 0, Qt::AlignVCenter);
    centre->addSpacing(12);
    centre->addStretch(1);
    centre->addLayout(saved);
    centre->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(m_preferencesButton);

    m_scanProblems = new QLabel(this);
    m_scanProblems->setObjectName(QStringLiteral("scanProblems"));
    m_scanProblems->setWordWrap(true);
    m_scanProblems->setAlignment(Qt::AlignHCenter);
    m_scanProblems->setTextFormat(Qt::PlainText);
    m_scanProblems->hide();

    m_lastResultsButton = new QPushButton(TWMultilingualManager::LocalizedString("Show Last Results"), this);
    m_lastResultsButton->setObjectName(QStringLiteral("lastResultsButton"));
    m_lastResultsButton->hide();
    connect(m_lastResultsButton, &QPushButton::clicked, this, &TWlaunchViewController::showLastResultsRequested);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_lastResultsButton);
    bottom->addWidget(m_otherFoldersButton);
    bottom->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 20);
    layout->addLayout(top);
    layout->addStretch(1);
    layout->addLayout(centre);
    layout->addStretch(1);
    layout->addWidget(m_scanProblems);
    layout->addLayout(bottom);

    m_displayView1->setMaxValue(PVCy3d::kDefaultMaxValue);
    m_displayView1->setFileNodes(m_nodes);
    m_displayView2->setFileNodes(m_nodes);
    reloadSavedSpaceChart({});
}

TWlaunchViewController::~TWlaunchViewController()
{
    m_scanOpView->setDelegete(nullptr);
}

void TWlaunchViewController::clickWithCallBack(TitleCallback callBack)
{
    emit scanClicked(std::move(callBack));
}

PVFileInfo *TWlaunchViewController::findNodeOf(qint64 cotentType, QVector<PVFileInfo> &nodes)
{
    const TWFileTypeTable::Row *row = TWFileTypeTable::rowOf(cotentType);
    if (!row || row->nodeType == PVFileType::unkwon)
        return nullptr;
    for (PVFileInfo &node : nodes)
        if (node.type == row->nodeType)
            return &node;
    return nullptr;
}

void TWlaunchViewController::setScanning(bool scanning)
{
    m_scanning = scanning;
    if (scanning)
        showScanProblems({});
}

void TWlaunchViewController::showScanProblems(const std::vector<FileOpResult> &failures)
{
    m_scanProblems->setText(TWScanProblems::text(failures));
    m_scanProblems->setVisible(!failures.empty());
}

void TWlaunchViewController::setFoundSizes(const TypeSizes &sizes)
{
    for (const TWFileTypeTable::Row &row : TWFileTypeTable::fileTypes())
        if (PVFileInfo *node = findNodeOf(row.cotentType, m_nodes))
            node->size = sizes[std::size_t(row.cotentType)];
}

void TWlaunchViewController::updateWithRate(double rate)
{
    m_displayView1->setFileNodes(m_nodes);
    m_displayView2->setFileNodes(m_nodes);
    m_p = rate;
    m_scanOpView->updateWithRate(rate, true);
}

void TWlaunchViewController::resetCharts()
{
    m_displayView1->setMaxValue(PVCy3d::kResetMaxValue);
    for (PVFileInfo &node : m_nodes)
        node.size = 0;
    m_displayView1->setFileNodes(m_nodes);
    m_displayView2->setFileNodes(m_nodes);
    m_scanOpView->updateWithRate(0.0, true);
}

void TWlaunchViewController::reloadSavedSpaceChart(const TypeSizes &savedBytes)
{
    QVector<qint64> sizes(qsizetype(savedBytes.size()), 0);
    for (const TWFileTypeTable::Row &row : TWFileTypeTable::fileTypes())
        sizes[row.chartRow] = savedBytes[std::size_t(row.cotentType)];
    m_barChartView->reloadWithSizes(sizes);
}

void TWlaunchViewController::setChartMaxSize(quint64 bytesFound)
{
    m_displayView1->setMaxSize(bytesFound);
}

void TWlaunchViewController::showBusyAlert()
{
    const TWError &error = TWError::scanningOtherFolders();
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), error.description, QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("busyAlert"));
    alert->setInformativeText(error.recoverySuggestion);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

QFileDialog *TWlaunchViewController::folderChooser() const
{
    return m_folderChooser;
}

void TWlaunchViewController::scan_other_folder_event()
{
    if (m_scanning) {
        showBusyAlert();
        return;
    }
    if (m_folderChooser) // a second press while the chooser is up does nothing
        return;

    auto *chooser = new TWFolderChooser(window());
    chooser->setWindowTitle(TWMultilingualManager::LocalizedString("Choose Folders to Scan"));
    chooser->setObjectName(QStringLiteral("otherFoldersChooser"));
    chooser->setLabelText(QFileDialog::Accept, TWMultilingualManager::LocalizedString("Choose"));
    chooser->setDirectory(QDir::home());
    chooser->setMultipleSelection(true);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::WindowModal);
    m_folderChooser = chooser;

    connect(chooser, &QFileDialog::finished, this, [this, chooser](int result) {
        m_folderChooser = nullptr;
        if (result != QDialog::Accepted || chooser->chosenPaths().empty())
            return;
        emit scanRequested(chooser->chosenPaths());
    });
    chooser->open();
}

void TWlaunchViewController::setLastResultsAvailable(bool available)
{
    m_lastResultsButton->setVisible(available);
}

void TWlaunchViewController::openPrefrencePanel()
{
    emit preferencesRequested();
}
