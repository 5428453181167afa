#pragma once

#include "scan/TWScanResult.h"
#include "scanbutton/PVSpriteDivDelegete.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <vector>

class KTFilelistCellBaseView;
class KTPreviewView;
class TWThumbnailLoader;
class KTTableView;
class PVSpriteDiv;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TWCategoryListModel;
class TWContentSuperView;
class TWCustomTable;
class TWFileListModel;
class TWLocalizedBox;
class TWLocalizedPop;
class TWResultList;

// The results view: the category list on the left, the file list of the
// selected category with its search field, sort pop-up and select-all box,
// the preview of the selected file, and the move and delete buttons. Its two
// lists are models over the result list it is given, which holds the table
// the last scan handed over; no other thread touches it. It emits what the
// user asks for and never calls the hub. Owned by AppDelegate; UI thread.
class TWContentViewController : public QWidget, private PVSpriteDivDelegete
{
    Q_OBJECT

public:
    using TitleCallback = PVSpriteDivDelegete::TitleCallback;

    explicit TWContentViewController(QWidget *parent = nullptr);
    ~TWContentViewController() override;

    // The data both lists show; not owned, outlives the view.
    void setResultList(TWResultList *list);
    TWResultList *resultList() const { return m_list; }

    // Takes the result of a finished scan: what was scanned, its real total,
    // and what could not be read. Its table is in the result list already.
    void setResult(const TWScanResult &result);
    const TWScanResult &result() const { return m_result; }
    // The category rows follow their lists (after a search, a check, a change).
    void reloadCategories();

    QToolButton *backButton() const { return m_backButton; }
    KTTableView *featureTable() const { return m_featureTable; }
    TWCustomTable *contentTable() const { return m_contentTable; }
    TWContentSuperView *contentSuperView() const { return m_contentSuperView; }
    QWidget *previewSuper() const { return m_previewSuper; }
    KTPreviewView *preview() const { return m_preview; }
    QLineEdit *search_field() const { return m_searchField; }
    TWLocalizedPop *sort_pop_btn() const { return m_sortPop; }
    TWLocalizedBox *select_all_btn() const { return m_selectAll; }
    QPushButton *moveBtn() const { return m_moveBtn; }
    QPushButton *trashBtn() const { return m_trashBtn; }
    PVSpriteDiv *deleteBtn() const { return m_deleteBtn; }
    KTFilelistCellBaseView *fileCell() const { return m_fileCell; }
    // Names the scanned folders and their real total on disk.
    QLabel *scannedLabel() const { return m_scanned; }
    // Says which folders the scan could not read, or that it was stopped;
    // hidden when the results are complete.
    QLabel *scanProblemsLabel() const { return m_scanProblems; }

    // The mask blocks the view while a deletion runs: only the delete button,
    // which then stops it, stays usable, by mouse and by keyboard.
    void renderMask(bool render);
    bool isMaskShown() const;
    // The ring of the delete button moves to rate (0.0 to 1.0); 0 resets it.
    void updateWithRate(double rate);

    // The invitation to rate Tarnwick or tell us what to improve, shown once
    // after enough clean-ups; its link and its close button are signals.
    void showRateInvitation(bool show);
    bool isRateInvitationShown() const;

    // Bytes under the scanned folders, each byte once: the sizes of the
    // records directly inside a root (a folder's size already holds what is
    // below it).
    static qint64 realTotalOf(const TWScanResult &result);

signals:
    void backRequested();
    // Open the file with its default application / show it in the file manager.
    void openRequested(const QByteArray &path);
    void revealRequested(const QByteArray &path);
    // The file shown in the preview changed (empty: none).
    void previewRequested(const QByteArray &path);
    // The delete button was pressed; callBack retitles it.
    void deleteClicked(TitleCallback callBack);
    // The move button was pressed.
    void moveClicked();
    // The Move to Trash button was pressed.
    void trashClicked();
    void rateLinkActivated();
    void rateInvitationDismissed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clickWithCallBack(TitleCallback callBack) override;
    void updateMaskHole();
    void showCurrentCategory();
    void contentsChanged();
    void showContextMenu(const QPoint &at);
    void showPreviewOf(const QModelIndex &index);
    QIcon iconOf(const QModelIndex &index);
    QByteArray pathAt(const QModelIndex &index) const;

    TWResultList *m_list = nullptr;
    TWScanResult m_result;
    TWCategoryListModel *m_categoryModel = nullptr;
    TWFileListModel *m_fileModel = nullptr;
    KTFilelistCellBaseView *m_fileCell = nullptr;

    QToolButton *m_backButton = nullptr;
    QLabel *m_header = nullptr;
    QLabel *m_scanned = nullptr;
    QLineEdit *m_searchField = nullptr;
    KTTableView *m_featureTable = nullptr;
    TWContentSuperView *m_contentSuperView = nullptr;
    TWCustomTable *m_contentTable = nullptr;
    QWidget *m_previewSuper = nullptr;
    KTPreviewView *m_preview = nullptr;
    TWThumbnailLoader *m_thumbnails = nullptr;
    TWLocalizedPop *m_sortPop = nullptr;
    TWLocalizedBox *m_selectAll = nullptr;
    QPushButton *m_moveBtn = nullptr;
    QPushButton *m_trashBtn = nullptr;
    PVSpriteDiv *m_deleteBtn = nullptr;
    QLabel *m_scanProblems = nullptr;
    QWidget *m_mask = nullptr;
    QWidget *m_rateInvitation = nullptr;
    // What the mask disabled, to enable again when it goes.
    std::vector<QPointer<QWidget>> m_maskedWidgets;
};
