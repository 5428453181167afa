#pragma once

#include "AutoCleanFlow.h"
#include "CleanupFlow.h"
#include "DuplicateFlow.h"
#include "ScanFlow.h"
#include "controls/RoundButtonListener.h"
#include "results/ResultList.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace tarnwick {

class AppWindows;
class ResultsView;
class DesktopActions;
class DownloadsGrantRequest;
class MainWindow;
class HomeView;

// The hub of the application: owns the main window, both views, the
// secondary windows (AppWindows), the result of the last scan and the two
// flows (ScanFlow, CleanupFlow), and wires them: which view shows, which flow
// runs. Views reach it only through their signals, and the results view asks
// the clean-up's questions itself. A scan's result is put in place only once
// the scan flow hands it over whole. One instance, made by main(); UI thread.
class Application : public QObject
{
    Q_OBJECT

public:
    using TitleCallback = RoundButtonListener::TitleCallback;

    explicit Application(QObject *parent = nullptr);
    ~Application() override;

    // The launch: the settings and views, then the window and what needs it.
    void startLaunch();
    void finishLaunch();
    // Shows the main window above the others (also for a second launch).
    void bringToFront();
    // Stops a running scan, waits for it, ends a clean-up, stores the settings.
    void prepareToQuit();
    bool storeAppData(QString *error = nullptr);

    // 0 shows the home view, any other value the results view.
    void showView(qint64 feature);
    void back();

    // The preferences, saved-space, feedback, help and About windows.
    AppWindows *windows() const { return m_windows; }

    // A clean-up runs what the results view hands over once the user answered.
    bool isCleaningUp() const { return m_cleanupFlow.isRunning(); }
    CleanupFlow &cleanupFlow() { return m_cleanupFlow; }
    AutoCleanFlow &autoCleanFlow() { return m_autoCleanFlow; }
    // Opens the folder a move went to; the file manager unless replaced (tests).
    void setFolderOpener(std::function<void(const QByteArray &)> opener) { m_folderOpener = std::move(opener); }

    // The scan button (the Downloads folder, once granted; pressed again:
    // stop). Every way into a scan ends in scan().
    void startOrStopScan(TitleCallback callBack);
    void scan(const std::vector<QByteArray> &roots, TitleCallback callBack);
    void stop() { m_scanFlow.stop(); }
    bool isScanning() const { return m_scanFlow.isRunning(); }
    // The content search of the shown scan is running.
    bool isComparingContents() const { return m_duplicateFlow.isRunning(); }
    std::atomic<bool> &isStop() { return m_scanFlow.stopFlag(); }
    ScanFlow &scanFlow() { return m_scanFlow; }

    MainWindow *window() const { return m_window.get(); }
    HomeView *homeView() const { return m_homeView.get(); }
    ResultsView *resultsView() const { return m_resultsView.get(); }
    QWidget *displayView() const { return m_displayView; }
    DownloadsGrantRequest *grantRequest() const { return m_grantRequest.get(); }

    // The last finished scan (an empty table before the first) and the lists
    // the results view shows of it, with their search, sort and check state.
    const ScanResult &scanResult() const { return m_result; }
    const std::vector<CategoryPtr> &categories() const { return m_result.table->categories(); }
    CategoryTable &categoryTable() { return *m_result.table; }
    ResultList &resultList() { return m_resultList; }

signals:
    // A scan has ended and its result is in place (also when it found nothing).
    void scanFinished();
    // A clean-up has ended; lists and tally are up to date, any summary open.
    void cleanupFinished();

private:
    void connectViews();
    void connectCleanup();
    // The automatic clean-up's schedule, the run log and restores, between
    // the windows and their flow.
    void connectAutoClean();
    void finishScan(const ScanResult &result);
    // The lists of the table handed over before its arrangement are in order.
    void finishArrangement(const std::shared_ptr<CategoryTable> &table, std::vector<std::vector<FileRecordPtr>> &lists);
    // The content search of the shown scan: started after a complete scan,
    // and again when its results are shown once more after Back stopped it.
    void startDuplicateSearch();
    void finishDuplicateSearch(const std::shared_ptr<DuplicateGroups> &groups);
    // Starts action on records, from the category shown.
    void startCleanup(const std::vector<FileRecordPtr> &records, CleanupJob::Action action,
                      const QByteArray &destination);
    void finishCleanup(const CleanupFlow::Report &report);

    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<HomeView> m_homeView;
    std::unique_ptr<ResultsView> m_resultsView;
    std::unique_ptr<DownloadsGrantRequest> m_grantRequest;
    QPointer<QWidget> m_displayView;
    DesktopActions *m_desktopActions = nullptr; // child of this object
    AppWindows *m_windows = nullptr;              // child of this object

    ScanResult m_result;
    ResultList m_resultList;
    SortKey::PerCategory m_scanSortKeys{}; // the orders the running scan sorts its lists in
    bool m_terminated = false;
    // The title callbacks of the buttons that started the running scan and
    // deletion; the category the running clean-up started from.
    TitleCallback m_scanCallBack;
    TitleCallback m_deleteCallBack;
    Category *m_cleanupCategory = nullptr;
    std::function<void(const QByteArray &)> m_folderOpener;

    // Declared last: destroyed first, each waiting for its task while
    // everything it reaches (the lists among them) is still there.
    ScanFlow m_scanFlow;
    CleanupFlow m_cleanupFlow{m_resultList};
    DuplicateFlow m_duplicateFlow;
    // The shown scan wants a content search that has not answered yet.
    bool m_duplicatesPending = false;
    AutoCleanFlow m_autoCleanFlow;
};

} // namespace tarnwick
