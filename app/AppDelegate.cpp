#include "AppDelegate.h"

#include "access/AppSandboxFileAccess.h"
#include "grant/TWDownloadsGrantRequest.h"
#include "home/TWlaunchViewController.h"
#include "platform/TWUserDefaults.h"
#include "platform/UserFolders.h"
#include "preferences/TWPrefrences.h"
#include "results/TWContentViewController.h"
#include "results/TWDesktopActions.h"
#include "settings/TWStoreObject.h"
#include "shell/AppWindows.h"
#include "shell/TWMainWindow.h"
#include "support/RunTask.h"
#include "support/TWMultilingualManager.h"
#include "support/TWRate.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QThreadPool>
#include <QUrl>

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<TWScanResult>();
    m_result.table = std::make_shared<TWCategoryTable>();
    m_window = std::make_unique<TWMainWindow>();
    m_desktopActions = new TWDesktopActions(this);
    m_windows = new AppWindows(m_window.get(), this);
    connect(m_window.get(), &TWMainWindow::windowWillClose, this, [] { QCoreApplication::quit(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
    connect(&m_scanFlow, &ScanFlow::finished, this, &AppDelegate::finishScan);
    connect(this, &AppDelegate::cleanupFinished, m_windows, &AppWindows::reloadSavedSpace);
    m_folderOpener = [](const QByteArray &folder) { TWDesktopActions::openFile(folder); };
}

AppDelegate::~AppDelegate()
{
    // The flows, destroyed first, stop and wait for their tasks.
    m_window->showView(nullptr);
}

void AppDelegate::applicationWillFinishLaunching()
{
    TWPrefrences::readSettings();
    m_tabVC1 = std::make_unique<TWlaunchViewController>();
    m_tabVC2 = std::make_unique<TWContentViewController>();
    changefeatureTo(0);
    connectViews();
    connectCleanup();
    m_tabVC2->setResultList(&m_resultList);
    m_tabVC1->reloadSavedSpaceChart();
}

void AppDelegate::connectViews()
{
    connect(&m_scanFlow, &ScanFlow::progressed, m_tabVC1.get(), &TWlaunchViewController::showScanProgress);
    connect(m_tabVC1.get(), &TWlaunchViewController::scanClicked, this, &AppDelegate::clickWithCallBack);
    connect(m_tabVC1.get(), &TWlaunchViewController::scanRequested, this,
            [this](const std::vector<QByteArray> &roots) { scan(roots, m_tabVC1->scanButtonTitles()); });
    connect(m_tabVC1.get(), &TWlaunchViewController::preferencesRequested, m_windows, &AppWindows::openPreferences);
    connect(m_tabVC1.get(), &TWlaunchViewController::stopRequested, this, [this] {
        if (isScanning())
            stop();
    });
    // Dropped folders are scanned as chosen ones, from the home view, where
    // the scan shows.
    connect(m_window.get(), &TWMainWindow::foldersDropped, this, [this](const std::vector<QByteArray> &folders) {
        if (isCleaningUp())
            return;
        if (m_displayView != m_tabVC1.get())
            back();
        m_tabVC1->scanChosenFolders(folders);
    });
    connect(m_tabVC1.get(), &TWlaunchViewController::savedSpaceRequested, m_windows, &AppWindows::showSavedSpace);
    connect(m_tabVC1.get(), &TWlaunchViewController::showLastResultsRequested, this, [this] { changefeatureTo(1); });
    connect(m_tabVC2.get(), &TWContentViewController::backRequested, this, &AppDelegate::back);
    connect(m_tabVC2.get(), &TWContentViewController::openRequested, this,
            [](const QByteArray &path) { TWDesktopActions::openFile(path); });
    connect(m_tabVC2.get(), &TWContentViewController::revealRequested, m_desktopActions, &TWDesktopActions::revealFile);
    connect(m_tabVC2.get(), &TWContentViewController::rateLinkActivated, this, [] {
        QDesktopServices::openUrl(QUrl(TWRate::projectPage(TWUserDefaults::standardUserDefaults())));
    });
    connect(&m_resultList, &TWResultList::currentCategoryChanged, this, [this] {
        if (m_resultList.table())
            m_tabVC2->renderMask(m_resultList.currentCategory().conf().isRemoving());
    });
}

void AppDelegate::applicationDidFinishLaunching()
{
    m_window->setBaseTitle(TWMultilingualManager::LocalizedString("Tarnwick"));
    m_grantRequest = std::make_unique<TWDownloadsGrantRequest>(AppSandboxFileAccess::fileAccess());
    // No Downloads folder to allow: the user goes on to pick other folders.
    connect(m_grantRequest.get(), &TWDownloadsGrantRequest::otherFoldersRequested, m_tabVC1.get(),
            &TWlaunchViewController::scan_other_folder_event);
    bringToFront();
    m_windows->reportSettingsFileProblem();

    // The automatic scan needs a stored grant; without one it waits for the
    // button. Exactly what a click on the button does, with its own titles.
    if (TWStoreObject::store()->autoScan() && m_grantRequest->canStartSilently())
        clickWithCallBack(m_tabVC1->scanButtonTitles());
}

void AppDelegate::bringToFront()
{
    AppWindows::bringUp(m_window.get());
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    // The job never waits for this thread, so waiting for it cannot deadlock.
    m_scanFlow.stopAndWait();
    // A deletion stops after the item in hand; what it did is applied and
    // its tally written, as at its normal end.
    m_cleanupFlow.stop();
    m_cleanupFlow.finishNow();
    storeAppData();
}

bool AppDelegate::storeAppData(QString *error)
{
    QString reason;
    if (TWStoreObject::storeTo(TWUserDefaults::standardUserDefaults(), &reason))
        return true;
    qWarning("Tarnwick: the settings could not be saved: %s", qPrintable(reason));
    if (error)
        *error = reason;
    return false;
}

void AppDelegate::changefeatureTo(qint64 feature)
{
    m_window->setTitleVisible(feature == 0);
    if (feature == 0)
        m_tabVC1->resetCharts();
    m_displayView = feature == 0 ? static_cast<QWidget *>(m_tabVC1.get()) : m_tabVC2.get();
    m_window->showView(m_displayView);
}

void AppDelegate::back()
{
    if (m_tabVC2->isMaskShown())
        m_tabVC2->renderMask(false);
    m_tabVC1->reloadSavedSpaceChart();
    m_tabVC1->setLastResultsAvailable(!m_result.isEmpty());
    changefeatureTo(0);
}

void AppDelegate::clickWithCallBack(TitleCallback callBack)
{
    if (isScanning()) {
        m_scanFlow.stop();
        return;
    }
    // The grant is settled here, on the UI thread, before any worker starts.
    QPointer<AppDelegate> self(this);
    m_grantRequest->grantUserPermission(m_window.get(), [self, callBack](bool granted) {
        if (self && granted && !self->isScanning())
            self->scan({UserFolders::downloadsFolder()}, callBack);
    });
}

void AppDelegate::scan(const std::vector<QByteArray> &roots, TitleCallback callBack)
{
    if (isScanning() || isCleaningUp() || roots.empty())
        return;
    // The thresholds are copied now: a change in the preferences while the
    // scan runs applies from the next scan on.
    m_scanSortIndex = m_resultList.sortIndex();
    m_scanFlow.start(roots, TWStoreObject::store()->scanThresholds(), m_scanSortIndex, UserFolders::downloadsFolder());
    m_tabVC1->setScanning(true);
    if (callBack)
        callBack(TWMultilingualManager::LocalizedString("Stop"));
    m_scanCallBack = std::move(callBack);
    m_tabVC1->setLastResultsAvailable(false);
}

void AppDelegate::finishScan(const TWScanResult &result)
{
    TWScanResult previous = std::exchange(m_result, result);
    m_resultList.setTable(m_result.table, m_scanSortIndex);
    m_tabVC2->setResult(m_result);
    // A large earlier result takes a while to free; the window need not wait.
    if (previous.table)
        runTask(*QThreadPool::globalInstance(), [previous = std::move(previous)]() mutable { previous = {}; });
    if (!m_result.isEmpty())
        changefeatureTo(1);
    else
        m_tabVC1->showEmptyScan(m_result);
    m_tabVC1->setScanning(false);
    if (const TitleCallback callBack = std::exchange(m_scanCallBack, nullptr))
        callBack(TWMultilingualManager::LocalizedString("Scan"));
    m_tabVC1->completeScan();
    emit scanFinished();
}
