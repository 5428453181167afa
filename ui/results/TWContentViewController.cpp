/*
 * Builds the results screen and relays what the user does to the result list: the top bar with
 * back, scanned folders and search; the category list; the file list with its tools, thumbnails
 * and preview; and the bottom bar with scan problems, the rate invitation and the move, trash and
 * delete buttons. Every handler checks for a list with a table, so nothing acts before
 * setResultList. What the list changes comes back through its signals to showCurrentCategory and
 * contentsChanged. Clean-ups are only asked about here and emitted with their records; a
 * deletion's progress and end come back through setDeletionProgress, showDeletingState and
 * endDeletion, which drive the mask and the delete button's ring.
 */
#include "results/TWContentViewController.h"

#include "controls/TWButtomLineView.h"
#include "controls/TWLeftAreaView.h"
#include "controls/TWLocalizedBox.h"
#include "controls/TWLocalizedPop.h"
#include "controls/TWSurfacePainting.h"
#include "controls/TWTopLineView.h"
#include "results/KTCategoryCellBaseView.h"
#include "results/KTFilelistCellBaseView.h"
#include "results/KTPreviewView.h"
#include "results/KTTableView.h"
#include "results/TWCategoryListModel.h"
#include "results/TWContentSuperView.h"
#include "results/TWCustomTable.h"
#include "results/TWFileListModel.h"
#include "results/TWPreviewItem.h"
#include "results/TWProgressController.h"
#include "results/TWResultList.h"
#include "results/TWScanProblems.h"
#include "results/TWThumbnailLoader.h"
#include "scanbutton/PVSpriteDiv.h"
#include "settings/TWStoreObject.h"
#include "support/TWMultilingualManager.h"
#include "support/TWTextFormat.h"
#include "theme/TWIcons.h"
#include "theme/TWPalette.h"
#include "theme/Tarnwick.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TWContentViewController::TWContentViewController(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TWContentViewController"));
    // Both models are children of the view and start without a list, so they show no rows until
    // setResultList.
    m_categoryModel = new TWCategoryListModel(this);
    m_fileModel = new TWFileListModel(this);

    // Top bar: back, what was scanned, and the search field.
    auto *topBar = new TWButtomLineView(this);
    topBar->setObjectName(QStringLiteral("topBar"));
    auto *top = new QHBoxLayout(topBar);
    top->setContentsMargins(12, 8, 16, 8);
    m_backButton = new QToolButton(topBar);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setText(TWMultilingualManager::LocalizedString("Back"));
    // The tooltip names the Alt+Left shortcut made at the end of the constructor.
    m_backButton->setToolTip(TWMultilingualManager::LocalizedString("Back") + QStringLiteral(" (Alt+Left)"));
    m_backButton->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
    m_backButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_backButton->setAutoRaise(true);
    connect(m_backButton, &QToolButton::clicked, this, &TWContentViewController::backRequested);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_header = new QLabel(TWMultilingualManager::LocalizedString("Scan Results"), topBar);
    QFont headerFont = m_header->font();
    // A 10 pt label font gives a 12 pt demibold header.
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.2);
    headerFont.setWeight(QFont::DemiBold);
    m_header->setFont(headerFont);
    m_scanned = new QLabel(topBar);
    m_scanned->setObjectName(QStringLiteral("scannedLabel"));
    // Plain text, so folder names are shown as they are and never read as markup.
    m_scanned->setTextFormat(Qt::PlainText);
    titles->addWidget(m_header);
    titles->addWidget(m_scanned);
    m_searchField = new QLineEdit(topBar);
    m_searchField->setObjectName(QStringLiteral("search_field"));
    m_searchField->setPlaceholderText(TWMultilingualManager::LocalizedString("Search"));
    m_searchField->setClearButtonEnabled(true);
    // A magnifier in the text colour, so the field reads as a search field
    // in either palette; the desktop's own icon where it has one.
    {
        QIcon find = QIcon::fromTheme(QStringLiteral("edit-find"));
        if (find.isNull())
            find = QIcon(QPixmap::fromImage(
                TWIcons::categoryIcon(QStringLiteral("search"), 32, m_searchField->palette().color(QPalette::PlaceholderText))));
        m_searchField->addAction(find, QLineEdit::LeadingPosition);
    }
    m_searchField->setMinimumWidth(200);
    m_searchField->setMaximumWidth(280);
    m_searchField->setToolTip(TWMultilingualManager::LocalizedString("Search") + QStringLiteral(" (Ctrl+F)"));
    top->addWidget(m_backButton);
    top->addSpacing(8);
    top->addLayout(titles, 1);
    top->addWidget(m_searchField);

    // Left: the categories on the side panel.
    auto *left = new TWLeftAreaView(this);
    left->setObjectName(QStringLiteral("leftArea"));
    // A fixed 230 px side panel; the middle column takes the rest of the width through its stretch
    // in the body layout.
    left->setFixedWidth(230);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 8, 1, 8);
    m_featureTable = new KTTableView(left);
    m_featureTable->setObjectName(QStringLiteral("featureTable"));
    m_featureTable->setModel(m_categoryModel);
    // The delegate is parented to the table and goes with it.
    m_featureTable->setItemDelegate(new KTCategoryCellBaseView(m_featureTable));
    leftLayout->addWidget(m_featureTable);

    // Middle: list tools, the file list, and the preview beside it.
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(16, 6, 16, 6);
    m_selectAll = new TWLocalizedBox(QStringLiteral("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("select_all_btn"));
    // Index 0 sorts by name and 1 by size; the list's sort index is mapped back onto these two
    // entries, any non-zero index showing as the second.
    m_sortPop = new TWLocalizedPop({QStringLiteral("Sort by Name"), QStringLiteral("Sort by Size")}, this);
    m_sortPop->setObjectName(QStringLiteral("sort_pop_btn"));
    tools->addWidget(m_selectAll);
    tools->addStretch();
    tools->addWidget(m_sortPop);

    m_contentSuperView = new TWContentSuperView(this);
    m_contentSuperView->setObjectName(QStringLiteral("contentSuperView"));
    m_contentTable = new TWCustomTable(m_contentSuperView);
    m_contentTable->setObjectName(QStringLiteral("contentTable"));
    m_contentTable->setModel(m_fileModel);
    // Kept in m_fileCell because the icon provider and the reveal signal are wired through it
    // below.
    m_fileCell = new KTFilelistCellBaseView(m_contentTable);
    m_contentTable->setItemDelegate(m_fileCell);
    // Must follow the table's creation: it inserts the table into the super view's layout above
    // the empty-state label and button.
    m_contentSuperView->setContent(m_contentTable);

    m_previewSuper = new QWidget(this);
    m_previewSuper->setObjectName(QStringLiteral("previewSuper"));
    // The preview is 240 to 360 px wide; with stretch 3 against 2 in the lists row, the file list
    // takes three fifths of spare width until the preview reaches its cap.
    m_previewSuper->setMinimumWidth(240);
    m_previewSuper->setMaximumWidth(360);
    auto *previewLayout = new QVBoxLayout(m_previewSuper);
    previewLayout->setContentsMargins(8, 8, 16, 8);
    m_preview = new KTPreviewView(m_previewSuper);
    m_preview->setObjectName(QStringLiteral("preview"));
    previewLayout->addWidget(m_preview);

    // Thumbnails for the rows that are painted, made off the UI thread.
    m_thumbnails = new TWThumbnailLoader(this);
    // The delegate asks iconOf for each painted row's icon; a null icon makes it fall back to the
    // type's own icon.
    m_fileCell->setIconProvider([this](const QModelIndex &index) { return iconOf(index); });
    connect(m_thumbnails, &TWThumbnailLoader::thumbnailReady, this,
            [this] { m_contentTable->viewport()->update(); });

    auto *middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addLayout(tools);
    auto *lists = new QHBoxLayout;
    lists->setSpacing(0);
    lists->addWidget(m_contentSuperView, 3);
    lists->addWidget(m_previewSuper, 2);
    middle->addLayout(lists, 1);

    // Bottom bar: a notice when the results are incomplete, move and delete.
    auto *bottomBar = new TWTopLineView(this);
    bottomBar->setObjectName(QStringLiteral("bottomBar"));
    auto *bottom = new QHBoxLayout(bottomBar);
    bottom->setContentsMargins(16, 2, 16, 2);
    m_scanProblems = new QLabel(bottomBar);
    m_scanProblems->setObjectName(QStringLiteral("scanProblems"));
    m_scanProblems->setWordWrap(true);
    m_scanProblems->setTextFormat(Qt::PlainText);
    m_scanProblems->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden until setResult finds failures or a stopped scan.
    m_scanProblems->hide();
    m_moveBtn = new QPushButton(TWMultilingualManager::LocalizedString("Move To..."), bottomBar);
    m_moveBtn->setObjectName(QStringLiteral("moveBtn"));
    m_moveBtn->setToolTip(TWMultilingualManager::LocalizedString("Moves the checked items into a folder you choose."));
    m_trashBtn = new QPushButton(TWMultilingualManager::LocalizedString("Move to Trash"), bottomBar);
    m_trashBtn->setObjectName(QStringLiteral("trashBtn"));
    m_trashBtn->setToolTip(
        TWMultilingualManager::LocalizedString("Moves the checked items to the Trash, from where they can be put back."));
    // A fixed size policy keeps the button at its natural size whatever room the bar has.
    m_trashBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_trashBtn, &QPushButton::clicked, this, &TWContentViewController::askToTrash);
    m_deleteBtn = new PVSpriteDiv(bottomBar);
    m_deleteBtn->setObjectName(QStringLiteral("deleteBtn"));
    m_deleteBtn->setTitle(TWMultilingualManager::LocalizedString("Delete"));
    // A fixed square for the button's ring, the same on every layout.
    m_deleteBtn->setFixedSize(96, 96);
    // The view registers itself as the button's listener: a click arrives at clickWithCallBack
    // with a callback that retitles the button.
    m_deleteBtn->setDelegete(this);
    connect(m_moveBtn, &QPushButton::clicked, this, &TWContentViewController::askToMove);
    m_deleteBtn->setToolTip(TWMultilingualManager::LocalizedString("Deletes the checked items permanently."));
    m_moveBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Shown once, after enough clean-ups; never in the way of the buttons.
    m_rateInvitation = new QWidget(bottomBar);
    m_rateInvitation->setObjectName(QStringLiteral("rateInvitation"));
    auto *rate = new QHBoxLayout(m_rateInvitation);
    rate->setContentsMargins(0, 0, 0, 0);
    rate->setSpacing(6);
    auto *rateText = new QLabel(TWMultilingualManager::LocalizedString("Is Tarnwick useful to you?"), m_rateInvitation);
    auto *rateLink = new QPushButton(TWMultilingualManager::LocalizedString("Rate or Send Feedback..."), m_rateInvitation);
    rateLink->setObjectName(QStringLiteral("rateLink"));
    rateLink->setFlat(true);
    rateLink->setCursor(Qt::PointingHandCursor);
    auto *rateClose = new QToolButton(m_rateInvitation);
    rateClose->setObjectName(QStringLiteral("rateClose"));
    rateClose->setAutoRaise(true);
    rateClose->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    rateClose->setText(QStringLiteral("×"));
    rateClose->setToolTip(TWMultilingualManager::LocalizedString("Don't show this again"));
    rateClose->setAccessibleName(rateClose->toolTip());
    rate->addWidget(rateText);
    rate->addWidget(rateLink);
    rate->addWidget(rateClose);
    // Hidden until showRateInvitation(true), which showRateInvitationLater schedules.
    m_rateInvitation->hide();
    // Both the link and the close button hide the invitation before emitting, so it is gone
    // whatever the receiver does.
    connect(rateLink, &QPushButton::clicked, this, [this] {
        showRateInvitation(false);
        emit rateLinkActivated();
    });
    connect(rateClose, &QToolButton::clicked, this, [this] {
        showRateInvitation(false);
        emit rateInvitationDismissed();
    });
    // The problems label takes stretch 1 and a stretch follows the invitation, so the three
    // buttons stay at the right edge.
    bottom->addWidget(m_scanProblems, 1);
    bottom->addWidget(m_rateInvitation);
    bottom->addStretch();
    bottom->addWidget(m_moveBtn, 0, Qt::AlignVCenter);
    bottom->addSpacing(8);
    bottom->addWidget(m_trashBtn, 0, Qt::AlignVCenter);
    bottom->addSpacing(8);
    bottom->addWidget(m_deleteBtn, 0, Qt::AlignVCenter);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(left);
    body->addLayout(middle, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBar);
    layout->addLayout(body, 1);
    layout->addWidget(bottomBar);

    // Made after the layout and never added to it, so no layout places it; renderMask and
    // resizeEvent set its geometry to the whole view by hand.
    m_mask = new QWidget(this);
    m_mask->setObjectName(QStringLiteral("mask"));
    m_mask->setAutoFillBackground(true);
    QPalette maskPalette = m_mask->palette();
    // The mask colour is taken from the appearance once, at construction.
    maskPalette.setColor(
        QPalette::Window, TWPalette::colourFor(TWPalette::Surface::ResultsMask, Tarnwick::isDarkUI(this), maskPalette));
    m_mask->setPalette(maskPalette);
    m_mask->hide();
    // The view filters the mask's events so it can swallow clicks on it (see eventFilter).
    m_mask->installEventFilter(this);

    // The user's actions go to the result list; what it changes comes back
    // through the models.
    connect(m_featureTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // An invalid current index is passed on as row -1.
                if (m_list && m_list->table())
                    m_list->selectCategory(current.isValid() ? current.row() : -1);
            });
    // textEdited fires only on the user's typing, so the setText in showCurrentCategory does not
    // start a search again.
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_list && m_list->table())
            m_list->beginSearch(text);
    });
    // The clear button sets the text without an edit.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Starts the empty search only when the category still has a keyword, so clearing an empty
        // field, or setText with an empty keyword, starts none.
        if (text.isEmpty() && m_list && m_list->table() && !m_list->currentCategory().conf().keyWord().isEmpty())
            m_list->beginSearch(text);
    });
    connect(m_contentSuperView, &TWContentSuperView::clearSearchRequested, this, [this] {
        // Clearing fires textChanged with empty text, which starts the empty search through the
        // handler above.
        m_searchField->clear();
        m_searchField->setFocus();
    });
    // activated fires only on the user's choice, so setCurrentIndex driven by the list's signal
    // does not loop back into setSortIndex.
    connect(m_sortPop, &QComboBox::activated, this, [this](int index) {
        if (m_list && m_list->table())
            m_list->setSortIndex(index);
    });
    // clicked rather than toggled: setChecked from the list's isSelectAllChanged emits no click,
    // so the list is not told its own state again.
    connect(m_selectAll, &QCheckBox::clicked, this, [this](bool on) {
        if (m_list && m_list->table())
            m_list->setIsSelectAll(on);
    });
    connect(m_contentTable, &TWCustomTable::activatedRow, this, [this](const QModelIndex &index) {
        if (const QByteArray path = pathAt(index); !path.isEmpty())
            emit openRequested(path);
    });
    connect(m_contentTable, &TWCustomTable::toggleCheckRequested, this, [this](const QModelIndex &index) {
        // A toggle: any state other than Checked, a partial one included, becomes Checked.
        const bool on = Qt::CheckState(index.data(Qt::CheckStateRole).toInt()) != Qt::Checked;
        m_fileModel->setData(index, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    });
    connect(m_fileCell, &KTFilelistCellBaseView::revealRequested, this, [this](const QModelIndex &index) {
        if (const QByteArray path = pathAt(index); !path.isEmpty())
            emit revealRequested(path);
    });
    connect(m_contentTable, &QWidget::customContextMenuRequested, this, &TWContentViewController::showContextMenu);
    // The preview follows the current row, whether moved by mouse or keyboard.
    connect(m_contentTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showPreviewOf(current); });

    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_searchField->setFocus();
        m_searchField->selectAll();
    });
    // Ignored under the mask, as Escape is in keyPressEvent: the deletion must end before the view
    // is left.
    auto *back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    connect(back, &QShortcut::activated, this, [this] {
        if (!isMaskShown())
            emit backRequested();
    });
}

TWContentViewController::~TWContentViewController() = default;

void TWContentViewController::setResultList(TWResultList *list)
{
    // Drops the previous list's connections whose receiver is this view, its lambdas included.
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    // The models take the list even when it is null, and then show no rows.
    m_categoryModel->setResultList(list);
    m_fileModel->setResultList(list);
    if (!m_list)
        return;
    connect(m_list, &TWResultList::currentCategoryChanged, this, &TWContentViewController::showCurrentCategory);
    // Connected straight to the table, so it runs as the list announces the reset, before
    // contentsChanged reloads the rows.
    connect(m_list, &TWResultList::contentsAboutToBeReset, m_contentTable, &TWCustomTable::rememberSelection);
    connect(m_list, &TWResultList::contentsReset, this, &TWContentViewController::contentsChanged);
    connect(m_list, &TWResultList::sortIndexChanged, this, [this](qint64 index) {
        // Any sort index other than 0 shows as the second entry.
        m_sortPop->setCurrentIndex(index == 0 ? 0 : 1);
    });
    connect(m_list, &TWResultList::isSelectAllChanged, m_selectAll, &QCheckBox::setChecked);
}

void TWContentViewController::setResult(const TWScanResult &result)
{
    // The copy kept here is what result() returns and the header and notice are built from.
    m_result = result;
    QStringList roots;
    for (const QByteArray &root : m_result.roots)
        roots << QFile::decodeName(root);
    // Roots /home/a and /data read as "/home/a, /data — " followed by the decimal size of the real
    // total and "on disk"; with no roots the label is empty.
    m_scanned->setText(roots.isEmpty() ? QString()
                                       : TWMultilingualManager::LocalizedString("%1 — %2 on disk")
                                             .arg(roots.join(QStringLiteral(", ")),
                                                  TWTextFormat::decimalSizeString(realTotalOf(m_result))));
    m_scanned->setToolTip(roots.join(QLatin1Char('\n')));

    QString problems = TWScanProblems::text(m_result.failures);
    // A stopped scan's notice comes first, the failures, if any, on the lines below; the label
    // hides when both are empty.
    if (m_result.stopped)
        problems = TWMultilingualManager::LocalizedString("The scan was stopped, so these results are incomplete.")
            + (problems.isEmpty() ? QString() : QStringLiteral("\n") + problems);
    m_scanProblems->setText(problems);
    m_scanProblems->setVisible(!problems.isEmpty());

    reloadCategories();
    // Selects the first category only when none is current, so a category chosen before keeps its
    // place.
    if (m_categoryModel->rowCount() > 0 && !m_featureTable->currentIndex().isValid())
        m_featureTable->setCurrentIndex(m_categoryModel->index(0));
    showCurrentCategory();
}

void TWContentViewController::reloadCategories()
{
    // Only a repaint: the model refreshes its counts and sizes through its own connections to the
    // list, and the delegate reads them when painting.
    m_featureTable->viewport()->update();
}

qint64 TWContentViewController::realTotalOf(const TWScanResult &result)
{
    // Without a table there is nothing to sum.
    if (!result.table)
        return 0;
    // Through the records' folder nodes: a path is never made, and a deep
    // record is told from a root's own in at most the root's length.
    const auto isRoot = [&result](const PathNode *folder) {
        return folder && std::any_of(result.roots.begin(), result.roots.end(),
                                     [folder](const QByteArray &root) { return folder->hasPath(root); });
    };
    qint64 total = 0;
    // Walks the category types from Images to Other as consecutive table indices, summing both
    // contents and tempContents so records outside contents still count.
    for (qint64 type = TWCategoryTable::Images; type <= TWCategoryTable::Other; ++type) {
        const KTCategoryObj &category = result.table->at(type);
        for (const auto *list : {&category.contents(), &category.tempContents()})
            for (const KTFileobjPtr &record : *list)
                if (record->pathNode() && isRoot(record->pathNode()->folder()))
                    total += record->fileSize();
    }
    return total;
}

void TWContentViewController::showCurrentCategory()
{
    if (!m_list || !m_list->table())
        return;
    const KTCategoryObj &category = m_list->currentCategory();
    // The list's row follows a category chosen elsewhere than by a click.
    if (const qint64 row = m_list->selectedRow(); row >= 0 && m_featureTable->currentIndex().row() != row)
        m_featureTable->setCurrentIndex(m_featureTable->model()->index(int(row), 0));
    // setText emits no textEdited, so restoring the category's own keyword starts no search.
    m_searchField->setText(category.conf().keyWord());
    m_sortPop->setCurrentIndex(m_list->sortIndex() == 0 ? 0 : 1);
    m_selectAll->setChecked(m_list->isSelectAll());
    contentsChanged();
}

void TWContentViewController::contentsChanged()
{
    // Rows that scrolled away or left the list need no thumbnail any more.
    m_thumbnails->cancelPending();
    // Reloaded before the preview reads currentIndex, so the preview matches the row that is
    // current after the reload.
    m_contentTable->reloadDataWithKeep(true);
    showPreviewOf(m_contentTable->currentIndex());
    if (!m_list || !m_list->table())
        return;
    const bool empty = m_fileModel->rowCount() == 0;
    // The keyword is passed only when the list is empty, letting the super view tell a list
    // emptied by a search from an empty category.
    m_contentSuperView->showEmpty(empty, empty ? m_list->currentCategory().conf().keyWord() : QString());
    // Under the mask the box stays off until the mask goes.
    if (!isMaskShown())
        m_selectAll->setEnabled(!empty);
    // The box follows the list's select-all state even while disabled.
    m_selectAll->setChecked(m_list->isSelectAll());
    reloadCategories();
}

void TWContentViewController::showPreviewOf(const QModelIndex &index)
{
    // An invalid index becomes row -1; a null record clears the preview and emits an empty path.
    const KTFileobj *record = m_fileModel->recordAt(index.isValid() ? index.row() : -1);
    if (record)
        m_preview->setPreviewItem(TWPreviewItem::of(*record));
    else
        m_preview->clearPreview();
    emit previewRequested(record ? record->filePath() : QByteArray());
}

QIcon TWContentViewController::iconOf(const QModelIndex &index)
{
    // Only rows whose type starts with image/ get thumbnails; any other row gets a null icon and
    // so its type's icon.
    if (index.data(TWFileListModel::TypeRole).toByteArray().startsWith("image/")) {
        const QByteArray path = pathAt(index);
        // At a ratio of 1.5 the 40 px icon asks for 60 px thumbnails; the cache is asked by path
        // and size, so another density asks for new ones.
        const int pixels = qRound(40 * devicePixelRatioF());
        const QImage thumbnail = m_thumbnails->cachedThumbnail(path, pixels);
        if (!thumbnail.isNull())
            return QIcon(QPixmap::fromImage(thumbnail));
        // A thumbnail that failed once at this size is not asked for again, so a broken image is
        // not requested on every paint.
        if (!m_thumbnails->hasFailed(path, pixels))
            m_thumbnails->requestThumbnail(path, pixels);
    }
    return QIcon(); // the delegate shows the type's icon
}

QByteArray TWContentViewController::pathAt(const QModelIndex &index) const
{
    return index.isValid() ? index.data(TWFileListModel::PathRole).toByteArray() : QByteArray();
}

void TWContentViewController::showContextMenu(const QPoint &at)
{
    const QModelIndex index = m_contentTable->indexAt(at);
    // A right-click outside any row shows no menu.
    if (!index.isValid())
        return;
    const QByteArray path = pathAt(index);
    QMenu menu(this);
    menu.addAction(TWMultilingualManager::LocalizedString("Open"), this, [this, path] { emit openRequested(path); });
    menu.addAction(TWMultilingualManager::LocalizedString("Show in Folder"), this, [this, path] { emit revealRequested(path); });
    menu.addAction(TWMultilingualManager::LocalizedString("Copy Path"), this, [path] { QApplication::clipboard()->setText(QFile::decodeName(path)); });
    menu.addSeparator();
    // A partly checked row counts as not checked here, so its menu offers Check.
    const bool checked = Qt::CheckState(index.data(Qt::CheckStateRole).toInt()) == Qt::Checked;
    menu.addAction(checked ? TWMultilingualManager::LocalizedString("Uncheck") : TWMultilingualManager::LocalizedString("Check"), this, [this, index, checked] {
        m_fileModel->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    });
    // exec blocks until the menu closes; the menu lives on the stack and goes on return.
    menu.exec(m_contentTable->viewport()->mapToGlobal(at));
}

void TWContentViewController::keyPressEvent(QKeyEvent *event)
{
    // Escape clears a search first, and goes back when there is none; not
    // while the mask is up: the deletion under it must end first.
    if (event->key() == Qt::Key_Escape) {
        if (isMaskShown()) {
            // Accepted so the key does nothing else while the deletion runs.
            event->accept();
        } else if (!m_searchField->text().isEmpty()) {
            m_searchField->clear();
        } else {
            emit backRequested();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TWContentViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The mask swallows every click, and a drag on it moves the window.
    if (watched == m_mask && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick
                              || event->type() == QEvent::MouseButtonRelease)) {
        // Only the press starts the window move; release and double-click are swallowed as well,
        // so no click reaches the widgets under the mask.
        if (event->type() == QEvent::MouseButtonPress)
            TWSurfacePainting::startWindowMove(m_mask, static_cast<QMouseEvent *>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TWContentViewController::clickWithCallBack(TitleCallback callBack)
{
    // A click on the delete button runs askToDelete with the button's own retitling callback.
    askToDelete(std::move(callBack));
}

void TWContentViewController::renderMask(bool render)
{
    // Asking for the state already shown does nothing, so no widget is disabled or recorded twice.
    if (render == isMaskShown())
        return;
    if (render) {
        // The mouse: the mask lies over everything and swallows clicks, with
        // a hole where the delete button is. The keyboard: everything else
        // that could take the focus is disabled until the mask goes.
        m_mask->setGeometry(rect());
        m_mask->show();
        m_mask->raise();
        updateMaskHole();
        for (QWidget *widget : findChildren<QWidget *>()) {
            // Skips widgets already disabled (they stay so afterwards), widgets that take no
            // focus, and the delete button with its ancestors and descendants: disabling an
            // ancestor would disable the button too.
            if (widget == m_deleteBtn || widget == m_mask || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus
                || widget->isAncestorOf(m_deleteBtn) || m_deleteBtn->isAncestorOf(widget))
                continue;
            widget->setEnabled(false);
            // Held as QPointer so a widget destroyed while masked is skipped when the mask goes.
            m_maskedWidgets.emplace_back(widget);
        }
        // Focus moves to the delete button so the keyboard reaches the one control left usable.
        m_deleteBtn->setFocus(Qt::OtherFocusReason);
    } else {
        m_mask->hide();
        // std::exchange empties the member while the old entries are walked, so the next
        // renderMask(true) starts from an empty list.
        for (const QPointer<QWidget> &widget : std::exchange(m_maskedWidgets, {})) {
            if (widget)
                widget->setEnabled(true);
        }
        // The select-all box is enabled by whether rows are shown now, since contentsChanged
        // leaves it alone while the mask is up.
        m_selectAll->setEnabled(m_fileModel->rowCount() > 0);
    }
}

void TWContentViewController::updateMaskHole()
{
    // Nothing to cut while hidden; renderMask calls this again right after showing the mask.
    if (m_mask->isHidden())
        return;
    // The button's rectangle in the view's coordinates, shifted by the mask's position into the
    // mask's; the region mask lets clicks through there to the button.
    const QRect hole(m_deleteBtn->mapTo(this, QPoint(0, 0)), m_deleteBtn->size());
    m_mask->setMask(QRegion(m_mask->rect()).subtracted(QRegion(hole.translated(-m_mask->pos()))));
}

void TWContentViewController::updateWithRate(double rate)
{
    m_deleteBtn->updateWithRate(rate, false);
}

void TWContentViewController::showRateInvitation(bool show)
{
    m_rateInvitation->setVisible(show);
}

bool TWContentViewController::isRateInvitationShown() const
{
    return !m_rateInvitation->isHidden();
}

bool TWContentViewController::isMaskShown() const
{
    return !m_mask->isHidden();
}

void TWContentViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask follows the view's size even while hidden, and its hole follows the button, which
    // the layout may have moved.
    m_mask->setGeometry(rect());
    updateMaskHole();
}

QWidget *TWContentViewController::dialogParent()
{
    // Falls back to this view's top-level window when no dialog parent was set or the one set has
    // been destroyed.
    return m_dialogParent ? m_dialogParent.data() : window();
}

std::vector<KTFileobjPtr> TWContentViewController::checkedRecords() const
{
    std::vector<KTFileobjPtr> records;
    if (!m_list || !m_list->table())
        return records;
    // contents only: what a search hides is never touched, checked or not.
    for (const KTFileobjPtr &record : m_list->currentCategory().contents()) {
        // Only records whose check state is 1 are taken; any other value is left out.
        if (record->isChecked() == 1)
            records.push_back(record);
    }
    return records;
}

qint64 TWContentViewController::bytesToFree(const std::vector<KTFileobjPtr> &records, qint64 *itemCount)
{
    // outermostRecords gives the indices of records not inside another listed folder: folder /a of
    // 100 bytes and file /a/b of 30 give one item and 100 bytes.
    const std::vector<std::size_t> outermost = TWCleanupJob::outermostRecords(records);
    if (itemCount)
        *itemCount = qint64(outermost.size());
    qint64 total = 0;
    for (const std::size_t i : outermost)
        total += std::max<qint64>(0, records[i]->fileSize());
    return total;
}

void TWContentViewController::leaveDeleting(KTCategoryObj &category, const TitleCallback &callBack)
{
    // Clears the category's deleting flag and progress; the callback, when given, sets the button
    // back to Delete.
    category.conf().setIsDeleting(false);
    category.conf().setProgress(0.0f);
    if (callBack)
        callBack(TWMultilingualManager::LocalizedString("Delete"));
}

bool TWContentViewController::mayStartCleanup() const
{
    // The gate is optional; without one, a list with a table is all a clean-up needs.
    return m_list && m_list->table() && (!m_mayStartCleanup || m_mayStartCleanup());
}

void TWContentViewController::askToDelete(TitleCallback callBack)
{
    if (!m_list || !m_list->table())
        return;
    KTCategoryObj &category = m_list->currentCategory();
    // A press while the shown category is being deleted from stops the deletion instead of asking
    // again.
    if (category.conf().isDeleting()) {
        // The running deletion stops after the item in hand.
        emit cleanupStopRequested();
        return;
    }
    if (!mayStartCleanup())
        return;
    std::vector<KTFileobjPtr> records = checkedRecords();
    // With nothing checked, the notice opens and the category's state and the button's title are
    // reset.
    if (records.empty()) {
        TWCleanupDialogs::noSelection(dialogParent(), false)->open();
        leaveDeleting(category, callBack);
        return;
    }
    // start marks the category deleting, retitles the button Stop, raises the mask through
    // showDeletingState and emits the request; it runs now or when the question is answered.
    const auto start = [this, &category](const std::vector<KTFileobjPtr> &confirmed, TitleCallback cb) {
        category.conf().setIsDeleting(true);
        category.conf().setProgress(0.0f);
        if (cb)
            cb(TWMultilingualManager::LocalizedString("Stop"));
        showDeletingState(category);
        emit deleteRequested(confirmed, std::move(cb));
    };
    // With the question turned off, the deletion starts at once on the records checked now.
    if (TWStoreObject::store()->is_hidden_delete_prompt()) {
        start(records, std::move(callBack));
        return;
    }
    // The question states the bytes freed by the records checked now, each byte once.
    QMessageBox *box = TWCleanupDialogs::deleteConfirmation(dialogParent(), bytesToFree(records));
    // The sheet is window-modal: the lists cannot change until it closes.
    connect(box, &QMessageBox::finished, this,
            [this, box, &category, start, records = std::move(records), callBack = std::move(callBack)](int) {
                // Turning the question off is stored whatever button closed it.
                if (TWCleanupDialogs::suppressionChecked(box)) {
                    TWStoreObject::store()->setIs_hidden_delete_prompt(true);
                    emit settingsChanged();
                }
                // The gate is asked again, since a scan or clean-up may have begun while the
                // question was open.
                if (TWCleanupDialogs::confirmedDelete(box) && mayStartCleanup())
                    start(records, callBack);
                else
                    leaveDeleting(category, callBack);
            });
    box->open();
}

void TWContentViewController::askToMove()
{
    if (!mayStartCleanup())
        return;
    if (checkedRecords().empty()) {
        TWCleanupDialogs::noSelection(dialogParent(), true)->open();
        return;
    }
    if (!m_moveChooser) {
        // Made on first use and parented to the dialog parent of that moment; later calls reopen
        // the same dialog.
        m_moveChooser = new QFileDialog(dialogParent());
        m_moveChooser->setObjectName(QStringLiteral("handlePanel"));
        m_moveChooser->setWindowModality(Qt::WindowModal);
        m_moveChooser->setFileMode(QFileDialog::Directory);
        m_moveChooser->setOption(QFileDialog::ShowDirsOnly, true);
        m_moveChooser->setAcceptMode(QFileDialog::AcceptOpen);
        m_moveChooser->setLabelText(QFileDialog::Accept, TWMultilingualManager::LocalizedString("Confirm"));
        m_moveChooser->setWindowTitle(TWMultilingualManager::LocalizedString("Move To..."));
        // Connected once, with the chooser, so each answer is handled once.
        connect(m_moveChooser, &QDialog::finished, this, [this](int result) {
            const QStringList chosen = m_moveChooser->selectedFiles();
            // Cancel, an empty choice or a closed gate ends the move quietly.
            if (result != QDialog::Accepted || chosen.isEmpty() || !mayStartCleanup())
                return;
            // Taken again now: the chooser is window-modal, so this is the
            // selection the user pressed the button on.
            const std::vector<KTFileobjPtr> records = checkedRecords();
            if (records.empty())
                return;
            // Converted to the local 8-bit form, the same form as the records' paths.
            const QByteArray destination = QFile::encodeName(chosen.constFirst());
            // The sheet opens before the request is emitted, so any progress the receiver reports
            // lands on an open sheet.
            showCleanupSheet(TWMultilingualManager::LocalizedString("Moving %1 to %2")
                                 .arg(TWTextFormat::itemCountString(qint64(records.size())), QFile::decodeName(destination)));
            emit moveRequested(records, destination);
        });
    }
    m_moveChooser->open();
}

void TWContentViewController::askToTrash()
{
    if (!mayStartCleanup())
        return;
    const std::vector<KTFileobjPtr> records = checkedRecords();
    if (records.empty()) {
        TWCleanupDialogs::noSelection(dialogParent(), true)->open();
        return;
    }
    qint64 itemCount = 0;
    // itemCount takes the outermost items, so a folder and what it holds count once in the
    // question.
    const qint64 bytes = bytesToFree(records, &itemCount);
    QMessageBox *box = TWCleanupDialogs::trashConfirmation(dialogParent(), itemCount, bytes);
    connect(box, &QMessageBox::finished, this, [this, box](int) {
        // A refusal or a closed gate ends here without a sheet or a request.
        if (!TWCleanupDialogs::confirmedTrash(box) || !mayStartCleanup())
            return;
        // Taken again now: the question is window-modal, so this is the
        // selection the user pressed the button on.
        const std::vector<KTFileobjPtr> confirmed = checkedRecords();
        if (confirmed.empty())
            return;
        showCleanupSheet(TWMultilingualManager::LocalizedString("Moving %1 to the Trash")
                             .arg(TWTextFormat::itemCountString(qint64(confirmed.size()))));
        emit trashRequested(confirmed);
    });
    box->open();
}

void TWContentViewController::showCleanupSheet(const QString &heading)
{
    if (!m_cleanupSheet) {
        // Made once, on the dialog parent of first use; its stop button emits the stop request and
        // hides the sheet at once.
        m_cleanupSheet = new TWProgressController(dialogParent());
        connect(m_cleanupSheet, &TWProgressController::stopHandleOf, this, [this](TWProgressController *sheet) {
            emit cleanupStopRequested();
            sheet->hide();
        });
    }
    m_cleanupSheet->setHeading(heading);
    // Each new heading starts the bar at 0.
    m_cleanupSheet->setProgress(0.0);
    m_cleanupSheet->open();
}

void TWContentViewController::setCleanupSheetProgress(double percent)
{
    // Progress before the first showCleanupSheet is dropped.
    if (m_cleanupSheet)
        m_cleanupSheet->setProgress(percent);
}

void TWContentViewController::hideCleanupSheet()
{
    if (m_cleanupSheet)
        m_cleanupSheet->hide();
}

void TWContentViewController::showCleanupEnd(TWCleanupJob::Action action,
                                             const std::vector<TWCleanupDialogs::Failure> &failures,
                                             const QString &tallyError)
{
    QPointer<QWidget> parent(dialogParent());
    std::function<void()> warnAboutTally;
    // Said once a session: the same reason after every deletion would nag.
    if (!tallyError.isEmpty() && !m_tallyWarningShown) {
        m_tallyWarningShown = true;
        // parent is a QPointer: if the dialog parent is gone by the time the warning is due, it is
        // skipped.
        warnAboutTally = [parent, tallyError] {
            if (parent)
                TWCleanupDialogs::tallyNotSaved(parent, tallyError)->open();
        };
    }
    if (!failures.empty()) {
        // Trash failures get their own summary; move and delete share one, told apart by the flag.
        QMessageBox *summary = action == TWCleanupJob::Action::Trash
                                   ? TWCleanupDialogs::trashFailureSummary(parent, failures)
                                   : TWCleanupDialogs::failureSummary(parent, action == TWCleanupJob::Action::Move, failures);
        // One sheet at a time: the tally's warning follows the summary.
        if (warnAboutTally)
            connect(summary, &QDialog::finished, this, std::exchange(warnAboutTally, nullptr));
        summary->open();
    }
    // With no failures, the warning opens at once.
    if (warnAboutTally)
        warnAboutTally();
}

void TWContentViewController::setDeletionProgress(KTCategoryObj &category, double progress)
{
    // Stored on the category whichever one is shown; the ring moves only for the current one.
    category.conf().setProgress(float(progress));
    // Compared by address: the same category object, not an equal one.
    if (m_list && m_list->table() && &category == &m_list->currentCategory())
        updateWithRate(progress);
}

void TWContentViewController::showDeletingState(KTCategoryObj &category)
{
    // A deletion from a category not shown leaves the mask as it is.
    if (m_list && m_list->table() && &category == &m_list->currentCategory())
        renderMask(category.conf().isDeleting());
}

void TWContentViewController::endDeletion(KTCategoryObj &category, const TitleCallback &callBack)
{
    // The flag is cleared first, so showDeletingState then lowers the mask when this category is
    // shown.
    leaveDeleting(category, callBack);
    updateWithRate(0.0);
    showDeletingState(category);
}

void TWContentViewController::showRateInvitationLater()
{
    // The view is the timer's context, so the call is dropped if the view is destroyed within the
    // second.
    QTimer::singleShot(1000, this, [this] { showRateInvitation(true); });
}
