#include "Application.h"
#include "cleanups/RecentCleanupsWindow.h"

#include "AppWindows.h"
#include "access/FolderGrants.h"
#include "desktop/UserFolders.h"
#include "duplicates/DuplicateSearch.h"
#include "grant/DownloadsGrantRequest.h"
#include "home/HomeView.h"
#include "preferences/PreferencesWindow.h"
#include "results/CleanupDialogs.h"
#include "results/DesktopActions.h"
#include "results/ResultsView.h"
#include "settings/RatingInvitation.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "shell/MainWindow.h"
#include "support/BackgroundWork.h"
#include "support/ProductInfo.h"
#include "support/RunTask.h"
#include "support/Translations.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QThreadPool>
#include <QUrl>

#include <utility>

namespace tarnwick {

Application::Application(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ScanResult>();
    m_result.table = std::make_shared<CategoryTable>();
    m_window = std::make_unique<MainWindow>();
    m_desktopActions = new DesktopActions(this);
    m_windows = new AppWindows(m_window.get(), this);
    connect(m_window.get(), &MainWindow::mainWindowClosing, this, [] { QCoreApplication::quit(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Application::prepareToQuit);
    connect(&m_scanFlow, &ScanFlow::finished, this, &Application::finishScan);
    connect(&m_scanFlow, &ScanFlow::arranged, this, &Application::finishArrangement);
    connect(&m_duplicateFlow, &DuplicateFlow::progressed, &m_resultList, &ResultList::setDuplicateSearchProgress);
    connect(&m_duplicateFlow, &DuplicateFlow::finished, this, &Application::finishDuplicateSearch);
    // Each category keeps the order chosen for it across scans and launches.
    connect(&m_resultList, &ResultList::sortKeysChanged, this, [this] {
        SettingsRecord::store()->setSortKeys(m_resultList.sortKeys());
        storeAppData();
    });
    connect(this, &Application::cleanupFinished, m_windows, &AppWindows::reloadSavedSpace);
    connectAutoClean();
    m_folderOpener = [](const QByteArray &folder) { QDesktopServices::openUrl(DesktopActions::urlOf(folder)); };
}

Application::~Application()
{
    // The flows, destroyed first, stop and wait for their tasks.
    m_window->showView(nullptr);
}

void Application::startLaunch()
{
    PreferencesWindow::readSettings();
    m_homeView = std::make_unique<HomeView>();
    m_resultsView = std::make_unique<ResultsView>();
    showView(0);
    connectViews();
    connectCleanup();
    m_resultsView->setResultList(&m_resultList);
    m_homeView->reloadSavedSpaceChart();
}

void Application::connectViews()
{
    connect(&m_scanFlow, &ScanFlow::progressed, m_homeView.get(), &HomeView::showScanProgress);
    connect(m_homeView.get(), &HomeView::scanClicked, this, &Application::startOrStopScan);
    connect(m_homeView.get(), &HomeView::scanRequested, this,
            [this](const std::vector<QByteArray> &roots) { scan(roots, m_homeView->scanButtonTitles()); });
    connect(m_homeView.get(), &HomeView::preferencesRequested, m_windows, &AppWindows::openPreferences);
    connect(m_homeView.get(), &HomeView::stopRequested, this, [this] {
        if (isScanning())
            stop();
    });
    // Dropped folders are scanned as chosen ones, from the home view, where
    // the scan shows.
    connect(m_window.get(), &MainWindow::foldersDropped, this, [this](const std::vector<QByteArray> &folders) {
        if (isCleaningUp())
            return;
        if (m_displayView != m_homeView.get())
            back();
        m_homeView->scanChosenFolders(folders);
    });
    connect(m_homeView.get(), &HomeView::savedSpaceRequested, m_windows, &AppWindows::showSavedSpace);
    connect(m_homeView.get(), &HomeView::showLastResultsRequested, this, [this] { showView(1); });
    connect(m_resultsView.get(), &ResultsView::backRequested, this, &Application::back);
    connect(m_resultsView.get(), &ResultsView::openRequested, m_desktopActions, &DesktopActions::openFile);
    connect(m_resultsView.get(), &ResultsView::revealRequested, m_desktopActions, &DesktopActions::revealFile);
    connect(m_desktopActions, &DesktopActions::openFailed, this,
            [this](const QByteArray &path, DesktopActions::OpenFailure failure) {
                CleanupDialogs::openFailed(m_window.get(), path, failure)->open();
            });
    connect(m_desktopActions, &DesktopActions::revealFailed, this,
            [this](const QByteArray &path) { CleanupDialogs::revealFailed(m_window.get(), path)->open(); });
    // Recorded only once seen: quitting before it shows leaves it due.
    connect(m_resultsView.get(), &ResultsView::rateInvitationShown, this, [] {
        RatingInvitation::recordShown(SettingsFile::standardUserDefaults(), ProductInfo::version());
    });
    connect(m_resultsView.get(), &ResultsView::rateLinkActivated, this, [] {
        QDesktopServices::openUrl(QUrl(RatingInvitation::projectPage(SettingsFile::standardUserDefaults())));
    });
}

void Application::finishLaunch()
{
    m_window->setBaseTitle(Translations::localized("Tarnwick"));
    m_grantRequest = std::make_unique<DownloadsGrantRequest>(FolderGrants::fileAccess());
    // No Downloads folder to allow: the user goes on to pick other folders.
    connect(m_grantRequest.get(), &DownloadsGrantRequest::otherFoldersRequested, m_homeView.get(),
            &HomeView::scanOtherFolders);
    bringToFront();
    m_windows->reportSettingsFileProblem();
    // A rule that is on is applied again when its units are not this
    // build's (an upgrade, a move); the preferences need to know whether a
    // user manager answers in any case.
    if (const AutoCleanRule rule = SettingsRecord::store()->autoCleanRule(); rule.enabled)
        m_autoCleanFlow.refreshRule(rule);
    else
        m_autoCleanFlow.checkAvailability();

    // The automatic scan needs a stored grant; without one it waits for the
    // button. Exactly what a click on the button does, with its own titles.
    if (SettingsRecord::store()->autoScan() && m_grantRequest->canStartSilently())
        startOrStopScan(m_homeView->scanButtonTitles());
}

void Application::connectAutoClean()
{
    AutoCleanFlow *flow = &m_autoCleanFlow;
    connect(m_windows, &AppWindows::autoCleanChanged, flow, &AutoCleanFlow::applyRule);
    connect(flow, &AutoCleanFlow::scheduleApplied, m_windows, &AppWindows::setAutoCleanState);
    connect(m_windows, &AppWindows::recentCleanupsOpened, flow, &AutoCleanFlow::loadRuns);
    connect(m_windows, &AppWindows::cleanupItemsRequested, flow, &AutoCleanFlow::loadItems);
    connect(m_windows, &AppWindows::restoreRequested, flow, &AutoCleanFlow::restore);
    connect(flow, &AutoCleanFlow::runsLoaded, this, [this](const QList<CleanupRunSummary> &runs) {
        if (RecentCleanupsWindow *window = m_windows->recentCleanups())
            window->setRuns(runs);
    });
    connect(flow, &AutoCleanFlow::itemsLoaded, this, [this](const QString &id, const QList<CleanupItemSummary> &items) {
        if (RecentCleanupsWindow *window = m_windows->recentCleanups())
            window->setItems(id, items);
    });
    connect(flow, &AutoCleanFlow::restored, this, [this](const QString &id, int count, const QStringList &problems) {
        if (RecentCleanupsWindow *window = m_windows->recentCleanups())
            window->showRestoreOutcome(id, count, problems);
    });
    // A clean-up of this window's own is a new run in the list.
    connect(this, &Application::cleanupFinished, flow, [this] {
        if (RecentCleanupsWindow *window = m_windows->recentCleanups(); window && window->isVisible())
            m_autoCleanFlow.loadRuns();
    });
}

void Application::bringToFront()
{
    AppWindows::bringUp(m_window.get());
}

void Application::prepareToQuit()
{
    if (m_terminated)
        return;
    m_terminated = true;
    // The job never waits for this thread, so waiting for it cannot deadlock.
    m_scanFlow.stopAndWait();
    m_duplicateFlow.stopAndWait();
    // A deletion stops after the item in hand; what it did is applied and
    // its tally written, as at its normal end.
    m_cleanupFlow.stop();
    m_cleanupFlow.finishNow();
    storeAppData();
}

bool Application::storeAppData(QString *error)
{
    QString reason;
    if (SettingsRecord::storeTo(SettingsFile::standardUserDefaults(), &reason))
        return true;
    qWarning("Tarnwick: the settings could not be saved: %s", qPrintable(reason));
    if (error)
        *error = reason;
    return false;
}

void Application::showView(qint64 feature)
{
    m_window->setTitleVisible(feature == 0);
    if (feature == 0)
        m_homeView->resetCharts();
    else if (m_duplicatesPending && !m_duplicateFlow.isRunning() && !m_resultList.isArranging())
        startDuplicateSearch();
    m_displayView = feature == 0 ? static_cast<QWidget *>(m_homeView.get()) : m_resultsView.get();
    m_window->showView(m_displayView);
}

void Application::back()
{
    if (m_resultsView->isMaskShown())
        m_resultsView->setMasked(false);
    // Nobody waits for it on the home view; the results shown again start it anew.
    m_duplicateFlow.stop();
    m_homeView->reloadSavedSpaceChart();
    m_homeView->setLastResultsAvailable(!m_result.isEmpty());
    showView(0);
}

void Application::startOrStopScan(TitleCallback callBack)
{
    if (isScanning()) {
        m_scanFlow.stop();
        return;
    }
    // The grant is settled here, on the UI thread, before any worker starts.
    QPointer<Application> self(this);
    m_grantRequest->grantUserPermission(m_window.get(), [self, callBack](bool granted) {
        if (self && granted && !self->isScanning())
            self->scan({UserFolders::downloadsFolder()}, callBack);
    });
}

void Application::scan(const std::vector<QByteArray> &roots, TitleCallback callBack)
{
    if (isScanning() || isCleaningUp() || roots.empty())
        return;
    // The thresholds are copied now: a change in the preferences while the
    // scan runs applies from the next scan on.
    m_scanSortKeys = SettingsRecord::store()->sortKeys();
    m_scanFlow.start(roots, SettingsRecord::store()->scanThresholds(), m_scanSortKeys, UserFolders::downloadsFolder());
    m_homeView->setScanning(true);
    if (callBack)
        callBack(Translations::localized("Stop"));
    m_scanCallBack = std::move(callBack);
    m_homeView->setLastResultsAvailable(false);
}

void Application::finishScan(const ScanResult &result)
{
    // The search of the earlier table answers now, before that table goes.
    m_duplicateFlow.stopAndWait();
    ScanResult previous = std::exchange(m_result, result);
    // A scan makes every record unchecked.
    if (m_result.table)
        m_resultsView->expectUncheckedTable(*m_result.table);
    m_resultList.setTable(m_result.table, m_scanSortKeys, m_result.bytesUnderRoots);
    if (m_scanFlow.arrangesLater())
        m_resultList.beginArrangement();
    // A stopped scan was asked to do no more; a search of part of the
    // folders would also miss copies.
    m_duplicatesPending = !m_result.stopped && !m_result.isEmpty();
    m_resultsView->setResult(m_result);
    // A large earlier result takes a while to free; the window need not wait.
    if (previous.table)
        runInBackground([previous = std::move(previous)]() mutable { previous = {}; });
    if (!m_result.isEmpty())
        showView(1);
    else
        m_homeView->showEmptyScan(m_result);
    m_homeView->setScanning(false);
    if (const TitleCallback callBack = std::exchange(m_scanCallBack, nullptr))
        callBack(Translations::localized("Scan"));
    m_homeView->completeScan();
    emit scanFinished();
}

void Application::finishArrangement(const std::shared_ptr<CategoryTable> &table,
                                    std::vector<std::vector<FileRecordPtr>> &lists)
{
    if (table != m_result.table || !m_resultList.isArranging())
        return;
    // The lists replaced go back to the flow, which frees them elsewhere.
    lists = m_resultList.finishArrangement(*table, std::move(lists));
    if (m_duplicatesPending && !m_duplicateFlow.isRunning() && m_displayView == m_resultsView.get())
        startDuplicateSearch();
}

void Application::startDuplicateSearch()
{
    // Right after a scan, its worker has copied the records already.
    std::shared_ptr<DuplicateSearch> prepared = m_scanFlow.takeDuplicateSearch();
    if (!(prepared ? m_duplicateFlow.start(std::move(prepared))
                   : m_duplicateFlow.start(*m_result.table, DuplicateSearch::defaultCacheFile())))
        return;
    m_resultList.setDuplicateSearchProgress(0, 0);
}

void Application::finishDuplicateSearch(const std::shared_ptr<DuplicateGroups> &groups)
{
    if (!groups) {
        m_resultList.endDuplicateSearch();
        return;
    }
    m_duplicatesPending = false;
    m_resultList.setDuplicates(groups);
}

void Application::connectCleanup()
{
    ResultsView *view = m_resultsView.get();
    view->setDialogParent(m_window.get());
    // Until arranged, the lists are another thread's to read.
    view->setCleanupGate([this] { return !isCleaningUp() && !isScanning() && !m_resultList.isArranging(); });
    connect(view, &ResultsView::settingsChanged, this, [this] { storeAppData(); });
    connect(view, &ResultsView::cleanupStopRequested, &m_cleanupFlow, &CleanupFlow::stop);
    connect(view, &ResultsView::deleteRequested, this,
            [this](const std::vector<FileRecordPtr> &records, TitleCallback callBack) {
                m_deleteCallBack = std::move(callBack);
                startCleanup(records, CleanupJob::Action::Delete, {});
            });
    connect(view, &ResultsView::moveRequested, this,
            [this](const std::vector<FileRecordPtr> &records, const QByteArray &destination) {
                startCleanup(records, CleanupJob::Action::Move, destination);
            });
    connect(view, &ResultsView::trashRequested, this, [this](const std::vector<FileRecordPtr> &records) {
        startCleanup(records, CleanupJob::Action::Trash, {});
    });
    connect(&m_cleanupFlow, &CleanupFlow::progressed, this, [this](double progress) {
        if (m_cleanupFlow.action() == CleanupJob::Action::Delete)
            m_resultsView->setDeletionProgress(*m_cleanupCategory, progress);
        else
            m_resultsView->setCleanupSheetProgress(progress * 100.0);
    });
    connect(&m_cleanupFlow, &CleanupFlow::finished, this, &Application::finishCleanup);
}

void Application::startCleanup(const std::vector<FileRecordPtr> &records, CleanupJob::Action action,
                               const QByteArray &destination)
{
    m_cleanupCategory = &m_resultList.currentCategory();
    m_cleanupFlow.start(action, records, m_result.roots, m_result.startedAtNs, destination);
}

void Application::finishCleanup(const CleanupFlow::Report &report)
{
    Category &category = *std::exchange(m_cleanupCategory, nullptr);
    QString tallyError;
    if (report.action == CleanupJob::Action::Delete) {
        // On disk now, not only at quit: a crash later keeps the tally. When
        // the write fails the count stays in memory and goes with the next.
        if (storeAppData(&tallyError))
            tallyError.clear();
        else if (tallyError.isEmpty())
            tallyError = Translations::localized("The settings file could not be written.");
        m_resultList.reloadAfterChanged();
        m_resultsView->endDeletion(category, std::exchange(m_deleteCallBack, nullptr));
        if (!m_terminated && report.succeeded > 0
            && RatingInvitation::requestReview(SettingsFile::standardUserDefaults()))
            m_resultsView->showRateInvitationLater();
    } else {
        m_resultList.reloadAfterChanged();
        m_resultsView->hideCleanupSheet();
        // The user sees where the items went; the Trash is known.
        if (!m_terminated && report.succeeded > 0 && m_folderOpener && report.action == CleanupJob::Action::Move)
            m_folderOpener(report.destination);
    }
    if (!m_terminated)
        m_resultsView->showCleanupEnd(report.action, report.failures, tallyError);
    emit cleanupFinished();
}

} // namespace tarnwick
