#include "results/ResultsView.h"

#include "controls/BottomBar.h"
#include "controls/RoundButton.h"
#include "controls/ScanProblems.h"
#include "controls/SidePanel.h"
#include "controls/SurfacePainting.h"
#include "controls/TopBar.h"
#include "controls/TranslatedCheckBox.h"
#include "controls/TranslatedComboBox.h"
#include "results/CategoryListModel.h"
#include "results/CategoryListView.h"
#include "results/CategoryRowDelegate.h"
#include "results/FileListArea.h"
#include "results/FileListModel.h"
#include "results/FileListView.h"
#include "results/FileRowDelegate.h"
#include "results/MoveProgressDialog.h"
#include "results/PreviewItem.h"
#include "results/PreviewView.h"
#include "results/ResultList.h"
#include "results/ThumbnailLoader.h"
#include "settings/SettingsRecord.h"
#include "support/TextFormat.h"
#include "support/Translations.h"
#include "theme/Appearance.h"
#include "theme/Icons.h"
#include "theme/Palette.h"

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

namespace tarnwick {

ResultsView::ResultsView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ResultsView"));
    m_categoryModel = new CategoryListModel(this);
    m_fileModel = new FileListModel(this);

    // Top bar: back, what was scanned, and the search field.
    auto *topBar = new BottomBar(this);
    topBar->setObjectName(QStringLiteral("topBar"));
    auto *top = new QHBoxLayout(topBar);
    top->setContentsMargins(12, 8, 16, 8);
    m_backButton = new QToolButton(topBar);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setText(Translations::localized("Back"));
    m_backButton->setToolTip(Translations::localized("Back") + QStringLiteral(" (Alt+Left)"));
    m_backButton->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
    m_backButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_backButton->setAutoRaise(true);
    connect(m_backButton, &QToolButton::clicked, this, &ResultsView::backRequested);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_header = new QLabel(Translations::localized("Scan Results"), topBar);
    QFont headerFont = m_header->font();
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.2);
    headerFont.setWeight(QFont::DemiBold);
    m_header->setFont(headerFont);
    m_scanned = new QLabel(topBar);
    m_scanned->setObjectName(QStringLiteral("scannedLabel"));
    m_scanned->setTextFormat(Qt::PlainText);
    titles->addWidget(m_header);
    titles->addWidget(m_scanned);
    m_searchField = new QLineEdit(topBar);
    m_searchField->setObjectName(QStringLiteral("search_field"));
    m_searchField->setPlaceholderText(Translations::localized("Search"));
    m_searchField->setClearButtonEnabled(true);
    // A magnifier in the text colour, so the field reads as a search field
    // in either palette; the desktop's own icon where it has one.
    {
        QIcon find = QIcon::fromTheme(QStringLiteral("edit-find"));
        if (find.isNull())
            find = QIcon(QPixmap::fromImage(
                Icons::categoryIcon(QStringLiteral("search"), 32, m_searchField->palette().color(QPalette::PlaceholderText))));
        m_searchField->addAction(find, QLineEdit::LeadingPosition);
    }
    m_searchField->setMinimumWidth(200);
    m_searchField->setMaximumWidth(280);
    m_searchField->setToolTip(Translations::localized("Search") + QStringLiteral(" (Ctrl+F)"));
    top->addWidget(m_backButton);
    top->addSpacing(8);
    top->addLayout(titles, 1);
    top->addWidget(m_searchField);

    // Left: the categories on the side panel.
    auto *left = new SidePanel(this);
    left->setObjectName(QStringLiteral("leftArea"));
    left->setFixedWidth(230);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 8, 1, 8);
    m_featureTable = new CategoryListView(left);
    m_featureTable->setObjectName(QStringLiteral("featureTable"));
    m_featureTable->setModel(m_categoryModel);
    m_featureTable->setItemDelegate(new CategoryRowDelegate(m_featureTable));
    leftLayout->addWidget(m_featureTable);

    // Middle: list tools, the file list, and the preview beside it.
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(16, 6, 16, 6);
    m_selectAll = new TranslatedCheckBox(QStringLiteral("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("select_all_btn"));
    // In SortKey order: the index is the key.
    m_sortPop = new TranslatedComboBox({QStringLiteral("Sort by Name"), QStringLiteral("Sort by Size"),
                                        QStringLiteral("Sort by Date Added"), QStringLiteral("Sort by Last Used"),
                                        QStringLiteral("Sort by Kind")},
                                       this);
    m_sortPop->setObjectName(QStringLiteral("sort_pop_btn"));
    tools->addWidget(m_selectAll);
    tools->addStretch();
    tools->addWidget(m_sortPop);

    m_contentSuperView = new FileListArea(this);
    m_contentSuperView->setObjectName(QStringLiteral("contentSuperView"));
    m_contentTable = new FileListView(m_contentSuperView);
    m_contentTable->setObjectName(QStringLiteral("contentTable"));
    m_contentTable->setModel(m_fileModel);
    m_fileCell = new FileRowDelegate(m_contentTable);
    m_contentTable->setItemDelegate(m_fileCell);
    m_contentSuperView->setContent(m_contentTable);

    m_previewSuper = new QWidget(this);
    m_previewSuper->setObjectName(QStringLiteral("previewSuper"));
    m_previewSuper->setMinimumWidth(240);
    m_previewSuper->setMaximumWidth(360);
    auto *previewLayout = new QVBoxLayout(m_previewSuper);
    previewLayout->setContentsMargins(8, 8, 16, 8);
    m_preview = new PreviewView(m_previewSuper);
    m_preview->setObjectName(QStringLiteral("preview"));
    previewLayout->addWidget(m_preview);

    // Thumbnails for the rows that are painted, made off the UI thread.
    m_thumbnails = new ThumbnailLoader(this);
    m_fileCell->setIconProvider([this](const QModelIndex &index) { return iconOf(index); });
    connect(m_thumbnails, &ThumbnailLoader::thumbnailReady, this,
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
    auto *bottomBar = new TopBar(this);
    bottomBar->setObjectName(QStringLiteral("bottomBar"));
    auto *bottom = new QHBoxLayout(bottomBar);
    bottom->setContentsMargins(16, 2, 16, 2);
    m_scanProblems = new QLabel(bottomBar);
    m_scanProblems->setObjectName(QStringLiteral("scanProblems"));
    m_scanProblems->setWordWrap(true);
    m_scanProblems->setTextFormat(Qt::PlainText);
    m_scanProblems->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_scanProblems->hide();
    m_moveButton = new QPushButton(Translations::localized("Move To..."), bottomBar);
    m_moveButton->setObjectName(QStringLiteral("moveBtn"));
    m_moveButton->setToolTip(Translations::localized("Moves the checked items into a folder you choose."));
    m_trashButton = new QPushButton(Translations::localized("Move to Trash"), bottomBar);
    m_trashButton->setObjectName(QStringLiteral("trashBtn"));
    m_trashButton->setToolTip(
        Translations::localized("Moves the checked items to the Trash, from where they can be put back."));
    m_trashButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_trashButton, &QPushButton::clicked, this, &ResultsView::askToTrash);
    m_deleteButton = new RoundButton(bottomBar);
    m_deleteButton->setObjectName(QStringLiteral("deleteBtn"));
    m_deleteButton->setTitle(Translations::localized("Delete"));
    m_deleteButton->setFixedSize(96, 96);
    m_deleteButton->setListener(this);
    connect(m_moveButton, &QPushButton::clicked, this, &ResultsView::askToMove);
    m_deleteButton->setToolTip(Translations::localized("Deletes the checked items permanently."));
    m_moveButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Shown once, after enough clean-ups; never in the way of the buttons.
    m_rateInvitation = new QWidget(bottomBar);
    m_rateInvitation->setObjectName(QStringLiteral("rateInvitation"));
    auto *rate = new QHBoxLayout(m_rateInvitation);
    rate->setContentsMargins(0, 0, 0, 0);
    rate->setSpacing(6);
    auto *rateText = new QLabel(Translations::localized("Is Tarnwick useful to you?"), m_rateInvitation);
    auto *rateLink = new QPushButton(Translations::localized("Rate or Send Feedback..."), m_rateInvitation);
    rateLink->setObjectName(QStringLiteral("rateLink"));
    rateLink->setFlat(true);
    rateLink->setCursor(Qt::PointingHandCursor);
    auto *rateClose = new QToolButton(m_rateInvitation);
    rateClose->setObjectName(QStringLiteral("rateClose"));
    rateClose->setAutoRaise(true);
    rateClose->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    rateClose->setText(QStringLiteral("×"));
    rateClose->setToolTip(Translations::localized("Don't show this again"));
    rateClose->setAccessibleName(rateClose->toolTip());
    rate->addWidget(rateText);
    rate->addWidget(rateLink);
    rate->addWidget(rateClose);
    m_rateInvitation->hide();
    connect(rateLink, &QPushButton::clicked, this, [this] {
        showRateInvitation(false);
        emit rateLinkActivated();
    });
    connect(rateClose, &QToolButton::clicked, this, [this] {
        showRateInvitation(false);
        emit rateInvitationDismissed();
    });
    bottom->addWidget(m_scanProblems, 1);
    bottom->addWidget(m_rateInvitation);
    bottom->addStretch();
    bottom->addWidget(m_moveButton, 0, Qt::AlignVCenter);
    bottom->addSpacing(8);
    bottom->addWidget(m_trashButton, 0, Qt::AlignVCenter);
    bottom->addSpacing(8);
    bottom->addWidget(m_deleteButton, 0, Qt::AlignVCenter);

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

    m_mask = new QWidget(this);
    m_mask->setObjectName(QStringLiteral("mask"));
    m_mask->setAutoFillBackground(true);
    QPalette maskPalette = m_mask->palette();
    maskPalette.setColor(
        QPalette::Window, Palette::colourFor(Palette::Surface::ResultsMask, Appearance::isDarkUI(this), maskPalette));
    m_mask->setPalette(maskPalette);
    m_mask->hide();
    m_mask->installEventFilter(this);

    // The user's actions go to the result list; what it changes comes back
    // through the models.
    connect(m_featureTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_list && m_list->table())
                    m_list->selectCategory(current.isValid() ? current.row() : -1);
            });
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_list && m_list->table())
            m_list->beginSearch(text);
    });
    // The clear button sets the text without an edit.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty() && m_list && m_list->table() && !m_list->currentCategory().browsing().keyWord().isEmpty())
            m_list->beginSearch(text);
    });
    connect(m_contentSuperView, &FileListArea::clearSearchRequested, this, [this] {
        m_searchField->clear();
        m_searchField->setFocus();
    });
    connect(m_sortPop, &QComboBox::activated, this, [this](int index) {
        if (m_list && m_list->table())
            m_list->setSortIndex(index);
    });
    connect(m_selectAll, &QCheckBox::clicked, this, [this](bool on) {
        if (m_list && m_list->table())
            m_list->setIsSelectAll(on);
    });
    connect(m_contentTable, &FileListView::activatedRow, this, [this](const QModelIndex &index) {
        if (const QByteArray path = pathAt(index); !path.isEmpty())
            emit openRequested(path);
    });
    connect(m_contentTable, &FileListView::toggleCheckRequested, this, [this](const QModelIndex &index) {
        const bool on = Qt::CheckState(index.data(Qt::CheckStateRole).toInt()) != Qt::Checked;
        m_fileModel->setData(index, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    });
    connect(m_fileCell, &FileRowDelegate::revealRequested, this, [this](const QModelIndex &index) {
        if (const QByteArray path = pathAt(index); !path.isEmpty())
            emit revealRequested(path);
    });
    connect(m_contentTable, &QWidget::customContextMenuRequested, this, &ResultsView::showContextMenu);
    connect(m_contentTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showPreviewOf(current); });

    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_searchField->setFocus();
        m_searchField->selectAll();
    });
    auto *back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    connect(back, &QShortcut::activated, this, [this] {
        if (!isMaskShown())
            emit backRequested();
    });
}

ResultsView::~ResultsView() = default;

void ResultsView::setResultList(ResultList *list)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_categoryModel->setResultList(list);
    m_fileModel->setResultList(list);
    if (!m_list)
        return;
    connect(m_list, &ResultList::currentCategoryChanged, this, &ResultsView::showCurrentCategory);
    connect(m_list, &ResultList::contentsAboutToBeReset, m_contentTable, &FileListView::rememberSelection);
    connect(m_list, &ResultList::contentsReset, this, &ResultsView::contentsChanged);
    connect(m_list, &ResultList::sortIndexChanged, this, [this](qint64 index) {
        m_sortPop->setCurrentIndex(int(index));
    });
    connect(m_list, &ResultList::isSelectAllChanged, m_selectAll, &QCheckBox::setChecked);
}

void ResultsView::setResult(const ScanResult &result)
{
    m_result = result;
    QStringList roots;
    for (const QByteArray &root : m_result.roots)
        roots << QFile::decodeName(root);
    m_scanned->setText(roots.isEmpty() ? QString()
                                       : Translations::localized("%1 — %2 on disk")
                                             .arg(roots.join(QStringLiteral(", ")),
                                                  TextFormat::decimalSizeString(realTotalOf(m_result))));
    m_scanned->setToolTip(roots.join(QLatin1Char('\n')));

    QString problems = ScanProblems::text(m_result.failures);
    if (m_result.stopped)
        problems = Translations::localized("The scan was stopped, so these results are incomplete.")
            + (problems.isEmpty() ? QString() : QStringLiteral("\n") + problems);
    m_scanProblems->setText(problems);
    m_scanProblems->setVisible(!problems.isEmpty());

    reloadCategories();
    if (m_categoryModel->rowCount() > 0 && !m_featureTable->currentIndex().isValid())
        m_featureTable->setCurrentIndex(m_categoryModel->index(0));
    showCurrentCategory();
}

void ResultsView::reloadCategories()
{
    m_featureTable->viewport()->update();
}

qint64 ResultsView::realTotalOf(const ScanResult &result)
{
    if (!result.table)
        return 0;
    // Through the records' folder nodes: a path is never made, and a deep
    // record is told from a root's own in at most the root's length.
    const auto isRoot = [&result](const PathNode *folder) {
        return folder && std::any_of(result.roots.begin(), result.roots.end(),
                                     [folder](const QByteArray &root) { return folder->hasPath(root); });
    };
    qint64 total = 0;
    for (qint64 type = CategoryTable::Images; type <= CategoryTable::Other; ++type) {
        const Category &category = result.table->at(type);
        for (const auto *list : {&category.contents(), &category.tempContents()})
            for (const FileRecordPtr &record : *list)
                if (record->pathNode() && isRoot(record->pathNode()->folder()))
                    total += record->fileSize();
    }
    return total;
}

void ResultsView::showCurrentCategory()
{
    if (!m_list || !m_list->table())
        return;
    const Category &category = m_list->currentCategory();
    // The list's row follows a category chosen elsewhere than by a click.
    if (const qint64 row = m_list->selectedRow(); row >= 0 && m_featureTable->currentIndex().row() != row)
        m_featureTable->setCurrentIndex(m_featureTable->model()->index(int(row), 0));
    m_searchField->setText(category.browsing().keyWord());
    m_sortPop->setCurrentIndex(int(m_list->sortIndex()));
    m_selectAll->setChecked(m_list->isSelectAll());
    contentsChanged();
    // The mask stands over a category while it is being deleted from, and
    // only then.
    setMasked(category.browsing().isDeleting());
}

void ResultsView::contentsChanged()
{
    // Rows that scrolled away or left the list need no thumbnail any more.
    m_thumbnails->cancelPending();
    m_contentTable->reloadKeepingSelection(true);
    showPreviewOf(m_contentTable->currentIndex());
    if (!m_list || !m_list->table())
        return;
    const bool empty = m_fileModel->rowCount() == 0;
    m_contentSuperView->showEmpty(empty, empty ? m_list->currentCategory().browsing().keyWord() : QString());
    // Under the mask the box stays off until the mask goes.
    if (!isMaskShown())
        m_selectAll->setEnabled(!empty);
    m_selectAll->setChecked(m_list->isSelectAll());
    reloadCategories();
}

void ResultsView::showPreviewOf(const QModelIndex &index)
{
    const FileRecord *record = m_fileModel->recordAt(index.isValid() ? index.row() : -1);
    if (record)
        m_preview->setPreviewItem(PreviewItem::of(*record));
    else
        m_preview->clearPreview();
    emit previewRequested(record ? record->filePath() : QByteArray());
}

QIcon ResultsView::iconOf(const QModelIndex &index)
{
    if (index.data(FileListModel::TypeRole).toByteArray().startsWith("image/")) {
        const QByteArray path = pathAt(index);
        const int pixels = qRound(40 * devicePixelRatioF());
        const QImage thumbnail = m_thumbnails->cachedThumbnail(path, pixels);
        if (!thumbnail.isNull())
            return QIcon(QPixmap::fromImage(thumbnail));
        if (!m_thumbnails->hasFailed(path, pixels))
            m_thumbnails->requestThumbnail(path, pixels);
    }
    return QIcon(); // the delegate shows the type's icon
}

QByteArray ResultsView::pathAt(const QModelIndex &index) const
{
    return index.isValid() ? index.data(FileListModel::PathRole).toByteArray() : QByteArray();
}

void ResultsView::showContextMenu(const QPoint &at)
{
    const QModelIndex index = m_contentTable->indexAt(at);
    if (!index.isValid())
        return;
    const QByteArray path = pathAt(index);
    QMenu menu(this);
    menu.addAction(Translations::localized("Open"), this, [this, path] { emit openRequested(path); });
    menu.addAction(Translations::localized("Show in Folder"), this, [this, path] { emit revealRequested(path); });
    menu.addAction(Translations::localized("Copy Path"), this, [path] { QApplication::clipboard()->setText(QFile::decodeName(path)); });
    menu.addSeparator();
    const bool checked = Qt::CheckState(index.data(Qt::CheckStateRole).toInt()) == Qt::Checked;
    menu.addAction(checked ? Translations::localized("Uncheck") : Translations::localized("Check"), this, [this, index, checked] {
        m_fileModel->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    });
    menu.exec(m_contentTable->viewport()->mapToGlobal(at));
}

void ResultsView::keyPressEvent(QKeyEvent *event)
{
    // Escape clears a search first, and goes back when there is none; not
    // while the mask is up: the deletion under it must end first.
    if (event->key() == Qt::Key_Escape) {
        if (isMaskShown()) {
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

bool ResultsView::eventFilter(QObject *watched, QEvent *event)
{
    // The mask swallows every click, and a drag on it moves the window.
    if (watched == m_mask && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick
                              || event->type() == QEvent::MouseButtonRelease)) {
        if (event->type() == QEvent::MouseButtonPress)
            SurfacePainting::startWindowMove(m_mask, static_cast<QMouseEvent *>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ResultsView::roundButtonClicked(TitleCallback callBack)
{
    askToDelete(std::move(callBack));
}

void ResultsView::setMasked(bool masked)
{
    if (masked == isMaskShown())
        return;
    if (masked) {
        // The mouse: the mask lies over everything and swallows clicks, with
        // a hole where the delete button is. The keyboard: everything else
        // that could take the focus is disabled until the mask goes.
        m_mask->setGeometry(rect());
        m_mask->show();
        m_mask->raise();
        updateMaskHole();
        for (QWidget *widget : findChildren<QWidget *>()) {
            if (widget == m_deleteButton || widget == m_mask || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus
                || widget->isAncestorOf(m_deleteButton) || m_deleteButton->isAncestorOf(widget))
                continue;
            widget->setEnabled(false);
            m_maskedWidgets.emplace_back(widget);
        }
        m_deleteButton->setFocus(Qt::OtherFocusReason);
    } else {
        m_mask->hide();
        for (const QPointer<QWidget> &widget : std::exchange(m_maskedWidgets, {})) {
            if (widget)
                widget->setEnabled(true);
        }
        m_selectAll->setEnabled(m_fileModel->rowCount() > 0);
    }
}

void ResultsView::updateMaskHole()
{
    if (m_mask->isHidden())
        return;
    const QRect hole(m_deleteButton->mapTo(this, QPoint(0, 0)), m_deleteButton->size());
    m_mask->setMask(QRegion(m_mask->rect()).subtracted(QRegion(hole.translated(-m_mask->pos()))));
}

void ResultsView::showProgress(double rate)
{
    m_deleteButton->showProgress(rate, false);
}

void ResultsView::showRateInvitation(bool show)
{
    m_rateInvitation->setVisible(show);
}

bool ResultsView::isRateInvitationShown() const
{
    return !m_rateInvitation->isHidden();
}

bool ResultsView::isMaskShown() const
{
    return !m_mask->isHidden();
}

void ResultsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_mask->setGeometry(rect());
    updateMaskHole();
}

QWidget *ResultsView::dialogParent()
{
    return m_dialogParent ? m_dialogParent.data() : window();
}

std::vector<FileRecordPtr> ResultsView::checkedRecords() const
{
    std::vector<FileRecordPtr> records;
    if (!m_list || !m_list->table())
        return records;
    // contents only: what a search hides is never touched, checked or not.
    for (const FileRecordPtr &record : m_list->currentCategory().contents()) {
        if (record->isChecked() == 1)
            records.push_back(record);
    }
    return records;
}

qint64 ResultsView::bytesToFree(const std::vector<FileRecordPtr> &records, qint64 *itemCount)
{
    const std::vector<std::size_t> outermost = CleanupJob::outermostRecords(records);
    if (itemCount)
        *itemCount = qint64(outermost.size());
    qint64 total = 0;
    for (const std::size_t i : outermost)
        total += std::max<qint64>(0, records[i]->fileSize());
    return total;
}

void ResultsView::leaveDeleting(Category &category, const TitleCallback &callBack)
{
    category.browsing().setIsDeleting(false);
    category.browsing().setProgress(0.0f);
    if (callBack)
        callBack(Translations::localized("Delete"));
}

bool ResultsView::mayStartCleanup() const
{
    return m_list && m_list->table() && (!m_mayStartCleanup || m_mayStartCleanup());
}

void ResultsView::askToDelete(TitleCallback callBack)
{
    if (!m_list || !m_list->table())
        return;
    Category &category = m_list->currentCategory();
    if (category.browsing().isDeleting()) {
        // The running deletion stops after the item in hand.
        emit cleanupStopRequested();
        return;
    }
    if (!mayStartCleanup())
        return;
    std::vector<FileRecordPtr> records = checkedRecords();
    if (records.empty()) {
        CleanupDialogs::noSelection(dialogParent(), false)->open();
        leaveDeleting(category, callBack);
        return;
    }
    const auto start = [this, &category](const std::vector<FileRecordPtr> &confirmed, TitleCallback cb) {
        category.browsing().setIsDeleting(true);
        category.browsing().setProgress(0.0f);
        if (cb)
            cb(Translations::localized("Stop"));
        showDeletingState(category);
        emit deleteRequested(confirmed, std::move(cb));
    };
    if (SettingsRecord::store()->hideDeletePrompt()) {
        start(records, std::move(callBack));
        return;
    }
    QMessageBox *box = CleanupDialogs::deleteConfirmation(dialogParent(), bytesToFree(records));
    // The sheet is window-modal: the lists cannot change until it closes.
    connect(box, &QMessageBox::finished, this,
            [this, box, &category, start, records = std::move(records), callBack = std::move(callBack)](int) {
                if (CleanupDialogs::suppressionChecked(box)) {
                    SettingsRecord::store()->setHideDeletePrompt(true);
                    emit settingsChanged();
                }
                if (CleanupDialogs::confirmedDelete(box) && mayStartCleanup())
                    start(records, callBack);
                else
                    leaveDeleting(category, callBack);
            });
    box->open();
}

void ResultsView::askToMove()
{
    if (!mayStartCleanup())
        return;
    if (checkedRecords().empty()) {
        CleanupDialogs::noSelection(dialogParent(), true)->open();
        return;
    }
    if (!m_moveChooser) {
        m_moveChooser = new QFileDialog(dialogParent());
        m_moveChooser->setObjectName(QStringLiteral("handlePanel"));
        m_moveChooser->setWindowModality(Qt::WindowModal);
        m_moveChooser->setFileMode(QFileDialog::Directory);
        m_moveChooser->setOption(QFileDialog::ShowDirsOnly, true);
        m_moveChooser->setAcceptMode(QFileDialog::AcceptOpen);
        m_moveChooser->setLabelText(QFileDialog::Accept, Translations::localized("Confirm"));
        m_moveChooser->setWindowTitle(Translations::localized("Move To..."));
        connect(m_moveChooser, &QDialog::finished, this, [this](int result) {
            const QStringList chosen = m_moveChooser->selectedFiles();
            if (result != QDialog::Accepted || chosen.isEmpty() || !mayStartCleanup())
                return;
            // Taken again now: the chooser is window-modal, so this is the
            // selection the user pressed the button on.
            const std::vector<FileRecordPtr> records = checkedRecords();
            if (records.empty())
                return;
            const QByteArray destination = QFile::encodeName(chosen.constFirst());
            showCleanupSheet(Translations::localized("Moving %1 to %2")
                                 .arg(TextFormat::itemCountString(qint64(records.size())), QFile::decodeName(destination)));
            emit moveRequested(records, destination);
        });
    }
    m_moveChooser->open();
}

void ResultsView::askToTrash()
{
    if (!mayStartCleanup())
        return;
    const std::vector<FileRecordPtr> records = checkedRecords();
    if (records.empty()) {
        CleanupDialogs::noSelection(dialogParent(), true)->open();
        return;
    }
    qint64 itemCount = 0;
    const qint64 bytes = bytesToFree(records, &itemCount);
    QMessageBox *box = CleanupDialogs::trashConfirmation(dialogParent(), itemCount, bytes);
    connect(box, &QMessageBox::finished, this, [this, box](int) {
        if (!CleanupDialogs::confirmedTrash(box) || !mayStartCleanup())
            return;
        // Taken again now: the question is window-modal, so this is the
        // selection the user pressed the button on.
        const std::vector<FileRecordPtr> confirmed = checkedRecords();
        if (confirmed.empty())
            return;
        showCleanupSheet(Translations::localized("Moving %1 to the Trash")
                             .arg(TextFormat::itemCountString(qint64(confirmed.size()))));
        emit trashRequested(confirmed);
    });
    box->open();
}

void ResultsView::showCleanupSheet(const QString &heading)
{
    if (!m_cleanupSheet) {
        m_cleanupSheet = new MoveProgressDialog(dialogParent());
        connect(m_cleanupSheet, &MoveProgressDialog::stopHandleOf, this, [this](MoveProgressDialog *sheet) {
            emit cleanupStopRequested();
            sheet->hide();
        });
    }
    m_cleanupSheet->setHeading(heading);
    m_cleanupSheet->setProgress(0.0);
    m_cleanupSheet->open();
}

void ResultsView::setCleanupSheetProgress(double percent)
{
    if (m_cleanupSheet)
        m_cleanupSheet->setProgress(percent);
}

void ResultsView::hideCleanupSheet()
{
    if (m_cleanupSheet)
        m_cleanupSheet->hide();
}

void ResultsView::showCleanupEnd(CleanupJob::Action action, const std::vector<CleanupDialogs::Failure> &failures,
                                 const QString &tallyError)
{
    QPointer<QWidget> parent(dialogParent());
    std::function<void()> warnAboutTally;
    // Said once a session: the same reason after every deletion would nag.
    if (!tallyError.isEmpty() && !m_tallyWarningShown) {
        m_tallyWarningShown = true;
        warnAboutTally = [parent, tallyError] {
            if (parent)
                CleanupDialogs::tallyNotSaved(parent, tallyError)->open();
        };
    }
    if (!failures.empty()) {
        QMessageBox *summary = action == CleanupJob::Action::Trash
                                   ? CleanupDialogs::trashFailureSummary(parent, failures)
                                   : CleanupDialogs::failureSummary(parent, action == CleanupJob::Action::Move, failures);
        // One sheet at a time: the tally's warning follows the summary.
        if (warnAboutTally)
            connect(summary, &QDialog::finished, this, std::exchange(warnAboutTally, nullptr));
        summary->open();
    }
    if (warnAboutTally)
        warnAboutTally();
}

void ResultsView::setDeletionProgress(Category &category, double progress)
{
    category.browsing().setProgress(float(progress));
    if (m_list && m_list->table() && &category == &m_list->currentCategory())
        showProgress(progress);
}

void ResultsView::showDeletingState(const Category &category)
{
    if (m_list && m_list->table() && &category == &m_list->currentCategory())
        setMasked(category.browsing().isDeleting());
}

void ResultsView::endDeletion(Category &category, const TitleCallback &callBack)
{
    leaveDeleting(category, callBack);
    showProgress(0.0);
    showDeletingState(category);
}

void ResultsView::showRateInvitationLater()
{
    QTimer::singleShot(1000, this, [this] { showRateInvitation(true); });
}

} // namespace tarnwick
