// The clean-up wiring of AppDelegate: which confirmed request starts which
// clean-up, and what the results view shows while and after it runs.

#include "AppDelegate.h"

#include "platform/TWUserDefaults.h"
#include "results/TWContentViewController.h"
#include "shell/TWMainWindow.h"
#include "support/TWMultilingualManager.h"
#include "support/TWProductInfo.h"
#include "support/TWRate.h"

#include <utility>

// Called once at launch, after both views exist. It routes the results view's confirmed requests
// into startCleanup() and sends the clean-up flow's progress and end back to that view.
void AppDelegate::connectCleanup()
{
    TWContentViewController *view = m_tabVC2.get();
    view->setDialogParent(m_window.get());
    // A clean-up may start only while neither a clean-up nor a scan runs. scan() refuses while a
    // clean-up runs, so the two never overlap.
    view->setCleanupGate([this] { return !isCleaningUp() && !isScanning(); });
    // A setting changed in the results view is written to disk at once, not only at quit.
    connect(view, &TWContentViewController::settingsChanged, this, [this] { storeAppData(); });
    connect(view, &TWContentViewController::cleanupStopRequested, &m_cleanupFlow, &CleanupFlow::stop);
    connect(view, &TWContentViewController::deleteRequested, this,
            [this](const std::vector<KTFileobjPtr> &records, TitleCallback callBack) {
                // Only a deletion carries a title callback. It is kept until finishCleanup() hands
                // it to endDeletion(); moves and trashing pass none.
                m_deleteCallBack = std::move(callBack);
                startCleanup(records, TWCleanupJob::Action::Delete, {});
            });
    connect(view, &TWContentViewController::moveRequested, this,
            [this](const std::vector<KTFileobjPtr> &records, const QByteArray &destination) {
                startCleanup(records, TWCleanupJob::Action::Move, destination);
            });
    connect(view, &TWContentViewController::trashRequested, this, [this](const std::vector<KTFileobjPtr> &records) {
        startCleanup(records, TWCleanupJob::Action::Trash, {});
    });
    // A deletion reports its progress on the category it started from. Moves and trashing drive
    // the sheet in percent, so a progress of 0.25 shows as 25.
    connect(&m_cleanupFlow, &CleanupFlow::progressed, this, [this](double progress) {
        if (m_cleanupFlow.action() == TWCleanupJob::Action::Delete)
            m_tabVC2->setDeletionProgress(*m_cleanupCategory, progress);
        else
            m_tabVC2->setCleanupSheetProgress(progress * 100.0);
    });
    connect(&m_cleanupFlow, &CleanupFlow::finished, this, &AppDelegate::finishCleanup);
}

void AppDelegate::startCleanup(const std::vector<KTFileobjPtr> &records, TWCleanupJob::Action action,
                               const QByteArray &destination)
{
    // The category current at the start is remembered, so progress and the end go to it even if
    // the user switches categories meanwhile.
    m_cleanupCategory = &m_resultList.currentCategory();
    m_cleanupFlow.start(action, records, m_result.roots, m_result.startedAtNs, destination);
}

void AppDelegate::finishCleanup(const CleanupFlow::Report &report)
{
    // Taking the pointer also resets it to null. It relies on startCleanup() having set it for
    // this run.
    KTCategoryObj &category = *std::exchange(m_cleanupCategory, nullptr);
    QString tallyError;
    // Only deletions store the settings here. tallyError ends up empty on success, and holds the
    // store's reason or, when none was given, a fixed message.
    if (report.action == TWCleanupJob::Action::Delete) {
        // On disk now, not only at quit: a crash later keeps the tally. When
        // the write fails the count stays in memory and goes with the next.
        if (storeAppData(&tallyError))
            tallyError.clear();
        else if (tallyError.isEmpty())
            tallyError = TWMultilingualManager::LocalizedString("The settings file could not be written.");
        m_resultList.reloadAfterChanged();
        m_tabVC2->endDeletion(category, std::exchange(m_deleteCallBack, nullptr));
        // The rating invitation is considered only outside quitting, and only after at least one
        // item was deleted.
        if (!m_terminated && report.succeeded > 0
            && TWRate::request_review(TWUserDefaults::standardUserDefaults(), TWProductInfo::version()))
            m_tabVC2->showRateInvitationLater();
    } else {
        m_resultList.reloadAfterChanged();
        m_tabVC2->hideCleanupSheet();
        // The user sees where the items went; the Trash is known.
        if (!m_terminated && report.succeeded > 0 && m_folderOpener && report.action == TWCleanupJob::Action::Move)
            m_folderOpener(report.destination);
    }
    // During quit, applicationWillTerminate() sets m_terminated before finishNow(), so no summary
    // opens. cleanupFinished still goes out, and through it the saved-space window reloads.
    if (!m_terminated)
        m_tabVC2->showCleanupEnd(report.action, report.failures, tallyError);
    emit cleanupFinished();
}
