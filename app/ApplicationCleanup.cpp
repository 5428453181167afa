// The clean-up wiring of Application: which confirmed request starts which
// clean-up, and what the results view shows while and after it runs.

#include "Application.h"

#include "results/ResultsView.h"
#include "settings/RatingInvitation.h"
#include "settings/SettingsFile.h"
#include "shell/MainWindow.h"
#include "support/ProductInfo.h"
#include "support/Translations.h"

#include <utility>

namespace tarnwick {

void Application::connectCleanup()
{
    ResultsView *view = m_resultsView.get();
    view->setDialogParent(m_window.get());
    // The results view checks this gate before a clean-up, and it stays closed while a clean-up or
    // a scan is running.
    view->setCleanupGate([this] { return !isCleaningUp() && !isScanning(); });
    connect(view, &ResultsView::settingsChanged, this, [this] { storeAppData(); });
    connect(view, &ResultsView::cleanupStopRequested, &m_cleanupFlow, &CleanupFlow::stop);
    connect(view, &ResultsView::deleteRequested, this,
            [this](const std::vector<FileRecordPtr> &records, TitleCallback callBack) {
                // Only deletions keep a title callback. finishCleanup takes it back with
                // std::exchange and passes it to endDeletion.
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
        // Delete progress goes to the category's deletion display, while other actions go to the
        // sheet. The sheet takes a percentage, so 0.25 shows as 25.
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
    // The category is taken at start, so progress and the end report go to the category the
    // clean-up began from, whatever is shown later.
    m_cleanupCategory = &m_resultList.currentCategory();
    // The roots and start time of the last scan go along with the records.
    m_cleanupFlow.start(action, records, m_result.roots, m_result.startedAtNs, destination);
}

void Application::finishCleanup(const CleanupFlow::Report &report)
{
    // Exchanging with null clears the stored category, so the next clean-up starts without it.
    Category &category = *std::exchange(m_cleanupCategory, nullptr);
    QString tallyError;
    if (report.action == CleanupJob::Action::Delete) {
        // On disk now, not only at quit: a crash later keeps the tally. When
        // the write fails the count stays in memory and goes with the next.
        if (storeAppData(&tallyError))
            tallyError.clear();
        else if (tallyError.isEmpty())
            tallyError = Translations::localized("The settings file could not be written.");
        // The lists are reloaded before endDeletion, so the view ends the deletion over the
        // changed records.
        m_resultList.reloadAfterChanged();
        m_resultsView->endDeletion(category, std::exchange(m_deleteCallBack, nullptr));
        // The rating invitation is considered only after a delete that succeeded for at least one
        // item, and only while m_terminated is unset.
        if (!m_terminated && report.succeeded > 0
            && RatingInvitation::requestReview(SettingsFile::standardUserDefaults(), ProductInfo::version()))
            m_resultsView->showRateInvitationLater();
    } else {
        m_resultList.reloadAfterChanged();
        m_resultsView->hideCleanupSheet();
        // The user sees where the items went; the Trash is known.
        if (!m_terminated && report.succeeded > 0 && m_folderOpener && report.action == CleanupJob::Action::Move)
            m_folderOpener(report.destination);
    }
    // The end report is skipped when m_terminated is set, but cleanupFinished is emitted either
    // way.
    if (!m_terminated)
        m_resultsView->showCleanupEnd(report.action, report.failures, tallyError);
    emit cleanupFinished();
}

} // namespace tarnwick
