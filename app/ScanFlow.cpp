#include "ScanFlow.h"

#include "duplicates/DuplicateSearch.h"
#include "results/ListOrder.h"
#include "scan/ScanJob.h"
#include "settings/SettingsRecord.h"
#include "support/RunTask.h"

#include <QLocale>
#include <QThreadPool>

#include <utility>

namespace tarnwick {

namespace {
// About sixty frames a second, however many items the walk finds.
constexpr int kProgressIntervalMs = 16;
} // namespace

ScanFlow::ScanFlow(QObject *parent)
    : QObject(parent)
{
    m_progressTimer.setInterval(kProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &ScanFlow::pollProgress);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &ScanFlow::deliver);
}

ScanFlow::~ScanFlow()
{
    // The task reads the stop flag and the job: both must outlive it.
    stopAndWait();
}

bool ScanFlow::start(const std::vector<QByteArray> &roots, const ScanThresholds &thresholds,
                     const SortKey::PerCategory &sortKeys, const QByteArray &skippedReportPath)
{
    if (m_job || roots.empty())
        return false;
    m_stop.store(false);
    auto job = std::make_shared<ScanJob>(roots, thresholds, ScanJob::kAsPlaced);
    job->setSkippedReportPath(skippedReportPath);
    job->setExclusions(SettingsRecord::store()->exclusions());
    m_job = job;
    // Ranked and sorted here, on the worker: the UI thread gets lists it can
    // show at once.
    m_task = runTask(*QThreadPool::globalInstance(), [job, stop = &m_stop, sortKeys, locale = QLocale(),
                                                      cacheFile = DuplicateSearch::defaultCacheFile()] {
        Delivery delivery;
        ScanResult &result = delivery.result;
        result = job->run(*stop);
        ListOrder::arrangeTable(*result.table, sortKeys, locale);
        // The sizes the category rows show, as placed (sorting kept them),
        // rather than counted on every repaint of the UI thread.
        result.table->countSizesAsPlaced();
        // The search that follows a whole scan takes its records from the
        // lists in their order; a million of them are copied here, not on
        // the UI thread.
        if (!result.stopped && !result.isEmpty())
            delivery.duplicateSearch = std::make_shared<DuplicateSearch>(*result.table, cacheFile);
        return delivery;
    });
    m_watcher.setFuture(m_task);
    m_progressTimer.start();
    return true;
}

void ScanFlow::stopAndWait()
{
    m_stop.store(true);
    m_task.waitForFinished();
}

void ScanFlow::pollProgress()
{
    if (!m_job || !m_job->takeProgressChange())
        return;
    // The job's running totals, not its lists: those are handed over at the end.
    TypeSizes sizes{};
    for (const FileTypeTable::Row &row : FileTypeTable::fileTypes())
        sizes[std::size_t(row.contentType)] = m_job->runningSize(row.contentType);
    emit progressed(m_job->progress(), m_job->totalSize(), sizes);
}

void ScanFlow::deliver()
{
    if (!m_job)
        return;
    m_progressTimer.stop();
    pollProgress();
    m_job.reset();
    Delivery delivery = m_task.result();
    m_task = {};
    m_duplicateSearch = std::move(delivery.duplicateSearch);
    emit finished(delivery.result);
    // Only the handling of finished() may take it: the lists may change after.
    m_duplicateSearch.reset();
}

} // namespace tarnwick
