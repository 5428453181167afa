#include "CleanupFlow.h"

#include "cleanup/RunLog.h"
#include "cleanup/ScanRoots.h"
#include "duplicates/DuplicateGroups.h"
#include "fileops/FileOpFailure.h"
#include "fileops/PathNames.h"
#include "results/ResultList.h"
#include "settings/SettingsRecord.h"
#include "support/RunTask.h"

#include <QSet>
#include <QThreadPool>

#include <optional>

namespace tarnwick {

namespace {
// A clean-up applies its finished items in batches. Each pass over the lists,
// and the repaint it causes, costs about as much for one record as for a
// thousand, so a tick is long enough that a fast deletion of many small files
// takes few of them; the ring animates between ticks, so five a second look
// smooth.
constexpr int kBatchIntervalMs = 200;
} // namespace

CleanupFlow::CleanupFlow(ResultList &lists, QObject *parent)
    : QObject(parent)
    , m_lists(lists)
{
    m_batchTimer.setInterval(kBatchIntervalMs);
    connect(&m_batchTimer, &QTimer::timeout, this, &CleanupFlow::applyFinished);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &CleanupFlow::finishNow);
}

CleanupFlow::~CleanupFlow()
{
    // The task reads the stop flag and the job: both must outlive it.
    m_stop.store(true);
    m_task.waitForFinished();
}

bool CleanupFlow::start(CleanupJob::Action action, std::vector<FileRecordPtr> records,
                        const std::vector<QByteArray> &roots, qint64 scanStartNs, const QByteArray &destination)
{
    if (m_job)
        return false;
    // A checked item inside a checked folder goes with its folder: handled
    // and credited once, through the folder. The job sorts that out, and
    // makes its items, on its own thread.
    // Copies of a content are guarded by what their search compared, as
    // the lists know it now.
    std::unordered_map<const FileRecord *, CopyGuard> guards;
    if (const DuplicateGroups *groups = m_lists.duplicates())
        guards = groups->guardsFor(records);
    auto job = std::make_shared<CleanupJob>(action, std::move(records), roots, destination);
    job->setCopyGuards(std::move(guards));
    job->setScanStartNs(scanStartNs);
    job->setExclusions(SettingsRecord::store()->exclusions());
    if (m_itemHandler)
        job->setItemHandler(m_itemHandler);
    m_job = job;
    m_report = Report{action, job->destinationFolder(), 0, {}, {}};
    // What moves into a folder the scan walked is still under the scanned
    // folders: their total keeps it. Roots are resolved paths; so is this.
    const std::optional<QByteArray> into =
        action == CleanupJob::Action::Move ? PathNames::resolved(destination) : std::nullopt;
    m_movesUnderRoots = into && !ScanRoots(roots).holderOf(*into).isEmpty();
    m_stop.store(false);
    job->setRunDetails(false, {}, roots);
    m_recordedRunId = std::make_shared<QByteArray>();
    // The record is written on the task, after the last item: a large run's
    // file costs the UI thread nothing.
    m_task = runTask(*QThreadPool::globalInstance(), [job, stop = &m_stop, recorded = m_recordedRunId] {
        job->run(*stop);
        if (job->action() != CleanupJob::Action::Delete && RunLog().write(job->runRecord()))
            *recorded = job->runRecord().id;
    });
    m_watcher.setFuture(m_task);
    m_batchTimer.start();
    return true;
}

void CleanupFlow::applyFinished()
{
    if (!m_job)
        return;
    const std::vector<CleanupJob::Outcome> outcomes = m_job->takeFinished();
    if (outcomes.empty())
        return;

    // One batch: every record done leaves every list in one pass; with it,
    // whatever was inside a folder that went.
    std::vector<FileRecord *> gone;
    QSet<QByteArray> goneFolders;
    for (const CleanupJob::Outcome &outcome : outcomes) {
        const FileRecordPtr &record = m_job->recordOf(outcome.index);
        if (outcome.result.ok()) {
            // An item already gone leaves the lists too, but the user did nothing.
            if (!outcome.result.alreadyGone)
                ++m_report.succeeded;
            gone.push_back(record.get());
            if (m_job->items()[outcome.index].isFolder)
                goneFolders.insert(record->filePath());
        } else if (outcome.result.errorCode != FileOpFailure::kStopped) {
            // Kept listed and checked; told once, at the end.
            m_report.failures.push_back({record->filePath(), outcome.result.message});
        }
    }
    if (m_job->action() == CleanupJob::Action::Delete)
        SettingsRecord::store()->creditFreed(m_job->freedBytes(outcomes));
    m_lists.removeRecords(gone, goneFolders, m_movesUnderRoots);

    // Every step is shown, however many arrived in this batch.
    const double step = 1.0 / double(m_job->count());
    for (const CleanupJob::Outcome &outcome : outcomes)
        emit progressed(double(outcome.index + 1) * step);
}

void CleanupFlow::finishNow()
{
    if (!m_job)
        return;
    m_task.waitForFinished();
    m_batchTimer.stop();
    applyFinished();
    m_report.runId = *m_recordedRunId;
    m_job.reset();
    m_task = {};
    emit finished(std::exchange(m_report, Report{}));
}

} // namespace tarnwick
