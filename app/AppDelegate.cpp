#include "AppDelegate.h"

#include "access/AppSandboxFileAccess.h"
#include "access/AppSandboxFileURL.h"
#include "grant/TWDownloadsGrantRequest.h"
#include "grant/TWFolderChooser.h"
#include "home/TWlaunchViewController.h"
#include "platform/TWUserDefaults.h"
#include "platform/UserFolders.h"
#include "preferences/TWPrefrences.h"
#include "results/TWContentViewController.h"
#include "results/TWDesktopActions.h"
#include "scanbutton/PVSpriteDiv.h"
#include "settings/TWStoreObject.h"
#include "shell/TWMainWindow.h"
#include "support/TWMultilingualManager.h"
#include "support/RunTask.h"
#include "support/TWRate.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QMessageBox>
#include <QThreadPool>

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<TWScanResult>();
    m_result.table = std::make_shared<TWCategoryTable>();
    m_window = std::make_unique<TWMainWindow>();
    m_desktopActions = new TWDesktopActions(this);
    connect(m_window.get(), &TWMainWindow::windowWillClose, this, &AppDelegate::windowWillClose);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
    connect(&m_scanFlow, &ScanFlow::progressed, this,
            [this](double fraction, quint64 chartMaximum, const ScanFlow::TypeSizes &sizes) {
                m_tabVC1->setChartMaxSize(chartMaximum);
                m_tabVC1->setFoundSizes(sizes);
                m_tabVC1->updateWithRate(fraction);
            });
    connect(&m_scanFlow, &ScanFlow::finished, this, &AppDelegate::finishScan);
    connect(&m_cleanupFlow, &CleanupFlow::progressed, this, &AppDelegate::showCleanupProgress);
    connect(&m_cleanupFlow, &CleanupFlow::finished, this, &AppDelegate::finishCleanup);
    m_folderOpener = [](const QByteArray &folder) { TWDesktopActions::openFile(folder); };
    connectAppMenu();
}

AppDelegate::~AppDelegate()
{
    // Stopped first: the flows' tasks end and nothing they hand over arrives.
    m_scanFlow.stopAndWait();
    m_cleanupFlow.stop();
    m_window->showView(nullptr);
}

void AppDelegate::applicationWillFinishLaunching()
{
    readAppData();
    initializeTabView();
    connect(m_tabVC1.get(), &TWlaunchViewController::scanClicked, this, &AppDelegate::clickWithCallBack);
    connect(m_tabVC1.get(), &TWlaunchViewController::scanRequested, this,
            [this](const std::vector<QByteArray> &roots) { scan(roots, m_tabVC1->scanOpView()->titleCallback()); });
    connect(m_tabVC1.get(), &TWlaunchViewController::preferencesRequested, this, &AppDelegate::openPrefrences);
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
    connect(m_tabVC1.get(), &TWlaunchViewController::savedSpaceRequested, this, &AppDelegate::showSavedSpace);
    connect(m_tabVC1.get(), &TWlaunchViewController::showLastResultsRequested, this, [this] { changefeatureTo(1); });
    connect(m_tabVC2.get(), &TWContentViewController::backRequested, this, &AppDelegate::back);
    connect(m_tabVC2.get(), &TWContentViewController::openRequested, this, &AppDelegate::openFile);
    connect(m_tabVC2.get(), &TWContentViewController::revealRequested, this, &AppDelegate::revealFile);
    connect(m_tabVC2.get(), &TWContentViewController::deleteClicked, this, &AppDelegate::removeWithCallBack);
    connect(m_tabVC2.get(), &TWContentViewController::moveClicked, this, &AppDelegate::move_to_action);
    connect(m_tabVC2.get(), &TWContentViewController::trashClicked, this, &AppDelegate::trash_action);
    connect(m_tabVC2.get(), &TWContentViewController::rateLinkActivated, this, [] {
        QDesktopServices::openUrl(QUrl(TWRate::projectPage(TWUserDefaults::standardUserDefaults())));
    });
    connect(&m_resultList, &TWResultList::currentCategoryChanged, this, [this] {
        if (m_resultList.table())
            after_change_selectionTo(m_resultList.currentCategory());
    });
    m_tabVC2->setResultList(&m_resultList);
    m_tabVC1->reloadSavedSpaceChart(savedBytes());
}

void AppDelegate::applicationDidFinishLaunching()
{
    m_window->setBaseTitle(TWMultilingualManager::LocalizedString("Tarnwick"));
    m_grantRequest = std::make_unique<TWDownloadsGrantRequest>(AppSandboxFileAccess::fileAccess());
    // No Downloads folder to allow: the user goes on to pick other folders.
    connect(m_grantRequest.get(), &TWDownloadsGrantRequest::otherFoldersRequested, m_tabVC1.get(),
            &TWlaunchViewController::scan_other_folder_event);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    reportSettingsFileProblem();

    // The automatic scan needs a stored grant; without one it waits for the button.
    if (TWStoreObject::store()->autoScan() && m_grantRequest->canStartSilently())
        auto_scan_event();
}

void AppDelegate::bringToFront()
{
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void AppDelegate::reportSettingsFileProblem()
{
    const TWUserDefaults &defaults = TWUserDefaults::standardUserDefaults();
    QString text;
    if (const QString movedTo = defaults.brokenFileMovedTo(); !movedTo.isEmpty())
        text = TWMultilingualManager::LocalizedString(
                   "Tarnwick's settings file was damaged. It has been moved to %1, and the default settings are used.")
                   .arg(movedTo);
    else if (const QString reason = defaults.writeBlockedReason(); !reason.isEmpty())
        text = TWMultilingualManager::LocalizedString(
                   "Tarnwick's settings file could not be read, so the default settings are used and no change will be saved. %1")
                   .arg(reason);
    if (text.isEmpty())
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, TWMultilingualManager::LocalizedString("Tarnwick"), text,
                                QMessageBox::Ok, m_window.get());
    box->setObjectName(QStringLiteral("settingsFileProblem"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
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
    // The job never waits for this thread, so waiting for it cannot deadlock.
    m_scanFlow.stopAndWait();
    // A deletion stops after the item in hand; what it did is applied and
    // its tally written, as at its normal end.
    m_cleanupFlow.stop();
    m_cleanupFlow.finishNow();
    storeAppData();
}

void AppDelegate::readAppData()
{
    TWUserDefaults &defaults = TWUserDefaults::standardUserDefaults();
    TWStoreObject::readFrom(defaults);
    // The archived record leaves automatic scan out; the preferences keep it
    // beside the record so the box means the same at the next launch.
    if (const QJsonValue autoScan = defaults.value(QLatin1String(TWPrefrences::kAutoScanKey)); autoScan.isBool())
        TWStoreObject::store()->setAutoScan(autoScan.toBool());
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
    m_tabVC1->reloadSavedSpaceChart(savedBytes());
    m_tabVC1->setLastResultsAvailable(!m_result.isEmpty());
    changefeatureTo(0);
}

void AppDelegate::openFile(const QByteArray &path)
{
    TWDesktopActions::openFile(path);
}

void AppDelegate::revealFile(const QByteArray &path)
{
    m_desktopActions->revealFile(path);
}

void AppDelegate::render_maskWithIsRender(bool render)
{
    m_tabVC2->renderMask(render);
}

QByteArray AppDelegate::downloadsPath() const
{
    return UserFolders::downloadsFolder();
}

std::array<qint64, TWFileTypeTable::kFileTypeCount> AppDelegate::savedBytes()
{
    std::array<qint64, TWFileTypeTable::kFileTypeCount> bytes{};
    const auto store = TWStoreObject::store();
    for (const TWFileTypeTable::Row &row : TWFileTypeTable::fileTypes())
        bytes[std::size_t(row.cotentType)] = store->deletedBytes(row.cotentType);
    return bytes;
}

void AppDelegate::clickWithCallBack(TitleCallback callBack)
{
    if (isScanning()) {
        m_scanFlow.stop();
        return;
    }
    scan_action(std::move(callBack));
}

void AppDelegate::scan_action(TitleCallback callBack)
{
    // The grant is settled here, on the UI thread, before any worker starts.
    QPointer<AppDelegate> self(this);
    m_grantRequest->grantUserPermission(m_window.get(), [self, callBack](bool granted) {
        if (self && granted && !self->isScanning())
            self->scan({self->downloadsPath()}, callBack);
    });
}

void AppDelegate::auto_scan_event()
{
    // Exactly what a click on the button does, with the button's own callback.
    clickWithCallBack(m_tabVC1->scanOpView()->titleCallback());
}

void AppDelegate::scan(const std::vector<QByteArray> &roots, TitleCallback callBack)
{
    if (isScanning() || isCleaningUp() || roots.empty())
        return;
    // The thresholds are copied now: a change in the preferences while the
    // scan runs applies from the next scan on.
    m_scanSortIndex = m_resultList.sortIndex();
    m_scanFlow.start(roots, TWStoreObject::store()->scanThresholds(), m_scanSortIndex, downloadsPath());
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
    if (!m_result.isEmpty()) {
        changefeatureTo(1);
    } else {
        m_tabVC1->showScanProblems(m_result.failures);
        // A scan that ends with no change on screen would look like one that never ran.
        if (!m_result.stopped && m_result.failures.empty())
            m_tabVC1->showNothingToClean(m_result.roots.size() == 1
                                         && m_result.roots.front() == AppSandboxFileURL::normalisedPath(downloadsPath()));
    }
    m_tabVC1->setScanning(false);
    if (const TitleCallback callBack = std::exchange(m_scanCallBack, nullptr))
        callBack(TWMultilingualManager::LocalizedString("Scan"));
    m_tabVC1->scanOpView()->completeScan();
    emit scanFinished();
}
