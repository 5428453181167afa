#include "ScanFlow.h"

#include "duplicates/DuplicateSearch.h"
#include "results/ListOrder.h"
#include "scan/ScanJob.h"
#include "settings/SettingsRecord.h"
#include "support/BackgroundWork.h"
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
    m_sortKeys = sortKeys;
    // Ranked and sorted here, on the worker, when that is quick: the UI
    // thread gets lists it can show at once.
    m_task = runTask(*QThreadPool::globalInstance(), [job, stop = &m_stop, sortKeys, locale = QLocale(),
                                                      cacheFile = DuplicateSearch::defaultCacheFile(),
                                                      later = m_arrangeAfterHandOverFrom] {
        Delivery delivery;
        ScanResult &result = delivery.result;
        result = job->run(*stop);
        // The sizes the category rows show, as placed (sorting keeps them),
        // rather than counted on every repaint of the UI thread.
        result.table->countSizesAsPlaced();
        // Read as const: taking a list to change it forgets its counted size.
        std::size_t entries = 0;
        for (const CategoryPtr &category : result.table->categories())
            entries += std::as_const(*category).contents().size();
        if (entries >= later)
            return delivery;
        ListOrder::arrangeTable(*result.table, sortKeys, locale);
        // The search that follows a whole scan takes its records from the
        // lists in their order; they are copied here, not on the UI thread.
        if (!result.stopped && !result.isEmpty())
            delivery.duplicateSearch = std::make_shared<DuplicateSearch>(*result.table, cacheFile);
        delivery.arranged = true;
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
    // An arrangement cannot stop midway; it ends soon after a scan does.
    for (QFutureWatcher<Arrangement> *arrangement : m_arrangements)
        arrangement->waitForFinished();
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
    if (!delivery.arranged)
        startArrangement(delivery.result);
    m_arrangesLater = !delivery.arranged;
    emit finished(delivery.result);
    m_arrangesLater = false;
    // Only the handling of finished() may take it: the lists may change after.
    m_duplicateSearch.reset();
}

void ScanFlow::startArrangement(const ScanResult &result)
{
    // The task holds the table: a new scan, or quitting, may let go of it
    // meanwhile. The UI thread only reads its lists until arranged().
    const bool search = !result.stopped && !result.isEmpty();
    QFuture<Arrangement> arrangement =
        runInBackground([table = result.table, sortKeys = m_sortKeys, locale = QLocale(),
                         cacheFile = search ? DuplicateSearch::defaultCacheFile() : QString(), search] {
            Arrangement done;
            done.table = table;
            done.lists = ListOrder::arrangedCopies(*table, sortKeys, locale);
            if (search) {
                // In the order a search of the arranged table would take them.
                std::vector<FileRecordPtr> records;
                for (qint64 type = CategoryTable::Images; type <= CategoryTable::Other; ++type)
                    records.insert(records.end(), done.lists[std::size_t(type)].begin(),
                                   done.lists[std::size_t(type)].end());
                done.duplicateSearch = std::make_shared<DuplicateSearch>(std::move(records), cacheFile);
            }
            return done;
        });
    auto *watcher = new QFutureWatcher<Arrangement>(this);
    m_arrangements.push_back(watcher);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        std::erase(m_arrangements, watcher);
        Arrangement arrangement = watcher->future().takeResult();
        m_duplicateSearch = std::move(arrangement.duplicateSearch);
        emit arranged(arrangement.table, arrangement.lists);
        m_duplicateSearch.reset();
        // What the receiver left (lists it replaced, or a table no one shows
        // any more) holds up to a million records: freed off the UI thread.
        runInBackground([rest = std::move(arrangement)]() mutable { rest = {}; });
    });
    watcher->setFuture(arrangement);
}

} // namespace tarnwick
