#pragma once

#include "CleanupFlow.h"
#include "ScanFlow.h"
#include "cleanup/TWCleanupJob.h"
#include "results/TWResultList.h"
#include "scan/TWScanResult.h"
#include "scanbutton/PVSpriteDivDelegete.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class AppWindows;
class KTCategoryObj;
class QFileDialog;
class QMessageBox;
class QUrl;
class TWContentViewController;
class TWDesktopActions;
class TWDownloadsGrantRequest;
class TWHelpPopover;
class TWHelper;
class TWMainWindow;
class TWPrefrences;
class TWProgressController;
class TWSavedSpaceWindow;
class TWlaunchViewController;

// The hub of the application: owns the main window, both views, the
// secondary windows, the result of the last scan and the two flows
// (ScanFlow, CleanupFlow), and wires them: which view shows, which flow runs.
// One instance, made by main(); UI thread. Views reach it only through their
// signals. A scan's result is put in place and given to the views only once
// the scan flow hands it over whole; no list a worker fills is read before.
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
    // Shows the main window above the others: a second launch asked for it.
    void bringToFront();
    // Stops a running scan, waits for it, ends a clean-up, stores the settings.
    void applicationWillTerminate();
    bool storeAppData(QString *error = nullptr);

    // 0 shows the home view, any other value the results view.
    void changefeatureTo(qint64 feature);
    void back();
    void render_maskWithIsRender(bool render);

    // The secondary windows (AppWindows), made on first use.
    void openPrefrences();
    void showSavedSpace();
    void provide_feedback();
    void help(QWidget *sender = nullptr);
    TWPrefrences *prefrencesPanel() const;
    TWSavedSpaceWindow *savedSpaceWindow() const;
    TWHelper *helper() const;
    TWHelpPopover *help_popOver() const;
    QMessageBox *aboutBox() const;
    void setUrlOpener(std::function<bool(const QUrl &)> opener);

    // Clean-up: what the delete, move and Move to Trash buttons do. The
    // results view asks its questions; the clean-up flow runs one at a time.
    // The delete button: asks, then deletes; pressed again, stops.
    void removeWithCallBack(TitleCallback callBack);
    void move_to_action();
    void trash_action();
    std::vector<KTFileobjPtr> checkedRecords() const;
    qint64 bytesToFree(const std::vector<KTFileobjPtr> &records, qint64 *itemCount = nullptr) const;
    bool isCleaningUp() const { return m_cleanupFlow.isRunning(); }
    CleanupFlow &cleanupFlow() { return m_cleanupFlow; }
    // The move's progress sheet and folder chooser; null before first use.
    TWProgressController *progressController() const;
    QFileDialog *handlePanel() const;
    // Opens the folder a move went to; the file manager unless replaced (tests).
    void setFolderOpener(std::function<void(const QByteArray &)> opener) { m_folderOpener = std::move(opener); }
    // For tests: runs on the clean-up's thread after each item.
    void setCleanupItemHandler(std::function<void(const TWCleanupJob::Outcome &)> handler)
    {
        m_cleanupFlow.setItemHandler(std::move(handler));
    }

    // The scan. The button scans the Downloads folder once it is granted;
    // every way into a scan ends in scan().
    void clickWithCallBack(TitleCallback callBack);
    void scan(const std::vector<QByteArray> &roots, TitleCallback callBack);
    void stop() { m_scanFlow.stop(); }
    bool isScanning() const { return m_scanFlow.isRunning(); }
    // The running scan's stop flag.
    std::atomic<bool> &isStop() { return m_scanFlow.stopFlag(); }

    TWMainWindow *window() const { return m_window.get(); }
    TWlaunchViewController *tabVC1() const { return m_tabVC1.get(); }
    TWContentViewController *tabVC2() const { return m_tabVC2.get(); }
    QWidget *displayView() const { return m_displayView; }
    TWDownloadsGrantRequest *grantRequest() const { return m_grantRequest.get(); }

    // The result of the last finished scan; its table is empty before the first.
    const TWScanResult &scanResult() const { return m_result; }
    const std::vector<KTCategoryObjPtr> &categorys() const { return m_result.table->categorys(); }
    TWCategoryTable &categoryTable() { return *m_result.table; }
    // The lists the results view shows, with their search, sort and check state.
    TWResultList &resultList() { return m_resultList; }
    // The order of the lists; a scan sorts by it.
    void setSortIndex(qint64 index) { m_resultList.setSortIndex(index); }

signals:
    // A scan has ended and its result is in place (also when it found nothing).
    void scanFinished();
    // A clean-up has ended, its lists and tally are up to date and any
    // failure summary is open.
    void cleanupFinished();

private:
    void connectViews();
    void connectCleanup();
    void finishScan(const TWScanResult &result);
    // Starts action on records, from the category shown.
    void startCleanup(const std::vector<KTFileobjPtr> &records, TWCleanupJob::Action action,
                      const QByteArray &destination);
    void finishCleanup(const CleanupFlow::Report &report);

    std::unique_ptr<TWMainWindow> m_window;
    std::unique_ptr<TWlaunchViewController> m_tabVC1;
    std::unique_ptr<TWContentViewController> m_tabVC2;
    std::unique_ptr<TWDownloadsGrantRequest> m_grantRequest;
    QPointer<QWidget> m_displayView;
    TWDesktopActions *m_desktopActions = nullptr; // child of this object
    AppWindows *m_windows = nullptr;              // child of this object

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
    std::function<void(const QByteArray &)> m_folderOpener;

    // Declared last: destroyed first, each waiting for its task while
    // everything it reaches (the lists among them) is still there.
    ScanFlow m_scanFlow;
    CleanupFlow m_cleanupFlow{m_resultList};
};
