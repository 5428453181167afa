#pragma once

#include "cleanup/CleanupJob.h"
#include "controls/RoundButtonListener.h"
#include "results/CleanupDialogs.h"
#include "scan/ScanResult.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tarnwick {

class Category;
class FileRowDelegate;
class MoveProgressDialog;
class PreviewView;
class ThumbnailLoader;
class CategoryListView;
class RoundButton;
class CategoryListModel;
class FileListArea;
class FileListView;
class FileListModel;
class TranslatedCheckBox;
class TranslatedComboBox;
class ResultList;

// The results view: the category list on the left, the file list of the
// selected category with its search field, sort pop-up and select-all box,
// the preview of the selected file, and the move and delete buttons. Its two
// lists are models over the result list it is given, which holds the table
// the last scan handed over; no other thread touches it. It asks the
// clean-up's questions itself and emits what the user asked for with the
// records it applies to; it never calls the hub. Owned by Application; UI
// thread.
class ResultsView : public QWidget, private RoundButtonListener
{
    Q_OBJECT

public:
    using TitleCallback = RoundButtonListener::TitleCallback;

    explicit ResultsView(QWidget *parent = nullptr);
    ~ResultsView() override;

    // The data both lists show; not owned, outlives the view.
    void setResultList(ResultList *list);
    ResultList *resultList() const { return m_list; }

    // Takes the result of a finished scan: what was scanned, its real total,
    // and what could not be read. Its table is in the result list already.
    void setResult(const ScanResult &result);
    // Before the result list takes a table of which no record is checked (a
    // scan's): the selection bar need not read a million records to say so.
    void expectUncheckedTable(const CategoryTable &table);
    const ScanResult &result() const { return m_result; }
    // The category rows follow their lists (after a search, a check, a change).
    void reloadCategories();

    QToolButton *backButton() const { return m_backButton; }
    CategoryListView *featureTable() const { return m_featureTable; }
    FileListView *contentTable() const { return m_contentTable; }
    FileListArea *contentSuperView() const { return m_contentSuperView; }
    QWidget *previewSuper() const { return m_previewSuper; }
    PreviewView *preview() const { return m_preview; }
    QLineEdit *searchField() const { return m_searchField; }
    TranslatedComboBox *sortPopButton() const { return m_sortPop; }
    TranslatedCheckBox *selectAllButton() const { return m_selectAll; }
    // Duplicates' "Keep One" menu: checks all copies but one in each group.
    QPushButton *keepOneButton() const { return m_keepOne; }
    // Under the list: how many items the list shows checked and what removing
    // them frees, and how many more are checked in other categories.
    QLabel *checkedLabel() const { return m_checkedLabel; }
    QPushButton *checkedElsewhereButton() const { return m_checkedElsewhere; }
    QPushButton *moveButton() const { return m_moveButton; }
    QPushButton *trashButton() const { return m_trashButton; }
    RoundButton *deleteButton() const { return m_deleteButton; }
    FileRowDelegate *fileCell() const { return m_fileCell; }
    // Names the scanned folders and their real total on disk.
    QLabel *scannedLabel() const { return m_scanned; }
    // Says which folders the scan could not read, or that it was stopped;
    // hidden when the results are complete.
    QLabel *scanProblemsLabel() const { return m_scanProblems; }

    // The mask blocks the view while a deletion runs: only the delete button,
    // which then stops it, stays usable, by mouse and by keyboard.
    void setMasked(bool masked);
    bool isMaskShown() const;
    // The ring of the delete button moves to rate (0.0 to 1.0); 0 resets it.
    void showProgress(double rate);

    // The invitation to rate Tarnwick or tell us what to improve, shown once
    // after enough clean-ups; its link and its close button are signals.
    void showRateInvitation(bool show);
    bool isRateInvitationShown() const;

    // Bytes under the scanned folders, each byte once: the sizes of the
    // records directly inside a root (a folder's size already holds what is
    // below it). As the scan counted them while placing, when it did.
    static qint64 realTotalOf(const ScanResult &result);

    // Where the view's questions, chooser and progress sheet open,
    // window-modal: the main window, also while another view is shown.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }
    // The checked records of the selected category that its search shows, in
    // list order.
    std::vector<FileRecordPtr> checkedRecords() const;
    // Bytes a deletion of records frees, each byte once: a record inside a
    // folder that is also listed adds nothing. itemCount, when given, takes
    // how many items that is (a folder with what it holds counts once).
    static qint64 bytesToFree(const std::vector<FileRecordPtr> &records, qint64 *itemCount = nullptr);
    // The records of the selected rows of the file list, in list order (the
    // current row when none is selected): what the context menu acts on.
    std::vector<FileRecordPtr> selectedRecords() const;
    // Answers whether a clean-up may start now (none runs, no scan runs);
    // asked before each question and again when it is answered.
    void setCleanupGate(std::function<bool()> mayStart) { m_mayStartCleanup = std::move(mayStart); }
    // What the delete, move and Move to Trash buttons do: ask (the delete question unless the user
    // turned it off, the folder chooser at the last destination chosen or
    // at home, the Trash question), then show the
    // deletion's mask or the progress sheet and emit the request with the
    // records checked by then. callBack retitles the delete
    // button; pressed while its category is being deleted from, it emits
    // cleanupStopRequested() instead.
    // With records given (the context menu's rows), the question and the
    // request are about those, checked or not.
    void askToDelete(TitleCallback callBack, std::optional<std::vector<FileRecordPtr>> records = std::nullopt);
    void askToMove(std::optional<std::vector<FileRecordPtr>> records = std::nullopt);
    void askToTrash(std::optional<std::vector<FileRecordPtr>> records = std::nullopt);
    // Checks (or unchecks) every row the list shows, as the select-all box.
    void checkAllShown(bool on);
    // The retitling of the delete button, for a deletion asked for elsewhere
    // than on it (keyboard, context menu).
    TitleCallback deleteButtonTitle();
    // A deletion from category went progress (0.0 to 1.0) of the way; the
    // ring shows it while category is the one shown.
    void setDeletionProgress(Category &category, double progress);
    // The mask follows whether category, when shown, is being deleted from.
    void showDeletingState(const Category &category);
    // The deletion from category has ended: no progress, no mask, and the
    // button reads Delete again through callBack.
    void endDeletion(Category &category, const TitleCallback &callBack);
    // The invitation to rate, a second after a clean-up that did something;
    // rateInvitationShown() once it shows.
    void showRateInvitationLater();
    // The sheet a move or Move to Trash shows its progress on (0 to 100),
    // made on first use; its stop button emits cleanupStopRequested().
    void showCleanupSheet(const QString &heading);
    void setCleanupSheetProgress(double percent);
    void hideCleanupSheet();
    // The end of a clean-up: what could not be done, listed once, then, when
    // tallyError is not empty and for the first time, why the space freed
    // was not saved.
    void showCleanupEnd(CleanupJob::Action action, const std::vector<CleanupDialogs::Failure> &failures,
                        const QString &tallyError);
    // The folder chooser and the progress sheet; null before first use.
    QFileDialog *moveChooser() const { return m_moveChooser; }
    MoveProgressDialog *cleanupSheet() const { return m_cleanupSheet; }

signals:
    void backRequested();
    // Open the file with its default application / show it in the file manager.
    void openRequested(const QByteArray &path);
    void revealRequested(const QByteArray &path);
    // The file shown in the preview changed (empty: none).
    void previewRequested(const QByteArray &path);
    void rateInvitationShown();
    void rateLinkActivated();
    void rateInvitationDismissed();
    // What the user confirmed: records to delete (callBack retitles the
    // button), to move into destination, to move to the Trash.
    void deleteRequested(const std::vector<FileRecordPtr> &records, TitleCallback callBack);
    void moveRequested(const std::vector<FileRecordPtr> &records, const QByteArray &destination);
    void trashRequested(const std::vector<FileRecordPtr> &records);
    // The progress sheet's stop button was pressed.
    void cleanupStopRequested();
    // The user turned the delete question off, or chose where to move items
    // to; the settings are to be stored.
    void settingsChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void roundButtonClicked(TitleCallback callBack) override;
    void updateMaskHole();
    void showCurrentCategory();
    // The header: the scanned folders and the bytes still under them.
    void showScannedTotal();
    void contentsChanged();
    void showContextMenu(const QPoint &at);
    void toggleSelectedRows(const QModelIndex &current);
    // The selection bar and the action buttons follow the check states;
    // statesChanged when some record's state may have changed.
    void checksChanged(bool statesChanged = false);
    void updateSelectionSummary();
    void showCheckedElsewhere();
    void showPreviewOf(const QModelIndex &index);
    QIcon iconOf(const QModelIndex &index);
    QByteArray pathAt(const QModelIndex &index) const;
    QWidget *dialogParent();
    bool mayStartCleanup() const;
    static void leaveDeleting(Category &category, const TitleCallback &callBack);
    // The empty list's state and the Keep One menu follow the list shown and
    // Duplicates' search for copies.
    void updateListState();
    QString emptyListMessage() const;
    // The groups of duplicates records holds copies of.
    qint64 groupsWithCopiesIn(const std::vector<FileRecordPtr> &records) const;

    ResultList *m_list = nullptr;
    ScanResult m_result;
    CategoryListModel *m_categoryModel = nullptr;
    FileListModel *m_fileModel = nullptr;
    FileRowDelegate *m_fileCell = nullptr;

    QToolButton *m_backButton = nullptr;
    QLabel *m_header = nullptr;
    QLabel *m_scanned = nullptr;
    QLineEdit *m_searchField = nullptr;
    CategoryListView *m_featureTable = nullptr;
    FileListArea *m_contentSuperView = nullptr;
    FileListView *m_contentTable = nullptr;
    QWidget *m_previewSuper = nullptr;
    PreviewView *m_preview = nullptr;
    ThumbnailLoader *m_thumbnails = nullptr;
    TranslatedComboBox *m_sortPop = nullptr;
    TranslatedCheckBox *m_selectAll = nullptr;
    QPushButton *m_keepOne = nullptr;
    QLabel *m_checkedLabel = nullptr;
    QPushButton *m_checkedElsewhere = nullptr;
    // Checked records of the whole table, -1 when to be counted again, and
    // the table and record count it was counted for.
    using CheckedTotalKey = std::pair<const void *, std::size_t>;
    qint64 m_checkedInTable = -1;
    CheckedTotalKey m_checkedTotalKey{nullptr, 0};
    QPushButton *m_moveButton = nullptr;
    QPushButton *m_trashButton = nullptr;
    RoundButton *m_deleteButton = nullptr;
    QLabel *m_scanProblems = nullptr;
    QWidget *m_mask = nullptr;
    QWidget *m_rateInvitation = nullptr;
    QPointer<QWidget> m_dialogParent;
    std::function<bool()> m_mayStartCleanup;
    bool m_tallyWarningShown = false;
    QFileDialog *m_moveChooser = nullptr;
    MoveProgressDialog *m_cleanupSheet = nullptr;
    // What the mask disabled, to enable again when it goes.
    std::vector<QPointer<QWidget>> m_maskedWidgets;
};

} // namespace tarnwick
