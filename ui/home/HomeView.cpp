#include "home/HomeView.h"

#include "access/PathUrl.h"
#include "charts/BarChart.h"
#include "charts/CylinderChart.h"
#include "charts/CylinderLegend.h"
#include "charts/FileTypeStyle.h"
#include "controls/ClickWatcher.h"
#include "controls/FolderChooser.h"
#include "controls/RoundButton.h"
#include "controls/ScanProblems.h"
#include "controls/SurfacePainting.h"
#include "desktop/UserFolders.h"
#include "scan/ScanResult.h"
#include "settings/SettingsRecord.h"
#include "support/Translations.h"
#include "support/UserError.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

QLabel *caption(const char *text, QWidget *parent)
{
    auto *label = new QLabel(Translations::localized(text), parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

HomeView::HomeView(QWidget *parent)
    : QWidget(parent)
    , m_nodes(FileTypeStyle::homeChartNodes())
{
    setObjectName(QStringLiteral("HomeView"));

    m_scanButton = new RoundButton(this);
    m_scanButton->setObjectName(QStringLiteral("scanOpView"));
    m_scanButton->setTitle(Translations::localized("Scan"));
    // Grows with the window, up to where a bigger button only looks empty.
    m_scanButton->setMinimumSize(kScanButtonMinimum);
    m_scanButton->setMaximumSize(kScanButtonMaximum);
    m_scanButton->setListener(this);

    m_cylinderChart = new CylinderChart(this);
    m_cylinderChart->setObjectName(QStringLiteral("displayView1"));
    m_cylinderChart->setMinimumSize(110, 240);
    m_cylinderChart->setMaximumSize(170, 420);
    m_cylinderChart->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_cylinderLegend = new CylinderLegend(this);
    m_cylinderLegend->setObjectName(QStringLiteral("displayView2"));
    m_cylinderLegend->setMinimumWidth(120);
    m_cylinderLegend->setMaximumSize(220, 420);
    m_cylinderLegend->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_barChartView = new BarChart(this);
    m_barChartView->setObjectName(QStringLiteral("barChartView"));
    m_barChartView->setMinimumSize(kSideColumnMinimumWidth, 200);
    m_barChartView->setMaximumSize(480, 340);
    m_barChartView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(new ClickWatcher(m_barChartView), &ClickWatcher::clicked, this, &HomeView::savedSpaceRequested);

    m_foundCaption = caption(QT_TRANSLATE_NOOP("Tarnwick", "Found in this scan"), this);
    m_foundCaption->setObjectName(QStringLiteral("foundCaption"));
    m_savedCaption = caption(QT_TRANSLATE_NOOP("Tarnwick", "Space saved"), this);
    m_savedCaption->setObjectName(QStringLiteral("savedCaption"));
    // The charts are painted: their headings name them for assistive tools.
    m_cylinderLegend->setAccessibleName(m_foundCaption->text());
    m_barChartView->setAccessibleName(m_savedCaption->text());

    m_preferencesButton = new QToolButton(this);
    m_preferencesButton->setObjectName(QStringLiteral("preferencesButton"));
    m_preferencesButton->setText(Translations::localized("Preferences"));
    m_preferencesButton->setToolTip(Translations::localized("Preferences"));
    m_preferencesButton->setIcon(QIcon::fromTheme(QStringLiteral("preferences-system")));
    m_preferencesButton->setToolButtonStyle(QIcon::hasThemeIcon(QStringLiteral("preferences-system"))
                                                ? Qt::ToolButtonIconOnly
                                                : Qt::ToolButtonTextOnly);
    m_preferencesButton->setAutoRaise(true);
    connect(m_preferencesButton, &QToolButton::clicked, this, &HomeView::openPreferencesWindow);

    m_otherFoldersButton = new QPushButton(Translations::localized("Scan Other Folders..."), this);
    m_otherFoldersButton->setObjectName(QStringLiteral("otherFoldersButton"));
    connect(m_otherFoldersButton, &QPushButton::clicked, this, &HomeView::scanOtherFolders);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setAlignment(Qt::AlignHCenter);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->hide();

    // Found charts on the left, the button in the middle, the saved space on
    // the right. The side columns ignore what their contents would like and
    // share the width equally, so the button sits on the window's centre
    // line, under the centred buttons below; the headings share a row.
    auto *foundCharts = new QWidget(this);
    auto *foundLayout = new QHBoxLayout(foundCharts);
    foundLayout->setContentsMargins(0, 0, 0, 0);
    foundLayout->addStretch();
    foundLayout->addWidget(m_cylinderChart);
    foundLayout->addWidget(m_cylinderLegend);
    foundLayout->addStretch();
    auto *savedChart = new QWidget(this);
    auto *savedLayout = new QHBoxLayout(savedChart);
    savedLayout->setContentsMargins(0, 0, 0, 0);
    savedLayout->addWidget(m_barChartView, 0, Qt::AlignCenter);
    for (QWidget *side : {static_cast<QWidget *>(m_foundCaption), static_cast<QWidget *>(m_savedCaption), foundCharts,
                          savedChart}) {
        side->setSizePolicy(QSizePolicy::Ignored, side->sizePolicy().verticalPolicy());
        side->setMinimumWidth(kSideColumnMinimumWidth);
    }

    // The button's disc follows its height, so the button keeps its shape:
    // it is placed by hand, as large as its cell allows, centred in it.
    m_buttonCell = new QWidget(this);
    m_buttonCell->setObjectName(QStringLiteral("scanButtonCell"));
    m_buttonCell->setMinimumSize(kScanButtonMinimum);
    m_buttonCell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scanButton->setParent(m_buttonCell);
    m_buttonCell->installEventFilter(this);

    auto *centre = new QGridLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setHorizontalSpacing(12);
    centre->addWidget(m_foundCaption, 0, 0);
    centre->addWidget(foundCharts, 1, 0);
    centre->addWidget(m_buttonCell, 0, 1, 2, 1);
    centre->addWidget(m_notice, 2, 1);
    centre->addWidget(m_savedCaption, 0, 2);
    centre->addWidget(savedChart, 1, 2);
    centre->setColumnStretch(0, 1);
    centre->setColumnStretch(1, 1);
    centre->setColumnStretch(2, 1);
    centre->setRowStretch(1, 1);

    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(m_preferencesButton);

    m_scanProblems = new QLabel(this);
    m_scanProblems->setObjectName(QStringLiteral("scanProblems"));
    m_scanProblems->setWordWrap(true);
    m_scanProblems->setAlignment(Qt::AlignHCenter);
    m_scanProblems->setTextFormat(Qt::PlainText);
    m_scanProblems->hide();

    m_lastResultsButton = new QPushButton(Translations::localized("Show Last Results"), this);
    m_lastResultsButton->setObjectName(QStringLiteral("lastResultsButton"));
    m_lastResultsButton->hide();
    connect(m_lastResultsButton, &QPushButton::clicked, this, [this] {
        clearNotice();
        emit showLastResultsRequested();
    });

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_lastResultsButton);
    bottom->addWidget(m_otherFoldersButton);
    bottom->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 20);
    layout->addLayout(top);
    layout->addStretch(1);
    // The headings, charts and button as one group no taller than the largest
    // button: a tall window's extra height goes above and below the group, so
    // the headings stay over their charts instead of drifting away from them.
    auto *group = new QWidget(this);
    group->setObjectName(QStringLiteral("centreGroup"));
    group->setLayout(centre);
    group->setMaximumHeight(kScanButtonMaximum.height());
    layout->addWidget(group, 4);
    layout->addStretch(1);
    layout->addWidget(m_scanProblems);
    layout->addLayout(bottom);

    // Tab goes as the eye reads: Preferences at the top, the button, then
    // the row below it from the left. The window's menu button, above them
    // all, comes after the last and before Preferences. Preferences is made
    // before the row below: Qt takes an order that holds only by going round
    // this view's own chain as already set, and in the window it would not.
    setTabOrder(m_preferencesButton, m_scanButton);
    setTabOrder(m_scanButton, m_lastResultsButton);
    setTabOrder(m_lastResultsButton, m_otherFoldersButton);

    m_cylinderChart->setMaxValue(CylinderChart::kDefaultMaxValue);
    m_cylinderChart->setFileNodes(m_nodes);
    m_cylinderLegend->setFileNodes(m_nodes);
    reloadSavedSpaceChart({});
}

HomeView::~HomeView()
{
    m_scanButton->setListener(nullptr);
}

void HomeView::roundButtonClicked(TitleCallback callBack)
{
    emit scanClicked(std::move(callBack));
}

ChartNode *HomeView::findNodeOf(qint64 contentType, QVector<ChartNode> &nodes)
{
    const FileTypeTable::Row *row = FileTypeTable::rowOf(contentType);
    if (!row || row->nodeType == ChartNodeKind::unknown)
        return nullptr;
    for (ChartNode &node : nodes)
        if (node.type == row->nodeType)
            return &node;
    return nullptr;
}

void HomeView::setScanning(bool scanning)
{
    m_scanning = scanning;
    if (scanning) {
        showScanProblems({});
        clearNotice();
    } else if (m_busyAlert) {
        // What it asked the user to wait for is over.
        m_busyAlert->close();
    }
}

void HomeView::showNothingToClean(bool downloads)
{
    m_notice->setText(downloads ? Translations::localized("Nothing to clean in Downloads")
                                : Translations::localized("Nothing to clean in the chosen folders"));
    m_notice->show();
}

void HomeView::clearNotice()
{
    m_notice->hide();
    m_notice->clear();
}

QRect HomeView::scanButtonRect(const QSize &cell)
{
    // The largest rect of the button's shape that fits, within its bounds.
    const double aspect = double(kScanButtonMaximum.width()) / kScanButtonMaximum.height();
    int width = std::min(cell.width(), int(cell.height() * aspect));
    width = std::clamp(width, kScanButtonMinimum.width(), kScanButtonMaximum.width());
    const int height = std::clamp(int(std::lround(width / aspect)), kScanButtonMinimum.height(),
                                  kScanButtonMaximum.height());
    return QRect((cell.width() - width) / 2, (cell.height() - height) / 2, width, height);
}

bool HomeView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_buttonCell && event->type() == QEvent::Resize)
        m_scanButton->setGeometry(scanButtonRect(m_buttonCell->size()));
    return QWidget::eventFilter(watched, event);
}

QMessageBox *HomeView::busyAlert() const
{
    return m_busyAlert.data();
}

void HomeView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_scanning) {
        emit stopRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HomeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back from the results, Space and Enter scan again without a Tab first.
    m_scanButton->setFocus(Qt::OtherFocusReason);
}

void HomeView::mousePressEvent(QMouseEvent *event)
{
    // Only presses no control took reach here: the background and the charts.
    if (SurfacePainting::startWindowMove(this, event)) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void HomeView::showScanProblems(const std::vector<FileOpResult> &failures)
{
    m_scanProblems->setText(ScanProblems::text(failures));
    m_scanProblems->setVisible(!failures.empty());
}

void HomeView::setFoundSizes(const TypeSizes &sizes)
{
    for (const FileTypeTable::Row &row : FileTypeTable::fileTypes())
        if (ChartNode *node = findNodeOf(row.contentType, m_nodes))
            node->size = sizes[std::size_t(row.contentType)];
}

void HomeView::showProgress(double rate)
{
    m_cylinderChart->setFileNodes(m_nodes);
    m_cylinderLegend->setFileNodes(m_nodes);
    m_p = rate;
    m_scanButton->showProgress(rate, true);
}

void HomeView::resetCharts()
{
    m_cylinderChart->setMaxValue(CylinderChart::kResetMaxValue);
    for (ChartNode &node : m_nodes)
        node.size = 0;
    m_cylinderChart->setFileNodes(m_nodes);
    m_cylinderLegend->setFileNodes(m_nodes);
    m_scanButton->showProgress(0.0, true);
}

void HomeView::reloadSavedSpaceChart(const TypeSizes &savedBytes)
{
    QVector<qint64> sizes(qsizetype(savedBytes.size()), 0);
    for (const FileTypeTable::Row &row : FileTypeTable::fileTypes())
        sizes[row.chartRow] = savedBytes[std::size_t(row.contentType)];
    m_barChartView->reloadWithSizes(sizes);
}

void HomeView::setChartMaxSize(quint64 bytesFound)
{
    m_cylinderChart->setMaxSize(bytesFound);
}

void HomeView::showBusyAlert()
{
    if (m_busyAlert) {
        m_busyAlert->raise();
        return;
    }
    const UserError &error = UserError::scanningOtherFolders();
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), error.description, QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("busyAlert"));
    alert->setInformativeText(error.recoverySuggestion);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    m_busyAlert = alert;
    alert->open();
}

QFileDialog *HomeView::folderChooser() const
{
    return m_folderChooser && m_folderChooser->isVisible() ? m_folderChooser.data() : nullptr;
}

FolderChooser *HomeView::sharedFolderChooser()
{
    if (m_folderChooser)
        return m_folderChooser;
    // Made once, on the window, so it outlives the view's trips in and out
    // of it and opens again in the folder the user last looked at.
    auto *chooser = new FolderChooser(window());
    chooser->setWindowTitle(Translations::localized("Choose Folders to Scan"));
    chooser->setObjectName(QStringLiteral("otherFoldersChooser"));
    chooser->setMessage(Translations::localized(
        "You can choose several folders: hold Ctrl or Shift while you click them."));
    chooser->setLabelText(QFileDialog::Accept, Translations::localized("Choose"));
    chooser->setDirectory(QDir::home());
    chooser->setMultipleSelection(true);
    chooser->setWindowModality(Qt::WindowModal);
    connect(chooser, &QFileDialog::finished, this, [this, chooser](int result) {
        if (result != QDialog::Accepted || chooser->chosenPaths().empty())
            return;
        scanChosenFolders(chooser->chosenPaths());
    });
    m_folderChooser = chooser;
    return chooser;
}

void HomeView::scanOtherFolders()
{
    clearNotice();
    if (m_scanning) {
        showBusyAlert();
        return;
    }
    if (folderChooser()) // a second press while the chooser is up does nothing
        return;
    sharedFolderChooser()->open();
}

void HomeView::scanChosenFolders(const std::vector<QByteArray> &roots)
{
    if (roots.empty())
        return;
    clearNotice();
    if (m_scanning) {
        showBusyAlert();
        return;
    }
    emit scanRequested(roots);
}

void HomeView::setLastResultsAvailable(bool available)
{
    m_lastResultsButton->setVisible(available);
}

void HomeView::openPreferencesWindow()
{
    clearNotice();
    emit preferencesRequested();
}

HomeView::TitleCallback HomeView::scanButtonTitles() const
{
    return m_scanButton->titleCallback();
}

void HomeView::completeScan()
{
    m_scanButton->completeScan();
}

void HomeView::showScanProgress(double fraction, quint64 chartMaximum, const TypeSizes &sizes)
{
    setChartMaxSize(chartMaximum);
    setFoundSizes(sizes);
    showProgress(fraction);
}

void HomeView::showEmptyScan(const ScanResult &result)
{
    showScanProblems(result.failures);
    // A scan that ends with no change on screen would look like one that never ran.
    if (!result.stopped && result.failures.empty())
        showNothingToClean(result.roots.size() == 1
                           && result.roots.front() == PathUrl::normalisedPath(UserFolders::downloadsFolder()));
}

void HomeView::reloadSavedSpaceChart()
{
    TypeSizes bytes{};
    const auto store = SettingsRecord::store();
    for (const FileTypeTable::Row &row : FileTypeTable::fileTypes())
        bytes[std::size_t(row.contentType)] = store->deletedBytes(row.contentType);
    reloadSavedSpaceChart(bytes);
}

} // namespace tarnwick
