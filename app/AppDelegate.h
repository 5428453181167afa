#pragma once

#include "PVSpriteDivDelegete.h"
#include "TWCategoryTable.h"
#include "TWScanEngine.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class TWContentViewController;
class TWDownloadsGrantRequest;
class TWMainWindow;
class TWScanCollector;
class TWlaunchViewController;

// The hub of the application: owns the main window, both views, the category
// table and the scan engine, and runs the flows between them. One instance,
// made by main(); lives on the UI thread. A scan runs as one task on the global
// thread pool; while it runs only that task touches the category lists, and
// the UI reads its progress through atomics on a timer.
class AppDelegate : public QObject, public PVSpriteDivDelegete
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
    // Closing the main window ends the application.
    void windowWillClose();
    // Stops a running scan, waits for it, and stores the settings.
    void applicationWillTerminate();

    void readAppData();
    bool storeAppData();

    void initializeTabView();
    // 0 shows the home view, any other value the results view.
    void changefeatureTo(qint64 feature);
    void back();
    void render_maskWithIsRender(bool render);
    // The preferences window comes later; until then the button does nothing.
    void openPrefrences() {}

    // The scan run.
    void clickWithCallBack(TitleCallback callBack) override;
    void scan_action(TitleCallback callBack);
    void scan(const std::vector<QByteArray> &roots, TitleCallback callBack);
    void auto_scan_event();
    void stop() { m_isStop.store(true); }
    bool isScanning() const { return _isSanning; }
    bool had_scan() const { return m_hadScan; }
    // The Downloads folder this run scans when the button is pressed.
    QByteArray downloadsPath() const;

    TWMainWindow *window() const { return m_window.get(); }
    TWlaunchViewController *tabVC1() const { return m_tabVC1.get(); }
    TWContentViewController *tabVC2() const { return m_tabVC2.get(); }
    QWidget *displayView() const { return m_displayView; }
    TWDownloadsGrantRequest *grantRequest() const { return m_grantRequest.get(); }

    const std::vector<KTCategoryObjPtr> &categorys() const { return m_table.categorys(); }
    TWCategoryTable &categoryTable() { return m_table; }
    TWScanEngine &enginer() { return _enginer; }
    std::atomic<bool> &isStop() { return m_isStop; }
    qint64 sortIndex() const { return m_sortIndex; }
    void setSortIndex(qint64 index) { m_sortIndex = index; }

signals:
    // A scan has ended and its results are in the lists (also when it found nothing).
    void scanFinished();

private:
    void update_scan_progressTo(double progress);
    void update_histogram_data();
    void complete_scan();
    void finishScan(TitleCallback callBack);
    void pollScanProgress();
    void waitForScan();

    std::unique_ptr<TWMainWindow> m_window;
    std::unique_ptr<TWlaunchViewController> m_tabVC1;
    std::unique_ptr<TWContentViewController> m_tabVC2;
    std::unique_ptr<TWDownloadsGrantRequest> m_grantRequest;
    QPointer<QWidget> m_displayView;

    TWCategoryTable m_table;
    TWScanEngine _enginer;
    bool _isSanning = false;
    bool m_hadScan = false;
    qint64 m_sortIndex = 0;
    // Written by the UI thread, read by the worker after every item.
    std::atomic<bool> m_isStop{false};
    bool m_terminated = false;

    // The running scan: its collector (owned by the task), what the worker
    // last reported, and the task's end.
    std::shared_ptr<TWScanCollector> m_collector;
    std::atomic<double> m_scanProgress{0.0};
    std::atomic<quint64> t_size{0};
    std::atomic<bool> m_progressPending{false};
    std::future<void> m_scanDone;
    QTimer m_progressTimer;
};
