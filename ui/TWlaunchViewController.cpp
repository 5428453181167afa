/*
 * Lays out the home view and keeps its charts in step with data handed to it. m_nodes holds the
 * six per-type sizes that both found charts read. The saved-space bar chart reads its tallies from
 * TWStoreObject's store. Scan progress arrives through updateWithRate, which pushes the current
 * nodes to both charts and moves the ring; resetCharts zeroes them. The other-folders button opens
 * a folder chooser whose chosen paths go to AppDelegate::scan, and the preferences button forwards
 * to AppDelegate; both do nothing until setApp_delegete has been called.
 */
#include "TWlaunchViewController.h"

#include "AppDelegate.h"
#include "PVCategoryDisplayView.h"
#include "PVCy3d.h"
#include "PVSpriteDiv.h"
#include "TWBarChart.h"
#include "TWError.h"
#include "TWMultilingualManager.h"
#include "TWStoreObject.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Makes a centred, demi-bold label whose text is looked up from the given key when the label is
// created.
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
    , m_nodes{{PVFileType::others, 0}, {PVFileType::zipfile, 0}, {PVFileType::doc, 0},
              {PVFileType::audio, 0},  {PVFileType::video, 0},   {PVFileType::photo, 0}}
{
    setObjectName(QStringLiteral("TWlaunchViewController"));

    m_scanOpView = new PVSpriteDiv(this);
    m_scanOpView->setObjectName(QStringLiteral("scanOpView"));
    m_scanOpView->setTitle(TWMultilingualManager::LocalizedString("Scan"));
    m_scanOpView->setMinimumSize(400, 300);
    m_scanOpView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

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

    // QT_TRANSLATE_NOOP only marks the text for extraction and yields it unchanged; caption does
    // the lookup.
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
    // The button is icon-only when the theme provides the icon. Otherwise it shows its text so
    // that it is not blank.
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
    // Four equal stretches share the spare width, so the three groups stay evenly spaced instead
    // of packing to one side.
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

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_otherFoldersButton);
    bottom->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 20);
    layout->addLayout(top);
    layout->addStretch(1);
    layout->addLayout(centre);
    layout->addStretch(1);
    layout->addLayout(bottom);

    // The cylinder gets its default scale before any scan sets one through setChartMaxSize.
    m_displayView1->setMaxValue(PVCy3d::kDefaultMaxValue);
    m_displayView1->setFileNodes(m_nodes);
    m_displayView2->setFileNodes(m_nodes);
    // The saved-space chart is filled from the stored tallies at once, not only after the first
    // scan.
    reloadSavedSpaceChart();
}

TWlaunchViewController::~TWlaunchViewController() = default;

// Maps a numeric content type to its chart node. Code 4, and any code below 0 or above 6, returns
// nullptr, and so does a type whose node is not in nodes. For example, 5 maps to doc, which is the
// third node of the default list.
PVFileInfo *TWlaunchViewController::findNodeOf(qint64 cotentType, QVector<PVFileInfo> &nodes)
{
    PVFileType type;
    switch (cotentType) {
    case 0: type = PVFileType::photo; break;
    case 1: type = PVFileType::video; break;
    case 2: type = PVFileType::audio; break;
    case 3: type = PVFileType::zipfile; break;
    case 5: type = PVFileType::doc; break;
    case 6: type = PVFileType::others; break;
    default: return nullptr;
    }
    // The returned pointer points into the caller's vector and is valid only while that vector is
    // not resized.
    for (PVFileInfo &node : nodes)
        if (node.type == type)
            return &node;
    return nullptr;
}

void TWlaunchViewController::updateWithRate(double rate)
{
    // Both charts reread the whole node list each time, so callers change sizes through nodes()
    // before calling this. m_p keeps the last rate for p().
    m_displayView1->setFileNodes(m_nodes);
    m_displayView2->setFileNodes(m_nodes);
    m_p = rate;
    m_scanOpView->updateWithRate(rate, true);
}

void TWlaunchViewController::resetCharts()
{
    // The scale goes to kResetMaxValue before the zeroed nodes are pushed, so both charts redraw
    // empty.
    m_displayView1->setMaxValue(PVCy3d::kResetMaxValue);
    for (PVFileInfo &node : m_nodes)
        node.size = 0;
    m_displayView1->setFileNodes(m_nodes);
    m_displayView2->setFileNodes(m_nodes);
    m_scanOpView->updateWithRate(0.0, true);
}

void TWlaunchViewController::reloadSavedSpaceChart()
{
    const auto s = TWStoreObject::store();
    // Listed top-down as Images, Movies, Music, PDF, Folders, Archives, Other;
    // the chart draws its first row lowest.
    QVector<qint64> sizes{s->pictrue(), s->movie(), s->audio(), s->pdf(), s->folder(), s->arhive(), s->others()};
    // After reversing, Others is first and Images is last. Because the chart draws its first row
    // lowest, Images ends up on top.
    std::reverse(sizes.begin(), sizes.end());
    m_barChartView->reloadWithSizes(sizes);
}

void TWlaunchViewController::setChartMaxSize(quint64 bytesFound)
{
    m_displayView1->setMaxSize(bytesFound);
}

void TWlaunchViewController::showBusyAlert()
{
    const TWError &error = TWError::scanningOtherFolders();
    // The alert is window-modal and opened without blocking, and WA_DeleteOnClose frees it once it
    // is dismissed.
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), error.description, QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("busyAlert"));
    alert->setInformativeText(error.recoverySuggestion);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

void TWlaunchViewController::scan_other_folder_event()
{
    // Without a delegate there is nothing to scan with, so the press is ignored.
    if (!m_appDelegate)
        return;
    // Only one scan runs at a time: while one is running, the press shows an alert instead of the
    // chooser.
    if (m_appDelegate->isScanning()) {
        showBusyAlert();
        return;
    }
    if (m_folderChooser) // a second press while the chooser is up does nothing
        return;

    auto *chooser = new QFileDialog(window(), TWMultilingualManager::LocalizedString("Choose Folders to Scan"));
    chooser->setObjectName(QStringLiteral("otherFoldersChooser"));
    // The widget-based dialog is needed because the multi-selection below reaches into its child
    // views by object name.
    chooser->setOption(QFileDialog::DontUseNativeDialog, true);
    chooser->setOption(QFileDialog::ShowDirsOnly, true);
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setLabelText(QFileDialog::Accept, TWMultilingualManager::LocalizedString("Choose"));
    chooser->setDirectory(QDir::home());
    // The plain folder dialog takes one folder; its views take several.
    for (QAbstractItemView *view : chooser->findChildren<QAbstractItemView *>(QStringLiteral("listView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QAbstractItemView *view : chooser->findChildren<QAbstractItemView *>(QStringLiteral("treeView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // WA_DeleteOnClose frees the dialog when it closes. m_folderChooser is a QPointer, so it also
    // becomes null if the dialog is destroyed some other way.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::WindowModal);
    m_folderChooser = chooser;

    connect(chooser, &QFileDialog::finished, this, [this, chooser](int result) {
        // The pointer is cleared first so that the button works again whatever the outcome of the
        // dialog.
        m_folderChooser = nullptr;
        if (result != QDialog::Accepted || !m_appDelegate)
            return;
        std::vector<QByteArray> roots;
        // QFile::encodeName turns each chosen path into the local 8-bit file-name encoding that
        // scan takes.
        for (const QString &file : chooser->selectedFiles())
            roots.push_back(QFile::encodeName(file));
        // Accepting with nothing selected starts no scan.
        if (roots.empty())
            return;
        // The QPointer guards the callback: if the scan button is destroyed before a title
        // arrives, the update is skipped.
        QPointer<PVSpriteDiv> button = m_scanOpView;
        m_appDelegate->scan(roots, [button](const QString &title) {
            if (button)
                button->setTitle(title);
        });
    });
    // open() returns at once, and the result arrives later through finished.
    chooser->open();
}

void TWlaunchViewController::openPrefrencePanel()
{
    if (m_appDelegate)
        m_appDelegate->openPrefrences();
}
