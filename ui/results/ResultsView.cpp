/*
 * Builds and runs the results screen: categories on the left, the file list with its tools,
 * selection bar and preview in the middle, and the move, trash and delete controls at the bottom.
 * The view keeps little state of its own: user actions go to the ResultList set by setResultList,
 * and its signals (category, contents, sort, checks) come back to refresh the controls. Every
 * handler that reads the list first checks that a list with a table is set. Cleanups are asked for
 * here and sent out as deleteRequested, trashRequested or moveRequested; their owner reports
 * progress and the end through setDeletionProgress, endDeletion, hideCleanupSheet and
 * showCleanupEnd. While a deletion runs, a mask covers the view except the delete button, and the
 * checked-count cache m_checkedInTable waits until the mask goes.
 */
#include "results/ResultsView.h"

#include "controls/AccessibleClasses.h"
#include "controls/BottomBar.h"
#include "controls/RoundButton.h"
#include "controls/ScanProblems.h"
#include "controls/SidePanel.h"
#include "controls/SurfacePainting.h"
#include "controls/TopBar.h"
#include "controls/TranslatedCheckBox.h"
#include "controls/TranslatedComboBox.h"
#include "desktop/UserFolders.h"
#include "results/CategoryListModel.h"
#include "results/CheckedItems.h"
#include "results/CategoryListView.h"
#include "results/CategoryRowDelegate.h"
#include "results/FileListArea.h"
#include "results/FileListModel.h"
#include "results/FileListView.h"
#include "results/FileRowDelegate.h"
#include "results/FolderSizes.h"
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
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace tarnwick {

namespace {

// The selection bar continues the list it counts: the same surface, set
// off by a hairline.
class SelectionBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Fills the whole bar, then draws a one-pixel line along its top edge.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Read on every paint, so a switch between light and dark shows at the next repaint with
        // nothing cached.
        const bool dark = Appearance::isDarkUI(this);
        painter.fillRect(rect(), Palette::colourFor(Palette::Surface::ContentArea, dark, palette()));
        QColor line = palette().color(QPalette::WindowText);
        // A faint line in either palette: dark text gives a light grey line on a light surface,
        // light text a dim line on a dark one.
        line.setAlphaF(0.15);
        painter.fillRect(QRect(0, 0, width(), 1), line);
    }
};

} // namespace

// Builds the widgets top to bottom, then wires them up. The list arrives later through
// setResultList, so until then every control checks m_list and its table and does nothing.
ResultsView::ResultsView(QWidget *parent)
    : QWidget(parent)
{
    // A named region: a screen reader says what the results are as the focus
    // comes into them (see showScannedTotal).
    AccessibleClasses::readAs(staticMetaObject.className(), QAccessible::Grouping);
    setObjectName(QStringLiteral("ResultsView"));
    // Both models belong to the view and live as long as it does; setResultList hands them the
    // list.
    m_categoryModel = new CategoryListModel(this);
    m_fileModel = new FileListModel(this);

    // Top bar: back, what was scanned, and the search field.
    auto *topBar = new BottomBar(this, Palette::Surface::TopBar);
    topBar->setObjectName(QStringLiteral("topBar"));
    auto *top = new QHBoxLayout(topBar);
    top->setContentsMargins(12, 8, 16, 8);
    m_backButton = new QToolButton(topBar);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setText(Translations::localized("Back"));
    // The shortcut named here is the Alt+Left QShortcut made at the end of the constructor.
    m_backButton->setToolTip(Translations::localized("Back") + QStringLiteral(" (Alt+Left)"));
    m_backButton->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
    m_backButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_backButton->setAutoRaise(true);
    connect(m_backButton, &QToolButton::clicked, this, &ResultsView::backRequested);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_header = new QLabel(Translations::localized("Scan Results"), topBar);
    QFont headerFont = m_header->font();
    // 1.2 times the inherited size, e.g. a 10 pt font becomes 12 pt.
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.2);
    headerFont.setWeight(QFont::DemiBold);
    m_header->setFont(headerFont);
    m_scanned = new QLabel(topBar);
    m_scanned->setObjectName(QStringLiteral("scannedLabel"));
    // Plain text, so folder names holding characters such as < or & show as they are.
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
        // fromTheme gives a null icon where the theme has none; the drawn magnifier then takes its
        // place at 32 px.
        if (find.isNull())
            find = QIcon(QPixmap::fromImage(
                Icons::categoryIcon(QStringLiteral("search"), 32, m_searchField->palette().color(QPalette::PlaceholderText))));
        m_searchField->addAction(find, QLineEdit::LeadingPosition);
    }
    m_searchField->setMinimumWidth(200);
    m_searchField->setMaximumWidth(280);
    m_searchField->setToolTip(Translations::localized("Search") + QStringLiteral(" (Ctrl+F)"));
    m_searchField->setAccessibleName(Translations::localized("Search"));
    // The field's icon buttons carry no text of their own.
    QAction *clear = m_searchField->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"));
    if (clear)
        clear->setToolTip(Translations::localized("Clear Search"));
    // Runs after addAction, so the magnifier's button already exists and gets a name as well.
    for (QToolButton *button : m_searchField->findChildren<QToolButton *>())
        button->setAccessibleName(clear && button->defaultAction() == clear ? Translations::localized("Clear Search")
                                                                            : Translations::localized("Search"));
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
    m_featureTable->setAccessibleName(Translations::localized("Categories"));
    m_featureTable->setModel(m_categoryModel);
    // Parented to the view, so the delegate goes with it.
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
    // A push button: its menu's arrow has room beside the text, as the sort
    // pop-up's has.
    m_keepOne = new QPushButton(Translations::localized("Keep One"), this);
    m_keepOne->setObjectName(QStringLiteral("keepOneButton"));
    m_keepOne->setToolTip(Translations::localized("Checks every copy but one in each group of duplicates."));
    {
        auto *menu = new QMenu(m_keepOne);
        menu->setObjectName(QStringLiteral("keepOneMenu"));
        // The English texts are the keys Translations::localized looks up.
        const std::pair<const char *, DuplicateGroups::Keep> choices[] = {
            {"Check All but the Newest in Each Group", DuplicateGroups::Keep::Newest},
            {"Check All but the Oldest in Each Group", DuplicateGroups::Keep::Oldest},
            {"Check All but the One with the Shortest Name in Each Group", DuplicateGroups::Keep::ShortestName},
        };
        for (const auto &[text, choice] : choices)
            menu->addAction(Translations::localized(text), this, [this, choice = choice] {
                if (m_list && m_list->table())
                    m_list->keepOneInEachGroup(choice);
            });
        m_keepOne->setMenu(menu);
    }
    // Hidden until updateListState shows it for the Duplicates category.
    m_keepOne->hide();
    tools->addWidget(m_keepOne);
    tools->addSpacing(8);
    tools->addWidget(m_sortPop);

    m_contentSuperView = new FileListArea(this);
    m_contentSuperView->setObjectName(QStringLiteral("contentSuperView"));
    m_contentTable = new FileListView(m_contentSuperView);
    m_contentTable->setObjectName(QStringLiteral("contentTable"));
    m_contentTable->setAccessibleName(Translations::localized("Items"));
    m_contentTable->setModel(m_fileModel);
    // Kept in a member: the icon provider and the reveal request below both go through the
    // delegate.
    m_fileCell = new FileRowDelegate(m_contentTable);
    m_contentTable->setItemDelegate(m_fileCell);
    m_contentSuperView->setContent(m_contentTable);

    // Under the list: what is checked, here and elsewhere.
    auto *selectionBar = new SelectionBar(this);
    selectionBar->setObjectName(QStringLiteral("selectionBar"));
    auto *selection = new QHBoxLayout(selectionBar);
    selection->setContentsMargins(16, 4, 16, 4);
    selection->setSpacing(4);
    m_checkedLabel = new QLabel(selectionBar);
    m_checkedLabel->setObjectName(QStringLiteral("checkedLabel"));
    m_checkedLabel->setTextFormat(Qt::PlainText);
    m_checkedElsewhere = new QPushButton(selectionBar);
    m_checkedElsewhere->setObjectName(QStringLiteral("checkedElsewhere"));
    m_checkedElsewhere->setFlat(true);
    m_checkedElsewhere->setCursor(Qt::PointingHandCursor);
    m_checkedElsewhere->setToolTip(Translations::localized("Shows the categories that have checked items."));
    // updateSelectionSummary shows it only when another category has checked items.
    m_checkedElsewhere->hide();
    connect(m_checkedElsewhere, &QPushButton::clicked, this, &ResultsView::showCheckedElsewhere);
    selection->addWidget(m_checkedLabel);
    selection->addWidget(m_checkedElsewhere);
    selection->addStretch();

    m_previewSuper = new QWidget(this);
    m_previewSuper->setObjectName(QStringLiteral("previewSuper"));
    // Between 240 and 360 px; the 3:2 stretch below shares the rest with the list.
    m_previewSuper->setMinimumWidth(240);
    m_previewSuper->setMaximumWidth(360);
    auto *previewLayout = new QVBoxLayout(m_previewSuper);
    previewLayout->setContentsMargins(8, 8, 16, 8);
    m_preview = new PreviewView(m_previewSuper);
    m_preview->setObjectName(QStringLiteral("preview"));
    previewLayout->addWidget(m_preview);

    // Thumbnails for the rows that are painted, made off the UI thread.
    m_thumbnails = new ThumbnailLoader(this);
    // The delegate asks for each painted row's icon; iconOf answers from the thumbnail cache or
    // starts a request.
    m_fileCell->setIconProvider([this](const QModelIndex &index) { return iconOf(index); });
    // A finished thumbnail repaints the whole list; the delegate asks again and now finds it in
    // the cache.
    connect(m_thumbnails, &ThumbnailLoader::thumbnailReady, this,
            [this] { m_contentTable->viewport()->update(); });

    auto *middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addLayout(tools);
    auto *lists = new QHBoxLayout;
    lists->setSpacing(0);
    auto *listColumn = new QVBoxLayout;
    listColumn->setSpacing(0);
    listColumn->addWidget(m_contentSuperView, 1);
    listColumn->addWidget(selectionBar);
    lists->addLayout(listColumn, 3);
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
    // Selectable, so the reasons a scan left items out can be copied.
    m_scanProblems->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_scanProblems->hide();
    m_moveButton = new QPushButton(Translations::localized("Move To..."), bottomBar);
    m_moveButton->setObjectName(QStringLiteral("moveBtn"));
    m_moveButton->setToolTip(Translations::localized("Moves the checked items into a folder you choose."));
    m_trashButton = new QPushButton(Translations::localized("Move to Trash"), bottomBar);
    m_trashButton->setObjectName(QStringLiteral("trashBtn"));
    m_trashButton->setToolTip(
        Translations::localized("Moves the checked items to the Trash, from where they can be put back."));
    // A fixed policy keeps the button at its size hint while the notice beside it wraps.
    m_trashButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_trashButton, &QPushButton::clicked, this, [this] { askToTrash(); });
    m_deleteButton = new RoundButton(bottomBar);
    m_deleteButton->setObjectName(QStringLiteral("deleteBtn"));
    m_deleteButton->setTitle(Translations::localized("Delete"));
    // The round button is a fixed 96 by 96 px.
    m_deleteButton->setFixedSize(96, 96);
    m_deleteButton->setListener(this);
    connect(m_moveButton, &QPushButton::clicked, this, [this] { askToMove(); });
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
    // The text is what the button shows where the theme gives no close icon.
    rateClose->setText(QStringLiteral("×"));
    rateClose->setToolTip(Translations::localized("Don't show this again"));
    // A screen reader says the same words the tooltip shows.
    rateClose->setAccessibleName(rateClose->toolTip());
    rate->addWidget(rateText);
    rate->addWidget(rateLink);
    rate->addWidget(rateClose);
    m_rateInvitation->hide();
    // The invitation is hidden before the signal, so a handler already sees isRateInvitationShown
    // false.
    connect(rateLink, &QPushButton::clicked, this, [this] {
        showRateInvitation(false);
        emit rateLinkActivated();
    });
    connect(rateClose, &QToolButton::clicked, this, [this] {
        showRateInvitation(false);
        emit rateInvitationDismissed();
    });
    // The notice takes the spare width; the stretch after the invitation pushes the buttons to the
    // right edge.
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

    // A child over the whole view, filled with the mask colour; hidden until setMasked(true).
    m_mask = new QWidget(this);
    m_mask->setObjectName(QStringLiteral("mask"));
    m_mask->setAutoFillBackground(true);
    QPalette maskPalette = m_mask->palette();
    maskPalette.setColor(
        QPalette::Window, Palette::colourFor(Palette::Surface::ResultsMask, Appearance::isDarkUI(this), maskPalette));
    m_mask->setPalette(maskPalette);
    m_mask->hide();
    // Lets eventFilter see and consume the mask's mouse presses.
    m_mask->installEventFilter(this);

    // The user's actions go to the result list; what it changes comes back
    // through the models.
    connect(m_featureTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_list && m_list->table())
                    m_list->selectCategory(current.isValid() ? current.row() : -1);
            });
    // textEdited fires only on typing, so the setText in showCurrentCategory starts no search.
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_list && m_list->table())
            m_list->beginSearch(text);
    });
    // The clear button sets the text without an edit.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Only when the current category holds a search word: clearing "invoice" starts an empty
        // search, while an empty setText on a category without a search does nothing.
        if (text.isEmpty() && m_list && m_list->table() && !m_list->currentCategory().browsing().keyWord().isEmpty())
            m_list->beginSearch(text);
    });
    // Clearing the field emits textChanged with empty text, which ends the search through the
    // handler above.
    connect(m_contentSuperView, &FileListArea::clearSearchRequested, this, [this] {
        m_searchField->clear();
        m_searchField->setFocus();
    });
    // activated fires only on the user's choice, so setting the index from sortIndexChanged does
    // not come back here.
    connect(m_sortPop, &QComboBox::activated, this, [this](int index) {
        if (m_list && m_list->table())
            m_list->setSortIndex(index);
    });
    // clicked, not toggled: setChecked from isSelectAllChanged does not send the state back to the
    // list.
    connect(m_selectAll, &QCheckBox::clicked, this, [this](bool on) {
        if (m_list && m_list->table())
            m_list->setIsSelectAll(on);
    });
    // A row without a path opens nothing.
    connect(m_contentTable, &FileListView::activatedRow, this, [this](const QModelIndex &index) {
        if (const QByteArray path = pathAt(index); !path.isEmpty())
            emit openRequested(path);
    });
    connect(m_contentTable, &FileListView::toggleCheckRequested, this, &ResultsView::toggleSelectedRows);
    connect(m_fileCell, &FileRowDelegate::revealRequested, this, [this](const QModelIndex &index) {
        if (const QByteArray path = pathAt(index); !path.isEmpty())
            emit revealRequested(path);
    });
    connect(m_contentTable, &FileListView::contextMenuRequested, this, &ResultsView::showContextMenu);
    // Moving the current row, by mouse or keys, previews that row.
    connect(m_contentTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showPreviewOf(current); });

    // Ctrl+F on most desktops, as the field's tooltip says; the whole text is selected so typing
    // replaces it.
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_searchField->setFocus();
        m_searchField->selectAll();
    });
    // Unlike Escape in keyPressEvent, Alt+Left is ignored outright under the mask.
    auto *back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    connect(back, &QShortcut::activated, this, [this] {
        if (!isMaskShown())
            emit backRequested();
    });
    // As in a file manager; the search field keeps these keys for its text
    // while it has the focus. Nothing of this under the mask.
    const auto addKey = [this](const QKeySequence &keys, std::function<void()> action) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The action is moved into the slot; the mask is checked at each press, not when the
        // shortcut is made.
        connect(shortcut, &QShortcut::activated, this, [this, action = std::move(action)] {
            if (!isMaskShown())
                action();
        });
    };
    addKey(QKeySequence(Qt::CTRL | Qt::Key_A), [this] { checkAllShown(true); });
    addKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), [this] { checkAllShown(false); });
    // Delete asks to trash; Shift+Delete asks to delete, with the round button's title callback so
    // its title can become Stop.
    addKey(QKeySequence(Qt::Key_Delete), [this] { askToTrash(); });
    addKey(QKeySequence(Qt::SHIFT | Qt::Key_Delete), [this] { askToDelete(deleteButtonTitle()); });
}

ResultsView::~ResultsView() = default;

// Connections from the old list to this view are dropped before the new list is wired, so a list
// set twice reports once.
void ResultsView::setResultList(ResultList *list)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    // The models take the list before any signal of it is connected.
    m_categoryModel->setResultList(list);
    m_fileModel->setResultList(list);
    if (!m_list)
        return;
    connect(m_list, &ResultList::currentCategoryChanged, this, &ResultsView::showCurrentCategory);
    // The list's selection is remembered before a reset so contentsChanged can restore it.
    connect(m_list, &ResultList::contentsAboutToBeReset, m_contentTable, &FileListView::rememberSelection);
    connect(m_list, &ResultList::contentsReset, this, &ResultsView::contentsChanged);
    connect(m_list, &ResultList::sortIndexChanged, this, [this](qint64 index) {
        m_sortPop->setCurrentIndex(int(index));
    });
    connect(m_list, &ResultList::isSelectAllChanged, m_selectAll, &QCheckBox::setChecked);
    // A reset of the rows ends in contentsChanged(), which counts again.
    // A removal or a new table changes the table's count: the record count
    // tells (see updateSelectionSummary); a search changes none.
    connect(m_list, &ResultList::categoriesChanged, this, [this] { checksChanged(false); });
    connect(m_list, &ResultList::checkStatesChanged, this, [this] { checksChanged(true); });
    connect(m_list, &ResultList::ItemCheckStateChanged, this, [this] { checksChanged(true); });
    // Counts once for the list just set, without waiting for a signal.
    checksChanged();
    // Before setResult, a new table's list is ahead of the result shown.
    connect(m_list, &ResultList::categoriesChanged, this, [this] {
        if (m_list->table() == m_result.table)
            showScannedTotal();
    });
    // The Keep One button and the empty-list notice follow each change of categories.
    connect(m_list, &ResultList::categoriesChanged, this, &ResultsView::updateListState);
}

// Stores the result, then shows its total, its problems and its first category.
void ResultsView::setResult(const ScanResult &result)
{
    m_result = result;
    showScannedTotal();

    QString problems = ScanProblems::text(m_result.failures);
    // The stop notice leads, with any scan problems on the lines below it.
    if (m_result.stopped)
        problems = Translations::localized("The scan was stopped, so these results are incomplete.")
            + (problems.isEmpty() ? QString() : QStringLiteral("\n") + problems);
    m_scanProblems->setText(problems);
    m_scanProblems->setVisible(!problems.isEmpty());

    reloadCategories();
    // With no current category, the first becomes current; that row change reaches the list
    // through selectCategory(0).
    if (m_categoryModel->rowCount() > 0 && !m_featureTable->currentIndex().isValid())
        m_featureTable->setCurrentIndex(m_categoryModel->index(0));
    // Called even when the row did not change, so the controls show this result.
    showCurrentCategory();
}

// Only repaints: the categories are read from the model again as they are painted.
void ResultsView::reloadCategories()
{
    m_featureTable->viewport()->update();
}

// A total the scan already computed wins; otherwise it is summed over the roots, or 0 without a
// table.
qint64 ResultsView::realTotalOf(const ScanResult &result)
{
    if (result.bytesUnderRoots)
        return *result.bytesUnderRoots;
    return result.table ? FolderSizes::bytesUnderRoots(*result.table, result.roots) : 0;
}

// The text reads "Downloads, Desktop — 927.6 MB on disk" with full paths; the tooltip lists the
// roots one per line.
void ResultsView::showScannedTotal()
{
    // The result list keeps the total of its table as clean-ups take from
    // it; a result whose table it does not hold is counted here.
    const bool listed = m_list && m_result.table && m_list->table() == m_result.table;
    QStringList roots;
    for (const QByteArray &root : m_result.roots)
        roots << QFile::decodeName(root);
    // For the list's own table the figure shrinks as clean-ups remove items; otherwise it is
    // computed once from the result.
    const qint64 total = listed ? m_list->totalOnDisk() : realTotalOf(m_result);
    m_scanned->setText(roots.isEmpty() ? QString()
                                       : Translations::localized("%1 — %2 on disk")
                                             .arg(roots.join(QStringLiteral(", ")), TextFormat::decimalSizeString(total)));
    m_scanned->setToolTip(roots.join(QLatin1Char('\n')));
    // Heard as focus enters the view: "Scan Results, Downloads, 927.6 MB".
    QStringList heard{m_header->text()};
    for (const QString &root : std::as_const(roots)) {
        // The last part of each path: "/home/ann/Downloads" gives "Downloads", while "/" has no
        // file name and is said whole.
        const QString name = QFileInfo(root).fileName();
        heard << (name.isEmpty() ? root : name);
    }
    if (!roots.isEmpty())
        heard << TextFormat::decimalSizeString(total);
    setAccessibleName(heard.join(QStringLiteral(", ")));
}

// Brings every control in line with the list's current category.
void ResultsView::showCurrentCategory()
{
    if (!m_list || !m_list->table())
        return;
    const Category &category = m_list->currentCategory();
    // The list's row follows a category chosen elsewhere than by a click.
    if (const qint64 row = m_list->selectedRow(); row >= 0 && m_featureTable->currentIndex().row() != row)
        m_featureTable->setCurrentIndex(m_featureTable->model()->index(int(row), 0));
    // setText emits textChanged with the category's own word, so the handler above starts no
    // search.
    m_searchField->setText(category.browsing().keyWord());
    m_sortPop->setCurrentIndex(int(m_list->sortIndex()));
    m_selectAll->setChecked(m_list->isSelectAll());
    contentsChanged();
    // The mask stands over a category while it is being deleted from, and
    // only then.
    setMasked(category.browsing().isDeleting());
}

// Called after a reset of the rows and when the category changes.
void ResultsView::contentsChanged()
{
    // Mid-change the rows are not settled: the end of the change comes here.
    if (m_fileModel->isResetting())
        return;
    // Rows that scrolled away or left the list need no thumbnail any more.
    m_thumbnails->cancelPending();
    // Only Duplicates has rows of two heights (its group headers); the other
    // lists keep the quick layout of equal rows.
    if (m_list && m_list->table())
        m_contentTable->setUniformItemSizes(m_list->currentCategory().contentType() != CategoryTable::Duplicates);
    // The item previewed stays so while the list shows it, in another
    // category or after a search as well.
    const bool kept = m_contentTable->reloadKeepingSelection(true);
    // When the previewed row left the list, the preview is cleared.
    showPreviewOf(kept ? m_contentTable->currentIndex() : QModelIndex());
    checksChanged();
    if (!m_list || !m_list->table())
        return;
    updateListState();
    // No rows means nothing to select: the Select All box is disabled.
    const bool empty = m_fileModel->rowCount() == 0;
    // Under the mask the box stays off until the mask goes.
    if (!isMaskShown())
        m_selectAll->setEnabled(!empty);
    m_selectAll->setChecked(m_list->isSelectAll());
    reloadCategories();
}

// A row without a record, including an invalid index sent as row -1, clears the preview;
// previewRequested then carries an empty path.
void ResultsView::showPreviewOf(const QModelIndex &index)
{
    const FileRecord *record = m_fileModel->recordAt(index.isValid() ? index.row() : -1);
    if (record)
        m_preview->setPreviewItem(PreviewItem::of(*record));
    else
        m_preview->clearPreview();
    emit previewRequested(record ? record->filePath() : QByteArray());
}

// Only rows whose type starts with "image/" get a thumbnail.
QIcon ResultsView::iconOf(const QModelIndex &index)
{
    if (index.data(FileListModel::TypeRole).toByteArray().startsWith("image/")) {
        const QByteArray path = pathAt(index);
        // 40 logical pixels in device pixels, e.g. 80 at a ratio of 2.
        const int pixels = qRound(40 * devicePixelRatioF());
        const QImage thumbnail = m_thumbnails->cachedThumbnail(path, pixels);
        if (!thumbnail.isNull())
            return QIcon(QPixmap::fromImage(thumbnail));
        // A thumbnail that failed once is not asked for again at every repaint.
        if (!m_thumbnails->hasFailed(path, pixels))
            m_thumbnails->requestThumbnail(path, pixels);
    }
    return QIcon(); // the delegate shows the type's icon
}

QByteArray ResultsView::pathAt(const QModelIndex &index) const
{
    return index.isValid() ? index.data(FileListModel::PathRole).toByteArray() : QByteArray();
}

// Builds a row menu for the point clicked; nothing over empty space or under the mask.
void ResultsView::showContextMenu(const QPoint &at)
{
    const QModelIndex index = m_contentTable->indexAt(at);
    if (!index.isValid() || isMaskShown())
        return;
    // A right click outside the selection selects the row it is on, as in a
    // file manager; inside it, the menu is about every selected row.
    if (!m_contentTable->selectionModel()->isSelected(index))
        m_contentTable->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // Taken after the selection may have moved, so the records are those of the rows now selected.
    const std::vector<FileRecordPtr> records = selectedRecords();
    if (records.empty())
        return;
    // Open and Show in Folder act on the clicked row; Copy Path, check, trash, delete and move act
    // on all selected records.
    const QByteArray path = pathAt(index);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(Translations::localized("Open"), this, [this, path] { emit openRequested(path); });
    menu->addAction(Translations::localized("Show in Folder"), this, [this, path] { emit revealRequested(path); });
    // The records are captured by value, so the actions hold the same items however the list
    // changes while the menu is open.
    menu->addAction(Translations::localized("Copy Path"), this, [records] {
        QStringList paths;
        for (const FileRecordPtr &record : records)
            paths << record->displayPath();
        QApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
    });
    menu->addSeparator();
    // The entry checks unless every record is checked: one checked row out of two gives Check,
    // which checks both.
    const bool allChecked = std::all_of(records.begin(), records.end(), [](const FileRecordPtr &record) {
        return record->isChecked() == 1;
    });
    QAction *check = menu->addAction(allChecked ? Translations::localized("Uncheck") : Translations::localized("Check"));
    check->setObjectName(QStringLiteral("checkRows"));
    connect(check, &QAction::triggered, this, [this, allChecked] {
        // Applied to the rows selected when the entry is chosen.
        m_fileModel->setChecked(m_contentTable->selectedOrCurrentRows(), !allChecked);
    });
    menu->addSeparator();
    QAction *trash = menu->addAction(Translations::localized("Move to Trash"), this, [this, records] { askToTrash(records); });
    trash->setObjectName(QStringLiteral("trashRows"));
    // The keys shown here are those of the view's Delete and Shift+Delete shortcuts.
    trash->setShortcut(QKeySequence(Qt::Key_Delete));
    QAction *remove =
        menu->addAction(Translations::localized("Delete"), this, [this, records] { askToDelete(deleteButtonTitle(), records); });
    remove->setObjectName(QStringLiteral("deleteRows"));
    remove->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    QAction *move = menu->addAction(Translations::localized("Move To..."), this, [this, records] { askToMove(records); });
    move->setObjectName(QStringLiteral("moveRows"));
    // All three are disabled while a clean-up may not start.
    for (QAction *action : {trash, remove, move})
        action->setEnabled(mayStartCleanup());
    // Non-blocking; the menu deletes itself on close.
    menu->popup(m_contentTable->viewport()->mapToGlobal(at));
}

// Toggles the checks of the selected rows, led by the current row.
void ResultsView::toggleSelectedRows(const QModelIndex &current)
{
    QModelIndexList rows = m_contentTable->selectedOrCurrentRows();
    // The current row leads: the rows take the opposite of its state. A
    // current row outside the selection is toggled alone.
    if (!rows.contains(current))
        rows = {current};
    // A partly checked row counts as not checked, so it and the rows with it become checked.
    const bool on = Qt::CheckState(current.data(Qt::CheckStateRole).toInt()) != Qt::Checked;
    m_fileModel->setChecked(rows, on);
}

// Sends the box's state to the list; the box follows through isSelectAllChanged. An empty list is
// left as it is.
void ResultsView::checkAllShown(bool on)
{
    if (!m_list || !m_list->table() || m_fileModel->rowCount() == 0)
        return;
    m_list->setIsSelectAll(on);
}

// A callback that sets the round button's title, e.g. to Stop while deleting.
ResultsView::TitleCallback ResultsView::deleteButtonTitle()
{
    // Held through a QPointer: a callback that outlives the button changes nothing.
    return [button = QPointer<RoundButton>(m_deleteButton)](const QString &title) {
        if (button)
            button->setTitle(title);
    };
}

// Maps the selected rows to the list's records by row number; a row past the end of the contents
// is skipped.
std::vector<FileRecordPtr> ResultsView::selectedRecords() const
{
    std::vector<FileRecordPtr> records;
    if (!m_list || !m_list->table())
        return records;
    const std::vector<FileRecordPtr> &listed = m_list->contents();
    for (const QModelIndex &index : m_contentTable->selectedOrCurrentRows())
        if (index.row() >= 0 && std::size_t(index.row()) < listed.size())
            records.push_back(listed[std::size_t(index.row())]);
    return records;
}

// A change of check states drops the cached table count (-1), so the next summary counts again.
void ResultsView::checksChanged(bool statesChanged)
{
    if (statesChanged)
        m_checkedInTable = -1;
    // Under the mask a deletion takes the list's checked items batch by
    // batch; the bar counts once it ends (setMasked), not at every batch.
    if (isMaskShown())
        return;
    // Mid-change the lists are not settled: the end of the change comes here.
    if (!m_fileModel->isResetting())
        updateSelectionSummary();
}

// For a table known to have nothing checked: the cache is set to 0 under the table's current key,
// so the next summary need not count while the key holds.
void ResultsView::expectUncheckedTable(const CategoryTable &table)
{
    m_checkedInTable = 0;
    m_checkedTotalKey = {&table, CheckedItems::recordCount(table)};
}

// Fills the selection bar and enables the clean-up buttons from the checked count.
void ResultsView::updateSelectionSummary()
{
    if (!m_list || !m_list->table()) {
        m_checkedLabel->clear();
        m_checkedElsewhere->hide();
        return;
    }
    const Category &category = m_list->currentCategory();
    // The table's count is kept while no check changes and no record leaves:
    // showing another category, searching or sorting only counts the list.
    const CheckedTotalKey key{m_list->table().get(), CheckedItems::recordCount(*m_list->table())};
    if (m_checkedInTable < 0 || key != m_checkedTotalKey) {
        m_checkedInTable = CheckedItems::checkedInTable(*m_list->table());
        m_checkedTotalKey = key;
    }
    // The summary gives the count and bytes checked in this category and the count checked in
    // others.
    const CheckedItems::Summary summary = CheckedItems::summarize(category, m_checkedInTable);
    m_checkedLabel->setText(summary.count == 0 ? Translations::localized("Nothing checked")
                                               : Translations::localized("%1 checked · %2")
                                                     .arg(TextFormat::countString(summary.count),
                                                          TextFormat::deleteSizeString(summary.bytes)));
    m_checkedElsewhere->setText(QStringLiteral("· ")
                                + Translations::localized("%1 more checked in other categories")
                                      .arg(TextFormat::countString(summary.elsewhere)));
    // The accessible name drops the leading "· ", so a screen reader does not say the dot.
    m_checkedElsewhere->setAccessibleName(m_checkedElsewhere->text().mid(2));
    m_checkedElsewhere->setVisible(summary.elsewhere > 0);
    // Under the mask everything but the delete button stays off until it goes.
    if (isMaskShown())
        return;
    const bool any = summary.count > 0;
    m_moveButton->setEnabled(any);
    m_trashButton->setEnabled(any);
    // While its category is being deleted from, the button stops the deletion.
    m_deleteButton->setEnabled(any || category.browsing().isDeleting());
}

// Offers the categories, other than the current one, that have checked items.
void ResultsView::showCheckedElsewhere()
{
    if (!m_list || !m_list->table())
        return;
    const std::array<qint64, CategoryTable::Count> counts = CheckedItems::countsByCategory(*m_list->table());
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("checkedElsewhereMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::vector<CategoryPtr> &categories = m_list->categories();
    for (std::size_t row = 0; row < categories.size(); ++row) {
        // The counts are read by the same index as the category's row.
        const qint64 count = counts[row];
        if (count == 0 || categories[row].get() == &m_list->currentCategory())
            continue;
        menu->addAction(Translations::localized("%1: %2 checked").arg(categories[row]->title(), TextFormat::countString(count)),
                        this, [this, row] { m_list->selectCategory(qint64(row)); });
    }
    // With nothing to offer, the menu is deleted instead of shown.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // Popped up just below the button.
    menu->popup(m_checkedElsewhere->mapToGlobal(QPoint(0, m_checkedElsewhere->height())));
}

void ResultsView::keyPressEvent(QKeyEvent *event)
{
    // Escape clears a search first, and goes back when there is none; not
    // while the mask is up: the deletion under it must end first.
    if (event->key() == Qt::Key_Escape) {
        if (isMaskShown()) {
            // Accepted, so Escape does not reach the parent window while the mask is up.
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

// Press, double click and release on the mask are all consumed; other events and other widgets
// pass on.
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

// The round button's press goes to askToDelete, which starts a deletion or stops the running one.
void ResultsView::roundButtonClicked(TitleCallback callBack)
{
    askToDelete(std::move(callBack));
}

// Puts the mask up or takes it down.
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
        // Cut after show: updateMaskHole does nothing while the mask is hidden.
        updateMaskHole();
        for (QWidget *widget : findChildren<QWidget *>()) {
            // Skipped: the delete button and its ancestors and children, which would disable it
            // along with them; the mask; widgets that take no focus; and those already disabled,
            // so they stay disabled afterwards.
            if (widget == m_deleteButton || widget == m_mask || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus
                || widget->isAncestorOf(m_deleteButton) || m_deleteButton->isAncestorOf(widget))
                continue;
            widget->setEnabled(false);
            // Kept as QPointers: a widget destroyed under the mask is skipped when the mask goes.
            m_maskedWidgets.emplace_back(widget);
        }
        // The focus goes to the delete button, the one control that can stop the deletion.
        m_deleteButton->setFocus(Qt::OtherFocusReason);
    } else {
        m_mask->hide();
        // std::exchange empties the list as it is walked, so a second unmasking enables nothing
        // twice.
        for (const QPointer<QWidget> &widget : std::exchange(m_maskedWidgets, {})) {
            if (widget)
                widget->setEnabled(true);
        }
        // Checks and contents handled while masked skipped these updates; the box, the bar and the
        // list state are refreshed now.
        m_selectAll->setEnabled(m_fileModel->rowCount() > 0);
        updateSelectionSummary();
        updateListState();
    }
}

// Updates the Keep One button and the empty-list notice.
void ResultsView::updateListState()
{
    if (!m_list || !m_list->table() || m_fileModel->isResetting())
        return;
    const bool shown = m_list->currentCategory().contentType() == CategoryTable::Duplicates;
    m_keepOne->setVisible(shown);
    const DuplicateGroups *groups = m_list->duplicates();
    // Under the mask it stays off until the mask goes.
    if (!isMaskShown())
        m_keepOne->setEnabled(!m_list->isCheckingDuplicates() && groups && !groups->isEmpty());
    const bool empty = m_fileModel->rowCount() == 0;
    // While sorting, a search has hidden nothing yet.
    const bool searched = empty && !m_list->isArranging();
    m_contentSuperView->showEmpty(empty, searched ? m_list->currentCategory().browsing().keyWord() : QString(),
                                  emptyListMessage());
}

// In order: a running sort, any category other than Duplicates (no message), a duplicate check
// still running, then the result of the last check.
QString ResultsView::emptyListMessage() const
{
    // Shown only once in its order: the moment that takes is the list's.
    if (m_list->isArranging())
        return Translations::localized("Sorting…");
    if (m_list->currentCategory().contentType() != CategoryTable::Duplicates)
        return {};
    if (m_list->isCheckingDuplicates())
        return Translations::localized("Checking for duplicates…");
    // Before a search, or after one that was stopped, nothing is known.
    return m_list->duplicates() ? Translations::localized("No duplicates found") : QString();
}

// Counts the distinct duplicate groups the records belong to: records in groups 4, 4 and 7 give 2;
// a record outside any group (index -1) adds none.
qint64 ResultsView::groupsWithCopiesIn(const std::vector<FileRecordPtr> &records) const
{
    const DuplicateGroups *groups = m_list ? m_list->duplicates() : nullptr;
    if (!groups)
        return 0;
    std::unordered_set<qint64> touched;
    for (const FileRecordPtr &record : records)
        if (const qint64 group = groups->groupIndexOf(record.get()); group >= 0)
            touched.insert(group);
    return qint64(touched.size());
}

// Cuts the delete button's rectangle out of the mask so clicks reach it.
void ResultsView::updateMaskHole()
{
    if (m_mask->isHidden())
        return;
    // The button's rectangle in view coordinates, moved into the mask's by subtracting the mask's
    // position.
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

// isHidden, not isVisible: the answer holds even while the view itself is not on screen.
bool ResultsView::isMaskShown() const
{
    return !m_mask->isHidden();
}

void ResultsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The view is read from its categories on; coming in, a screen reader
    // says the view's name, what was scanned and its size.
    if (!isMaskShown())
        m_featureTable->setFocus(Qt::OtherFocusReason);
}

void ResultsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resized even while hidden, so the mask fits when it next shows.
    m_mask->setGeometry(rect());
    updateMaskHole();
}

QWidget *ResultsView::dialogParent()
{
    // The parent set for dialogs, or the view's own window when none is set or it is gone.
    return m_dialogParent ? m_dialogParent.data() : window();
}

std::vector<FileRecordPtr> ResultsView::checkedRecords() const
{
    // contents only: what a search hides is never touched, checked or not.
    return m_list && m_list->table() ? CheckedItems::checkedOf(m_list->currentCategory().contents())
                                     : std::vector<FileRecordPtr>();
}

// Sums the sizes of the records at the indices outermostRecords returns; their number goes to
// itemCount when asked for.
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

// Ends the deleting state of category and gives the button its Delete title back.
void ResultsView::leaveDeleting(Category &category, const TitleCallback &callBack)
{
    category.browsing().setIsDeleting(false);
    category.browsing().setProgress(0.0f);
    if (callBack)
        callBack(Translations::localized("Delete"));
}

// With no predicate set, a clean-up may start whenever a list with a table is set.
bool ResultsView::mayStartCleanup() const
{
    return m_list && m_list->table() && (!m_mayStartCleanup || m_mayStartCleanup());
}

// While the category is being deleted from, the same call stops the deletion instead of starting
// one.
void ResultsView::askToDelete(TitleCallback callBack, std::optional<std::vector<FileRecordPtr>> chosen)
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
    // The chosen records when given, else the checked ones of the current category.
    std::vector<FileRecordPtr> records = chosen ? std::move(*chosen) : checkedRecords();
    if (records.empty()) {
        CleanupDialogs::noSelection(dialogParent(), false)->open();
        // The title goes back to Delete after the no-selection notice.
        leaveDeleting(category, callBack);
        return;
    }
    // Marks the deletion, sets the button title to Stop, puts the mask up and sends the records
    // out, in that order.
    const auto start = [this, &category](const std::vector<FileRecordPtr> &confirmed, TitleCallback cb) {
        category.browsing().setIsDeleting(true);
        category.browsing().setProgress(0.0f);
        if (cb)
            cb(Translations::localized("Stop"));
        showDeletingState(category);
        emit deleteRequested(confirmed, std::move(cb));
    };
    // With the prompt turned off, the deletion starts at once.
    if (SettingsRecord::store()->hideDeletePrompt()) {
        start(records, std::move(callBack));
        return;
    }
    // The question shows the number of records, the bytes they free and how many duplicate groups
    // they touch.
    QMessageBox *box = CleanupDialogs::deleteConfirmation(dialogParent(), qint64(records.size()), bytesToFree(records),
                                                          groupsWithCopiesIn(records));
    // The sheet is window-modal: the lists cannot change until it closes.
    connect(box, &QMessageBox::finished, this,
            [this, box, &category, start, records = std::move(records), callBack = std::move(callBack)](int) {
                // Saved whatever the answer, even when the deletion is cancelled.
                if (CleanupDialogs::suppressionChecked(box)) {
                    SettingsRecord::store()->setHideDeletePrompt(true);
                    emit settingsChanged();
                }
                // mayStartCleanup is asked again: it can have changed while the question was open.
                if (CleanupDialogs::confirmedDelete(box) && mayStartCleanup())
                    start(records, callBack);
                else
                    leaveDeleting(category, callBack);
            });
    // open() does not block; the answer comes through finished.
    box->open();
}

// Asks for a folder, then sends the records to be moved there.
void ResultsView::askToMove(std::optional<std::vector<FileRecordPtr>> chosen)
{
    if (!mayStartCleanup())
        return;
    // Only emptiness is checked here; the records are taken once the folder is chosen.
    if (chosen ? chosen->empty() : checkedRecords().empty()) {
        CleanupDialogs::noSelection(dialogParent(), true)->open();
        return;
    }
    // Made once and kept, window-modal over the dialog parent.
    if (!m_moveChooser) {
        m_moveChooser = new QFileDialog(dialogParent());
        m_moveChooser->setObjectName(QStringLiteral("handlePanel"));
        m_moveChooser->setWindowModality(Qt::WindowModal);
        m_moveChooser->setFileMode(QFileDialog::Directory);
        m_moveChooser->setOption(QFileDialog::ShowDirsOnly, true);
        m_moveChooser->setAcceptMode(QFileDialog::AcceptOpen);
        m_moveChooser->setLabelText(QFileDialog::Accept, Translations::localized("Confirm"));
        m_moveChooser->setWindowTitle(Translations::localized("Move To..."));
    }
    // One chooser serves every question; each question answers once.
    disconnect(m_moveChooser, &QDialog::finished, this, nullptr);
    connect(m_moveChooser, &QDialog::finished, this, [this, chosen = std::move(chosen)](int result) {
        // Disconnected at its first answer, so the connection does not outlive this question.
        disconnect(m_moveChooser, &QDialog::finished, this, nullptr);
        const QStringList folders = m_moveChooser->selectedFiles();
        if (result != QDialog::Accepted || folders.isEmpty() || !mayStartCleanup())
            return;
        // The checked records taken again now: the chooser is window-modal,
        // so this is the selection the user pressed the button on.
        const std::vector<FileRecordPtr> records = chosen ? *chosen : checkedRecords();
        if (records.empty())
            return;
        // The local 8-bit encoding of the folder's name, as the move takes paths.
        const QByteArray destination = QFile::encodeName(folders.constFirst());
        // Remembered for the next question, where it becomes the starting folder.
        SettingsRecord::store()->setMoveDestination(folders.constFirst());
        emit settingsChanged();
        showCleanupSheet(Translations::localized("Moving %1 to %2")
                             .arg(TextFormat::itemCountString(qint64(records.size())), QFile::decodeName(destination)));
        emit moveRequested(records, destination);
    });
    // Where the last move went, while it is still a folder; else home, not
    // wherever the program was started from.
    const QString last = SettingsRecord::store()->moveDestination();
    // A remembered folder that no longer exists falls back to the home folder.
    m_moveChooser->setDirectory(!last.isEmpty() && QFileInfo(last).isDir() ? last
                                                                           : QFile::decodeName(UserFolders::realHome()));
    m_moveChooser->open();
}

// Asks before moving the chosen or checked records to the Trash.
void ResultsView::askToTrash(std::optional<std::vector<FileRecordPtr>> chosen)
{
    if (!mayStartCleanup())
        return;
    const std::vector<FileRecordPtr> records = chosen ? *chosen : checkedRecords();
    if (records.empty()) {
        CleanupDialogs::noSelection(dialogParent(), true)->open();
        return;
    }
    qint64 itemCount = 0;
    // The question counts items and bytes as bytesToFree does, not the raw number of records.
    const qint64 bytes = bytesToFree(records, &itemCount);
    QMessageBox *box = CleanupDialogs::trashConfirmation(dialogParent(), itemCount, bytes, groupsWithCopiesIn(records));
    connect(box, &QMessageBox::finished, this, [this, box, chosen = std::move(chosen)](int) {
        if (!CleanupDialogs::confirmedTrash(box) || !mayStartCleanup())
            return;
        // The checked records taken again now: the question is window-modal,
        // so this is the selection the user pressed the button on.
        const std::vector<FileRecordPtr> confirmed = chosen ? *chosen : checkedRecords();
        if (confirmed.empty())
            return;
        showCleanupSheet(Translations::localized("Moving %1 to the Trash")
                             .arg(TextFormat::itemCountString(qint64(confirmed.size()))));
        emit trashRequested(confirmed);
    });
    box->open();
}

// One progress sheet, made once and reused; each use sets its heading and resets its progress.
void ResultsView::showCleanupSheet(const QString &heading)
{
    if (!m_cleanupSheet) {
        m_cleanupSheet = new MoveProgressDialog(dialogParent());
        // Stop asks for the clean-up to stop and hides the sheet at once.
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

// Reports the end of a clean-up: a summary of failures, then any warning that the tally was not
// saved.
void ResultsView::showCleanupEnd(CleanupJob::Action action, const std::vector<CleanupDialogs::Failure> &failures,
                                 const QString &tallyError)
{
    // Held through a QPointer, as the warning may open later, after the summary closes.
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
    // Without failures, the warning opens right away.
    if (warnAboutTally)
        warnAboutTally();
}

// Each category keeps its own progress; only the current one drives the button.
void ResultsView::setDeletionProgress(Category &category, double progress)
{
    category.browsing().setProgress(float(progress));
    if (m_list && m_list->table() && &category == &m_list->currentCategory())
        showProgress(progress);
}

// The mask follows only the current category's deletion.
void ResultsView::showDeletingState(const Category &category)
{
    if (m_list && m_list->table() && &category == &m_list->currentCategory())
        setMasked(category.browsing().isDeleting());
}

// The state is reset, the button's progress set back to 0, then the mask taken down, which counts
// the checks again.
void ResultsView::endDeletion(Category &category, const TitleCallback &callBack)
{
    leaveDeleting(category, callBack);
    showProgress(0.0);
    showDeletingState(category);
}

void ResultsView::showRateInvitationLater()
{
    // The invitation shows one second later, and rateInvitationShown follows it.
    QTimer::singleShot(1000, this, [this] {
        showRateInvitation(true);
        emit rateInvitationShown();
    });
}

} // namespace tarnwick
