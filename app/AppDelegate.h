#pragma once

#include "CleanupFlow.h"
#include "ScanFlow.h"
#include "cleanup/TWCleanupJob.h"
#include "model/TWFileTypeTable.h"
#include "results/TWResultList.h"
#include "scan/TWScanResult.h"
#include "scanbutton/PVSpriteDivDelegete.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class KTCategoryObj;
class QFileDialog;
class QMessageBox;
class QUrl;
class TWHelpPopover;
class TWHelper;
class TWPrefrences;
class TWSavedSpaceWindow;
class TWContentViewController;
class TWProgressController;
class TWDesktopActions;
class TWDownloadsGrantRequest;
class TWMainWindow;
class TWlaunchViewController;

// The hub of the application: owns the main window, both views, the result
// of the last scan and the two flows (ScanFlow, CleanupFlow), and wires them:
// which view shows, which flow runs, the windows. One instance, made by
// main(); lives on the UI thread. Views reach it only through their signals.
// A scan's result is put in place and given to the views only once the scan
// flow hands it over whole; no list a worker fills is read before that.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    using TitleCallback = PVSpriteDivDelegete::TitleCallback;

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // The two halves of the launch: the settings and views first, then
    // everything that needs them, then the window is shown.
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    // Opens a file with its default application; shows it in the file manager.
    void openFile(const QByteArray &path);
    void revealFile(const QByteArray &path);
    // Shows the main window above the others: a second launch asked for it.
    void bringToFront();
    // Closing the main window ends the application.
    void windowWillClose();
    // Stops a running scan, waits for it, and stores the settings.
    void applicationWillTerminate();

    void readAppData();
    bool storeAppData(QString *error = nullptr);

    void initializeTabView();
    // 0 shows the home view, any other value the results view.
    void changefeatureTo(qint64 feature);
    void back();
    void render_maskWithIsRender(bool render);
    // The preferences window, made on first use and brought back on every
    // later call, its controls showing the settings as they now are.
    void openPrefrences();
    // The saved-space window with the ring chart, made on first use.
    void showSavedSpace();
    // The feedback window, made on first use and brought back after.
    void provide_feedback();
    // Opens a new message in the user's mail client through a mailto: link
    // with every field percent-encoded; no shell is involved. mail is unused.
    void sendEmailWithMail(const QString &mail, const QString &address, const QString &subject, const QString &body);
    // The help popover, below sender (the menu button when there is none).
    void help(QWidget *sender = nullptr);
    // About Tarnwick: version, licence and the project's page.
    void showAbout();
    // The windows above; null before first use.
    TWPrefrences *prefrencesPanel() const;
    TWSavedSpaceWindow *savedSpaceWindow() const;
    TWHelper *helper() const;
    TWHelpPopover *help_popOver() const;
    QMessageBox *aboutBox() const;
    // Opens links (mail, web pages); the desktop's handler unless replaced (tests).
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_urlOpener = std::move(opener); }

    // Clean-up. A deletion, a move or Move to Trash runs in the clean-up flow
    // over the checked, listed records of the selected category. Only one
    // runs at a time: the mask (deletion) or the progress
    // sheet (move) keeps the user from starting another.
    // The delete button: asks, then deletes; pressed again, stops.
    void removeWithCallBack(TitleCallback callBack);
    // The checked records of the selected category that its search shows, in
    // list order.
    std::vector<KTFileobjPtr> checkedRecords() const;
    // Bytes a deletion of records frees, each byte once: a record inside a
    // folder that is also listed adds nothing. itemCount, when given, takes
    // how many items that is (a folder with what it holds counts once).
    qint64 bytesToFree(const std::vector<KTFileobjPtr> &records, qint64 *itemCount = nullptr) const;
    void go_delete(const std::vector<KTFileobjPtr> &records, KTCategoryObj &category, TitleCallback callBack);
    void updateWith(double progress, KTCategoryObj &category);
    void update_delete_progressTo(double progress);
    void update_delete_status_of(KTCategoryObj &category);
    void after_change_selectionTo(KTCategoryObj &category);
    // The move button: chooses a folder, then moves.
    void move_to_action();
    void openMoveHandlePanel();
    void moveWithItems(const std::vector<KTFileobjPtr> &records, const QByteArray &destination, KTCategoryObj &category);
    // The Move to Trash button: asks, then moves the checked items to the
    // Trash with the move's progress sheet. Nothing is credited to the tally:
    // the space is freed only when the Trash is emptied.
    void trash_action();
    void trashWithItems(const std::vector<KTFileobjPtr> &records, KTCategoryObj &category);
    bool isCleaningUp() const { return m_cleanupFlow.isRunning(); }
    // The move's progress sheet and the folder chooser; null before first use.
    TWProgressController *progressController() const { return m_progressSheet; }
    QFileDialog *handlePanel() const { return m_handlePanel; }
    // Opens the folder a move went to; the desktop's file manager unless
    // replaced (tests).
    void setFolderOpener(std::function<void(const QByteArray &)> opener) { m_folderOpener = std::move(opener); }
    // For tests: runs on the clean-up's thread after each item, so a test can
    // stop a clean-up or change the disk at a chosen item.
    void setCleanupItemHandler(std::function<void(const TWCleanupJob::Outcome &)> handler)
    {
        m_cleanupFlow.setItemHandler(std::move(handler));
    }
    CleanupFlow &cleanupFlow() { return m_cleanupFlow; }

    // The scan run. Every way into a scan ends in scan().
    void clickWithCallBack(TitleCallback callBack);
    void scan_action(TitleCallback callBack);
    void scan(const std::vector<QByteArray> &roots, TitleCallback callBack);
    void auto_scan_event();
    void stop() { m_scanFlow.stop(); }
    bool isScanning() const { return m_scanFlow.isRunning(); }
    // The Downloads folder this run scans when the button is pressed.
    QByteArray downloadsPath() const;

    TWMainWindow *window() const { return m_window.get(); }
    TWlaunchViewController *tabVC1() const { return m_tabVC1.get(); }
    TWContentViewController *tabVC2() const { return m_tabVC2.get(); }
    QWidget *displayView() const { return m_displayView; }
    TWDownloadsGrantRequest *grantRequest() const { return m_grantRequest.get(); }

    // The result of the last finished scan; its table is empty before the first.
    const TWScanResult &scanResult() const { return m_result; }
    const std::vector<KTCategoryObjPtr> &categorys() const { return m_result.table->categorys(); }
    TWCategoryTable &categoryTable() { return *m_result.table; }
    // The running scan's stop flag.
    std::atomic<bool> &isStop() { return m_scanFlow.stopFlag(); }
    // The lists the results view shows, with their search, sort and check state.
    TWResultList &resultList() { return m_resultList; }
    // The order of the lists; a scan sorts by it.
    qint64 sortIndex() const { return m_resultList.sortIndex(); }
    void setSortIndex(qint64 index) { m_resultList.setSortIndex(index); }

signals:
    // A scan has ended and its result is in place (also when it found nothing).
    void scanFinished();
    // A deletion or a move has ended, its lists and tally are up to date and
    // any failure summary is open.
    void cleanupFinished();

private:
    // The application menu's actions, and the saved-space window kept current.
    void connectAppMenu();
    // Tells the user, once at launch, that the settings file was moved aside
    // or cannot be read, so the defaults they now see are no surprise.
    void reportSettingsFileProblem();
    void finishScan(const TWScanResult &result);
    void startCleanup(std::vector<KTFileobjPtr> records, KTCategoryObj &category, TWCleanupJob::Action action,
                      const QByteArray &destination);
    // The category is not (or no longer) being deleted from: no progress, and
    // the button reads Delete again through callBack.
    static void leaveDeleting(KTCategoryObj &category, const TitleCallback &callBack);
    // The move's progress sheet, made on first use, headed heading.
    void openProgressSheet(const QString &heading);
    void showCleanupProgress(double progress);
    void finishCleanup(const CleanupFlow::Report &report);
    void showRateInvitationLater();
    // The tallies of deleted bytes, per file type.
    static std::array<qint64, TWFileTypeTable::kFileTypeCount> savedBytes();

    std::unique_ptr<TWMainWindow> m_window;
    std::unique_ptr<TWlaunchViewController> m_tabVC1;
    std::unique_ptr<TWContentViewController> m_tabVC2;
    std::unique_ptr<TWDownloadsGrantRequest> m_grantRequest;
    QPointer<QWidget> m_displayView;
    TWDesktopActions *m_desktopActions = nullptr; // child of this object

    TWScanResult m_result;
    TWResultList m_resultList;
    // The order the running scan sorts its lists in.
    qint64 m_scanSortIndex = 0;
    bool m_terminated = false;
    bool m_tallyWarningShown = false;

    // The title callback of the button that started the running scan.
    TitleCallback m_scanCallBack;
    // The running clean-up's category and the delete button's callback.
    KTCategoryObj *m_cleanupCategory = nullptr;
    TitleCallback m_deleteCallBack;
    QFileDialog *m_handlePanel = nullptr;
    TWProgressController *m_progressSheet = nullptr;
    std::function<void(const QByteArray &)> m_folderOpener;

    // Secondary windows, made on first use; children of the main window.
    QPointer<TWPrefrences> m_prefrencesPanel;
    QPointer<TWSavedSpaceWindow> m_savedSpaceWindow;
    QPointer<TWHelper> _helper;
    QPointer<TWHelpPopover> m_help_popOver;
    QPointer<QMessageBox> m_aboutBox;
    std::function<bool(const QUrl &)> m_urlOpener;

    // Declared last: destroyed first, each waiting for its task while
    // everything it reaches (the lists among them) is still there.
    ScanFlow m_scanFlow;
    CleanupFlow m_cleanupFlow{m_resultList};
};
