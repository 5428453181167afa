#include "AppDelegate.h"

#include "AppSandboxFileAccess.h"
#include "PVSpriteDiv.h"
#include "TWContentViewController.h"
#include "TWFolderChooser.h" // before the request, whose QPointer needs the full type
#include "TWDownloadsGrantRequest.h"
#include "TWMainWindow.h"
#include "TWMultilingualManager.h"
#include "TWScanCollector.h"
#include "TWStoreObject.h"
#include "TWUserDefaults.h"
#include "TWlaunchViewController.h"
#include "UserFolders.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {
// About sixty frames a second, however many items the walk finds.
constexpr int kProgressIntervalMs = 16;
} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
    m_window = std::make_unique<TWMainWindow>();
    connect(m_window.get(), &TWMainWindow::windowWillClose, this, &AppDelegate::windowWillClose);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
    m_progressTimer.setInterval(kProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &AppDelegate::pollScanProgress);
}

AppDelegate::~AppDelegate()
{
    // The worker reads the table and the engine: it must be gone before they are.
    m_isStop.store(true);
    waitForScan();
    m_window->showView(nullptr);
}

void AppDelegate::applicationWillFinishLaunching()
{
    readAppData();
    initializeTabView();
    m_tabVC2->setApp_delegete(this);
    m_tabVC1->setApp_delegete(this);
    connect(m_tabVC2.get(), &TWContentViewController::backRequested, this, &AppDelegate::back);
    m_tabVC1->scanOpView()->setDelegete(this);
}

void AppDelegate::applicationDidFinishLaunching()
{
    m_window->setBaseTitle(TWMultilingualManager::LocalizedString("Tarnwick"));
    m_table.init_categroys();
    m_grantRequest = std::make_unique<TWDownloadsGrantRequest>(AppSandboxFileAccess::fileAccess());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();

    // The automatic scan needs a stored grant; without one it waits for the button.
    if (TWStoreObject::store()->autoScan() && m_grantRequest->canStartSilently())
        auto_scan_event();
}

void AppDelegate::windowWillClose()
{
    QCoreApplication::quit();
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    m_isStop.store(true);
    waitForScan();
    storeAppData();
}

void AppDelegate::readAppData()
{
    TWStoreObject::readFrom(TWUserDefaults::standardUserDefaults());
}

bool AppDelegate::storeAppData()
{
    QString error;
    if (TWStoreObject::storeTo(TWUserDefaults::standardUserDefaults(), &error))
        return true;
    qWarning("Tarnwick: the settings could not be saved: %s", qPrintable(error));
    return false;
}

void AppDelegate::initializeTabView()
{
    m_tabVC1 = std::make_unique<TWlaunchViewController>();
    m_tabVC2 = std::make_unique<TWContentViewController>();
    changefeatureTo(0);
}

void AppDelegate::changefeatureTo(qint64 feature)
{
    m_window->setTitleVisible(feature == 0);
    QWidget *view = nullptr;
    if (feature != 0) {
        view = m_tabVC2.get();
    } else {
        m_tabVC1->resetCharts();
        view = m_tabVC1.get();
    }
    m_displayView = view;
    m_window->showView(view);
}

void AppDelegate::back()
{
    if (m_tabVC2->isMaskShown())
        m_tabVC2->renderMask(false);
    m_tabVC1->reloadSavedSpaceChart();
    changefeatureTo(0);
}

void AppDelegate::render_maskWithIsRender(bool render)
{
    m_tabVC2->renderMask(render);
}

QByteArray AppDelegate::downloadsPath() const
{
    return UserFolders::downloadsFolder();
}

void AppDelegate::clickWithCallBack(TitleCallback callBack)
{
    if (_isSanning) {
        m_isStop.store(true);
        return;
    }
    scan_action(std::move(callBack));
}

void AppDelegate::scan_action(TitleCallback callBack)
{
    QPointer<AppDelegate> self(this);
    m_grantRequest->grantUserPermission(m_window.get(), [self, callBack](bool granted) {
        if (self && granted && !self->_isSanning)
            self->scan({self->downloadsPath()}, callBack);
    });
}

void AppDelegate::auto_scan_event()
{
    PVSpriteDiv *button = m_tabVC1->scanOpView();
    if (button->delegete())
        button->delegete()->clickWithCallBack(button->titleCallback());
}

void AppDelegate::scan(const std::vector<QByteArray> &roots, TitleCallback callBack)
{
    if (_isSanning || roots.empty())
        return;
    _isSanning = true;
    if (callBack)
        callBack(TWMultilingualManager::LocalizedString("Stop"));
    m_isStop.store(false);
    m_scanProgress.store(0.0);
    t_size.store(0);
    m_progressPending.store(false);
    m_table.reSetAll();
    m_hadScan = true;

    auto collector = std::make_shared<TWScanCollector>(m_table);
    collector->setSkippedReportPath(downloadsPath());
    collector->setProgressHandler([this](double progress, quint64 bytes) {
        m_scanProgress.store(progress, std::memory_order_relaxed);
        t_size.store(bytes, std::memory_order_relaxed);
        m_progressPending.store(true, std::memory_order_release);
    });
    m_collector = collector;

    auto done = std::make_shared<std::promise<void>>();
    m_scanDone = done->get_future();
    const qint64 sortIndex = m_sortIndex;
    QPointer<AppDelegate> self(this);
    QThreadPool::globalInstance()->start([this, self, collector, roots, sortIndex, done, callBack] {
        collector->scan(_enginer, roots, m_isStop);
        m_table.sortAllCategoriesAfterScan(sortIndex);
        // Queued: if the delegate is gone by then, the call is dropped with it.
        QMetaObject::invokeMethod(
            self.data(), [self, callBack] {
                if (self)
                    self->finishScan(callBack);
            },
            Qt::QueuedConnection);
        done->set_value();
    });
    m_progressTimer.start();
}

void AppDelegate::pollScanProgress()
{
    if (!m_progressPending.exchange(false, std::memory_order_acquire))
        return;
    m_tabVC1->setChartMaxSize(t_size.load(std::memory_order_relaxed));
    update_scan_progressTo(m_scanProgress.load(std::memory_order_relaxed));
}

void AppDelegate::update_scan_progressTo(double progress)
{
    update_histogram_data();
    m_tabVC1->updateWithRate(progress);
}

void AppDelegate::update_histogram_data()
{
    if (!m_collector)
        return;
    // The running totals, not the lists: those belong to the worker until it ends.
    for (qint64 type = 0; type <= TWCategoryTable::Other; ++type)
        if (PVFileInfo *node = TWlaunchViewController::findNodeOf(type, m_tabVC1->nodes()))
            node->size = m_collector->runningSize(type);
}

void AppDelegate::finishScan(TitleCallback callBack)
{
    waitForScan();
    m_progressTimer.stop();
    pollScanProgress();
    m_collector.reset();

    if (!m_table.isEmptyConentForALLFeatures()) {
        m_tabVC2->reloadCategories(m_table.categorys());
        changefeatureTo(1);
    }
    _isSanning = false;
    if (callBack)
        callBack(TWMultilingualManager::LocalizedString("Scan"));
    complete_scan();
    emit scanFinished();
}

void AppDelegate::complete_scan()
{
    m_tabVC1->scanOpView()->completeScan();
}

void AppDelegate::waitForScan()
{
    if (m_scanDone.valid())
        m_scanDone.wait();
}
