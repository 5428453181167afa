#pragma once

#include "CleanupFlow.h"
#include "ScanFlow.h"
#include "results/TWResultList.h"
#include "scanbutton/PVSpriteDivDelegete.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AppWindows;
class TWContentViewController;
class TWDesktopActions;
class TWDownloadsGrantRequest;
class TWMainWindow;
class TWlaunchViewController;

// The hub of the application: owns the main window, both views, the
// secondary windows (AppWindows), the result of the last scan and the two
// flows (ScanFlow, CleanupFlow), and wires them: which view shows, which flow
// runs. Views reach it only through their signals, and the results view asks
// the clean-up's questions itself. A scan's result is put in place only once
// the scan flow hands it over whole. One instance, made by main(); UI thread.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    using TitleCallback = PVSpriteDivDelegete::TitleCallback;

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // The launch: the settings and views, then the window and what needs it.
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    // Shows the main window above the others (also for a second launch).
    void bringToFront();
    // Stops a running scan, waits for it, ends a clean-up, stores the settings.
    void applicationWillTerminate();
    bool storeAppData(QString *error = nullptr);

    // 0 shows the home view, any other value the results view.
    void changefeatureTo(qint64 feature);
    void back();

    // The preferences, saved-space, feedback, help and About windows.
    AppWindows *windows() const { return m_windows; }

    // A clean-up runs what the results view hands over once the user answered.
    bool isCleaningUp() const { return m_cleanupFlow.isRunning(); }
    CleanupFlow &cleanupFlow() { return m_cleanupFlow; }
    // Opens the folder a move went to; the file manager unless replaced (tests).
    void setFolderOpener(std::function<void(const QByteArray &)> opener) { m_folderOpener = std::move(opener); }

    // The scan button (the Downloads folder, once granted; pressed again:
    // stop). Every way into a scan ends in scan().
    void clickWithCallBack(TitleCallback callBack);
    void scan(const std::vector<QByteArray> &roots, TitleCallback callBack);
    void stop() { m_scanFlow.stop(); }
    bool isScanning() const { return m_scanFlow.isRunning(); }
    std::atomic<bool> &isStop() { return m_scanFlow.stopFlag(); }

    TWMainWindow *window() const { return m_window.get(); }
    TWlaunchViewController *tabVC1() const { return m_tabVC1.get(); }
    TWContentViewController *tabVC2() const { return m_tabVC2.get(); }
    QWidget *displayView() const { return m_displayView; }
    TWDownloadsGrantRequest *grantRequest() const { return m_grantRequest.get(); }

    // The last finished scan (an empty table before the first) and the lists
    // the results view shows of it, with their search, sort and check state.
    const TWScanResult &scanResult() const { return m_result; }
    const std::vector<KTCategoryObjPtr> &categorys() const { return m_result.table->categorys(); }
    TWCategoryTable &categoryTable() { return *m_result.table; }
    TWResultList &resultList() { return m_resultList; }

signals:
    // A scan has ended and its result is in place (also when it found nothing).
    void scanFinished();
    // A clean-up has ended; lists and tally are up to date, any summary open.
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
    qint64 m_scanSortIndex = 0; // the order the running scan sorts in
    bool m_terminated = false;
    // The title callbacks of the buttons that started the running scan and
    // deletion; the category the running clean-up started from.
    TitleCallback m_scanCallBack;
    TitleCallback m_deleteCallBack;
    KTCategoryObj *m_cleanupCategory = nullptr;
    std::function<void(const QByteArray &)> m_folderOpener;

    // Declared last: destroyed first, each waiting for its task while
    // everything it reaches (the lists among them) is still there.
    ScanFlow m_scanFlow;
    CleanupFlow m_cleanupFlow{m_resultList};
};
