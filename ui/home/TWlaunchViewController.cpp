/*
 * Lays out and drives the home screen: the scan button in a centre cell placed by hand, the two
 * found-in-scan charts on the left, the saved-space bar chart on the right, and the notice,
 * problems label and buttons around them. It runs no scan itself. User actions become signals, and
 * while m_scanning is set, requests for other folders only raise the busy alert. Progress flows in
 * through showScanProgress: the maximum goes to the cylinder, the per-type sizes go into m_nodes
 * through findNodeOf, and updateWithRate then pushes m_nodes to both charts and the rate to the
 * button. m_nodes, m_scanning, m_busyAlert and m_folderChooser are the state these methods share.
 */
#include "home/TWlaunchViewController.h"

#include "charts/PVCategoryDisplayView.h"
#include "charts/PVCy3d.h"
#include "charts/PVFileTypeStyle.h"
#include "charts/TWBarChart.h"
#include "controls/TWClickWatcher.h"
#include "controls/TWSurfacePainting.h"
#include "access/AppSandboxFileURL.h"
#include "grant/TWFolderChooser.h"
#include "platform/UserFolders.h"
#include "results/TWScanProblems.h"
#include "scan/TWScanResult.h"
#include "scanbutton/PVSpriteDiv.h"
#include "settings/TWStoreObject.h"
#include "support/TWError.h"
#include "support/TWMultilingualManager.h"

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

namespace {

// Builds a centred, demibold heading. The text goes through LocalizedString here, so the
// QT_TRANSLATE_NOOP at the call sites only marks the string for translation.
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
    // Grows with the window, up to where a bigger button only looks empty.
    m_scanOpView->setMinimumSize(kScanButtonMinimum);
    m_scanOpView->setMaximumSize(kScanButtonMaximum);
    // Presses on the scan button come back to this view through clickWithCallBack; the destructor
    // clears this link again.
    m_scanOpView->setDelegete(this);

    m_displayView1 = new PVCy3d(this);
    m_displayView1->setObjectName(QStringLiteral("displayView1"));
    m_displayView1->setMinimumSize(110, 240);
    m_displayView1->setMaximumSize(170, 420);
    m_displayView1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_displayView2 = new PVCategoryDisplayView(this);
    m_displayView2->setObjectName(QStringLiteral("displayView2"));
    m_displayView2->setMinimumWidth(120);
    m_displayView2->setMaximumSize(220, 420);
    m_displayView2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_barChartView = new TWBarChart(this);
    m_barChartView->setObjectName(QStringLiteral("barChartView"));
    m_barChartView->setMinimumSize(kSideColumnMinimumWidth, 200);
    m_barChartView->setMaximumSize(480, 340);
    m_barChartView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A click anywhere on the saved-space chart is re-emitted as savedSpaceRequested.
    connect(new TWClickWatcher(m_barChartView), &TWClickWatcher::clicked, this, &TWlaunchViewController::savedSpaceRequested);

    m_foundCaption = caption(QT_TRANSLATE_NOOP("Tarnwick", "Found in this scan"), this);
    m_foundCaption->setObjectName(QStringLiteral("foundCaption"));
    m_savedCaption = caption(QT_TRANSLATE_NOOP("Tarnwick", "Space saved"), this);
    m_savedCaption->setObjectName(QStringLiteral("savedCaption"));
    // The charts are painted: their headings name them for assistive tools.
    m_displayView2->setAccessibleName(m_foundCaption->text());
    m_barChartView->setAccessibleName(m_savedCaption->text());

    m_otherFoldersButton = new QPushButton(TWMultilingualManager::LocalizedString("Scan Other Folders..."), this);
    m_otherFoldersButton->setObjectName(QStringLiteral("otherFoldersButton"));
    connect(m_otherFoldersButton, &QPushButton::clicked, this, &TWlaunchViewController::scan_other_folder_event);

    m_preferencesButton = new QToolButton(this);
    m_preferencesButton->setObjectName(QStringLiteral("preferencesButton"));
    m_preferencesButton->setText(TWMultilingualManager::LocalizedString("Preferences"));
    m_preferencesButton->setToolTip(TWMultilingualManager::LocalizedString("Preferences"));
    m_preferencesButton->setIcon(QIcon::fromTheme(QStringLiteral("preferences-system")));
    // The tool button shows the icon only when the theme has one, and otherwise falls back to
    // text, so it is never blank.
    m_preferencesButton->setToolButtonStyle(QIcon::hasThemeIcon(QStringLiteral("preferences-system"))
                                                ? Qt::ToolButtonIconOnly
                                                : Qt::ToolButtonTextOnly);
    m_preferencesButton->setAutoRaise(true);
    connect(m_preferencesButton, &QToolButton::clicked, this, &TWlaunchViewController::openPrefrencePanel);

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
    foundLayout->addWidget(m_displayView1);
    foundLayout->addWidget(m_displayView2);
    foundLayout->addStretch();
    auto *savedChart = new QWidget(this);
    auto *savedLayout = new QHBoxLayout(savedChart);
    savedLayout->setContentsMargins(0, 0, 0, 0);
    savedLayout->addWidget(m_barChartView, 0, Qt::AlignCenter);
    for (QWidget *side : {static_cast<QWidget *>(m_foundCaption), static_cast<QWidget *>(m_savedCaption), foundCharts,
                          savedChart}) {
        // Only the horizontal policy is replaced; each widget keeps its own vertical policy.
        side->setSizePolicy(QSizePolicy::Ignored, side->sizePolicy().verticalPolicy());
        side->setMinimumWidth(kSideColumnMinimumWidth);
    }

    // The button's disc follows its height, so the button keeps its shape:
    // it is placed by hand, as large as its cell allows, centred in it.
    m_buttonCell = new QWidget(this);
    m_buttonCell->setObjectName(QStringLiteral("scanButtonCell"));
    m_buttonCell->setMinimumSize(kScanButtonMinimum);
    m_buttonCell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The cell has no layout, so nothing places the button automatically: eventFilter sets its
    // geometry each time the cell is resized.
    m_scanOpView->setParent(m_buttonCell);
    m_buttonCell->installEventFilter(this);

    auto *centre = new QGridLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setHorizontalSpacing(12);
    centre->addWidget(m_foundCaption, 0, 0);
    centre->addWidget(foundCharts, 1, 0);
    // The button cell spans the heading and chart rows of the middle column, and the notice sits
    // in the row below it.
    centre->addWidget(m_buttonCell, 0, 1, 2, 1);
    centre->addWidget(m_notice, 2, 1);
    centre->addWidget(m_savedCaption, 0, 2);
    centre->addWidget(savedChart, 1, 2);
    // Equal stretch on all three columns, together with the Ignored policies above, keeps the
    // middle column centred.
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

    m_lastResultsButton = new QPushButton(TWMultilingualManager::LocalizedString("Show Last Results"), this);
    m_lastResultsButton->setObjectName(QStringLiteral("lastResultsButton"));
    m_lastResultsButton->hide();
    // Following up on the last results counts as a new action, so the notice goes first.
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
    // The group takes four parts of the spare height against one above and one below, up to its
    // height cap.
    layout->addWidget(group, 4);
    layout->addStretch(1);
    layout->addWidget(m_scanProblems);
    layout->addLayout(bottom);

    // Initial state: the default cylinder maximum, the nodes as built, and an empty saved chart.
    // The braces give a value-initialized array, which is all zeros.
    m_displayView1->setMaxValue(PVCy3d::kDefaultMaxValue);
    m_displayView1->setFileNodes(m_nodes);
    m_displayView2->setFileNodes(m_nodes);
    reloadSavedSpaceChart({});
}

TWlaunchViewController::~TWlaunchViewController()
{
    // Clears the link set in the constructor, so the button keeps no pointer to this view once it
    // is gone.
    m_scanOpView->setDelegete(nullptr);
}

void TWlaunchViewController::clickWithCallBack(TitleCallback callBack)
{
    // The callback is moved into the signal; whoever handles scanClicked uses it to retitle the
    // button.
    emit scanClicked(std::move(callBack));
}

// Maps a content type to its chart node. An unknown type, or a table row whose node type is
// unkwon, gives nullptr. Otherwise it returns the first node of that node type, or nullptr when
// nodes holds none.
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
    // Starting a scan hides the problems label, because the empty list makes showScanProblems hide
    // it, and clears the notice. Ending one closes the alert if it is still up; the QPointer is
    // null when the alert is already gone.
    if (scanning) {
        showScanProblems({});
        clearNotice();
    } else if (m_busyAlert) {
        // What it asked the user to wait for is over.
        m_busyAlert->close();
    }
}

void TWlaunchViewController::showNothingToClean(bool downloads)
{
    m_notice->setText(downloads ? TWMultilingualManager::LocalizedString("Nothing to clean in Downloads")
                                : TWMultilingualManager::LocalizedString("Nothing to clean in the chosen folders"));
    m_notice->show();
}

void TWlaunchViewController::clearNotice()
{
    // Hidden and emptied, so a later show without new text cannot bring back an old message.
    m_notice->hide();
    m_notice->clear();
}

QRect TWlaunchViewController::scanButtonRect(const QSize &cell)
{
    // The largest rect of the button's shape that fits, within its bounds.
    const double aspect = double(kScanButtonMaximum.width()) / kScanButtonMaximum.height();
    // Example with a 500x600 cell and an aspect of 640/480: the width is min(500, 799 or 800) =
    // 500, which lies within [320, 640]. The height is lround(375.0) = 375, and the rect is (0,
    // 112, 500, 375). A 2000x1000 cell is capped at 640x480 and placed at (680, 260).
    int width = std::min(cell.width(), int(cell.height() * aspect));
    width = std::clamp(width, kScanButtonMinimum.width(), kScanButtonMaximum.width());
    const int height = std::clamp(int(std::lround(width / aspect)), kScanButtonMinimum.height(),
                                  kScanButtonMaximum.height());
    // A cell below the minimum would give negative offsets, leaving the button centred but
    // overhanging the cell; the cell's own minimum size guards against this.
    return QRect((cell.width() - width) / 2, (cell.height() - height) / 2, width, height);
}

bool TWlaunchViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the button cell are handled here; every event still goes on to the base
    // filter and is not consumed.
    if (watched == m_buttonCell && event->type() == QEvent::Resize)
        m_scanOpView->setGeometry(scanButtonRect(m_buttonCell->size()));
    return QWidget::eventFilter(watched, event);
}

QMessageBox *TWlaunchViewController::busyAlert() const
{
    // Null once the alert has closed, because WA_DeleteOnClose deletes it and the QPointer then
    // clears itself.
    return m_busyAlert.data();
}

void TWlaunchViewController::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken only while a scan runs; at any other time the key goes to the default
    // handling.
    if (event->key() == Qt::Key_Escape && m_scanning) {
        emit stopRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TWlaunchViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back from the results, Space and Enter scan again without a Tab first.
    m_scanOpView->setFocus(Qt::OtherFocusReason);
}

void TWlaunchViewController::mousePressEvent(QMouseEvent *event)
{
    // Only presses no control took reach here: the background and the charts.
    if (TWSurfacePainting::startWindowMove(this, event)) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TWlaunchViewController::showScanProblems(const std::vector<FileOpResult> &failures)
{
    // The text is always replaced, but the label shows only when there are failures.
    m_scanProblems->setText(TWScanProblems::text(failures));
    m_scanProblems->setVisible(!failures.empty());
}

void TWlaunchViewController::setFoundSizes(const TypeSizes &sizes)
{
    // Only types with a chart node are written, and each node takes the entry indexed by its
    // content type. Types without a node are dropped, and nothing is redrawn until updateWithRate.
    for (const TWFileTypeTable::Row &row : TWFileTypeTable::fileTypes())
        if (PVFileInfo *node = findNodeOf(row.cotentType, m_nodes))
            node->size = sizes[std::size_t(row.cotentType)];
}

void TWlaunchViewController::updateWithRate(double rate)
{
    // Both charts get the nodes as setFoundSizes left them; the button gets the rate.
    m_displayView1->setFileNodes(m_nodes);
    m_displayView2->setFileNodes(m_nodes);
    m_p = rate;
    m_scanOpView->updateWithRate(rate, true);
}

void TWlaunchViewController::resetCharts()
{
    // A reset uses kResetMaxValue, while construction uses kDefaultMaxValue.
    m_displayView1->setMaxValue(PVCy3d::kResetMaxValue);
    for (PVFileInfo &node : m_nodes)
        node.size = 0;
    m_displayView1->setFileNodes(m_nodes);
    m_displayView2->setFileNodes(m_nodes);
    m_scanOpView->updateWithRate(0.0, true);
}

void TWlaunchViewController::reloadSavedSpaceChart(const TypeSizes &savedBytes)
{
    // Re-indexes from content type to the chart's row order. Any row not named by the table stays
    // 0.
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
    // A second request while the alert is up raises the existing alert instead of stacking a new
    // one.
    if (m_busyAlert) {
        m_busyAlert->raise();
        return;
    }
    const TWError &error = TWError::scanningOtherFolders();
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), error.description, QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("busyAlert"));
    alert->setInformativeText(error.recoverySuggestion);
    // Together with the QPointer, deleting on close lets the next busy request build a fresh
    // alert.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    m_busyAlert = alert;
    // open() returns at once; the alert is window-modal and does not block the caller.
    alert->open();
}

QFileDialog *TWlaunchViewController::folderChooser() const
{
    // A chooser that exists but is closed counts as no chooser here.
    return m_folderChooser && m_folderChooser->isVisible() ? m_folderChooser.data() : nullptr;
}

TWFolderChooser *TWlaunchViewController::sharedFolderChooser()
{
    if (m_folderChooser)
        return m_folderChooser;
    // Made once, on the window, so it outlives the view's trips in and out
    // of it and opens again in the folder the user last looked at.
    auto *chooser = new TWFolderChooser(window());
    chooser->setWindowTitle(TWMultilingualManager::LocalizedString("Choose Folders to Scan"));
    chooser->setObjectName(QStringLiteral("otherFoldersChooser"));
    chooser->setMessage(TWMultilingualManager::LocalizedString(
        "You can choose several folders: hold Ctrl or Shift while you click them."));
    chooser->setLabelText(QFileDialog::Accept, TWMultilingualManager::LocalizedString("Choose"));
    chooser->setDirectory(QDir::home());
    chooser->setMultipleSelection(true);
    chooser->setWindowModality(Qt::WindowModal);
    // A cancelled dialog, or one accepted with no paths, does nothing. Otherwise the paths go
    // through scanChosenFolders, which checks m_scanning again, since a scan may have started
    // while the dialog was open.
    connect(chooser, &QFileDialog::finished, this, [this, chooser](int result) {
        if (result != QDialog::Accepted || chooser->chosenPaths().empty())
            return;
        scanChosenFolders(chooser->chosenPaths());
    });
    m_folderChooser = chooser;
    return chooser;
}

void TWlaunchViewController::scan_other_folder_event()
{
    // Any press clears the notice, even when only the alert follows.
    clearNotice();
    if (m_scanning) {
        showBusyAlert();
        return;
    }
    if (folderChooser()) // a second press while the chooser is up does nothing
        return;
    sharedFolderChooser()->open();
}

void TWlaunchViewController::scanChosenFolders(const std::vector<QByteArray> &roots)
{
    // An empty list is ignored before anything else, so it does not even clear the notice.
    if (roots.empty())
        return;
    clearNotice();
    if (m_scanning) {
        showBusyAlert();
        return;
    }
    emit scanRequested(roots);
}

void TWlaunchViewController::setLastResultsAvailable(bool available)
{
    // Only visibility changes; the button's connection stays as the constructor made it.
    m_lastResultsButton->setVisible(available);
}

void TWlaunchViewController::openPrefrencePanel()
{
    // Opening the preferences is a new action, so the notice goes first.
    clearNotice();
    emit preferencesRequested();
}

TWlaunchViewController::TitleCallback TWlaunchViewController::scanButtonTitles() const
{
    // Hands out the scan button's own callback.
    return m_scanOpView->titleCallback();
}

void TWlaunchViewController::completeScan()
{
    // Passes the end of a scan straight to the scan button.
    m_scanOpView->completeScan();
}

void TWlaunchViewController::showScanProgress(double fraction, quint64 chartMaximum, const TypeSizes &sizes)
{
    // The order matters: the maximum and the sizes must be in place before updateWithRate pushes
    // the nodes to the charts.
    setChartMaxSize(chartMaximum);
    setFoundSizes(sizes);
    updateWithRate(fraction);
}

void TWlaunchViewController::showEmptyScan(const TWScanResult &result)
{
    // The notice appears only when the scan was not stopped and read everything. The Downloads
    // wording needs exactly one root, equal to the normalised Downloads path; any other case says
    // the chosen folders.
    showScanProblems(result.failures);
    // A scan that ends with no change on screen would look like one that never ran.
    if (!result.stopped && result.failures.empty())
        showNothingToClean(result.roots.size() == 1
                           && result.roots.front() == AppSandboxFileURL::normalisedPath(UserFolders::downloadsFolder()));
}

void TWlaunchViewController::reloadSavedSpaceChart()
{
    // Starts from zeros, takes each type's tally of deleted bytes from the store, then hands the
    // array to the other overload for re-indexing.
    TypeSizes bytes{};
    const auto store = TWStoreObject::store();
    for (const TWFileTypeTable::Row &row : TWFileTypeTable::fileTypes())
        bytes[std::size_t(row.cotentType)] = store->deletedBytes(row.cotentType);
    reloadSavedSpaceChart(bytes);
}
