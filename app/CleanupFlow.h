#pragma once

#include "cleanup/CleanupJob.h"
#include "model/FileRecord.h"
#include "results/CleanupDialogs.h"

#include <QByteArray>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tarnwick {

class ResultList;

// One deletion, move or Move to Trash at a time: owns the running
// CleanupJob, its stop flag, the task's future and the batch timer that
// takes what the job finished, applies it to the lists in one pass and credits
// what a deletion freed to the tally. What failed is kept for the report at
// the end. The task never waits for the UI thread, so the destructor (and
// finishNow()) may wait for it. Owned by the hub; UI thread, but for stop().
class CleanupFlow : public QObject
{
    Q_OBJECT

public:
    struct Report {
        CleanupJob::Action action = CleanupJob::Action::Delete;
        // Where a move went.
        QByteArray destination;
        // Items done, not counting those that were already gone.
        qint64 succeeded = 0;
        // Path and reason of each item that failed, in the order they ended.
        std::vector<CleanupDialogs::Failure> failures;
        // The record of a trash or a move, by which it can be undone
        // (RunLog); empty for a deletion or when it could not be written.
        QByteArray runId;
    };

    // lists must outlive this object.
    explicit CleanupFlow(ResultList &lists, QObject *parent = nullptr);
    // Stops a running clean-up and waits for its task; nothing more is applied.
    ~CleanupFlow() override;

    // Starts action on records (a record inside a listed folder goes with the
    // folder) with the scan's roots and start time; false when one runs already.
    bool start(CleanupJob::Action action, std::vector<FileRecordPtr> records, const std::vector<QByteArray> &roots,
               qint64 scanStartNs, const QByteArray &destination);
    // Asks the running clean-up to stop after the item in hand. Any thread.
    void stop() { m_stop.store(true); }
    bool stopRequested() const { return m_stop.load(); }
    // Waits for the running task, applies the rest and emits finished() now.
    void finishNow();
    // From start() until finished() is emitted.
    bool isRunning() const { return m_job != nullptr; }
    CleanupJob::Action action() const { return m_job ? m_job->action() : CleanupJob::Action::Delete; }
    // For tests: runs on the clean-up's thread after each item.
    void setItemHandler(std::function<void(const CleanupJob::Outcome &)> handler) { m_itemHandler = std::move(handler); }

signals:
    // One per item finished, in order: the fraction of the clean-up done.
    void progressed(double fraction);
    // The clean-up has ended and everything it did is applied to the lists
    // (and, for a deletion, credited in memory); the flow is idle again.
    void finished(const CleanupFlow::Report &report);

private:
    // Applies what the running clean-up finished since the last tick.
    void applyFinished();

    ResultList &m_lists;
    std::shared_ptr<CleanupJob> m_job;
    // Written by the UI thread (or a test's item handler), read by the job.
    std::atomic<bool> m_stop{false};
    Report m_report;
    // The running clean-up moves into a folder inside the scanned folders.
    bool m_movesUnderRoots = false;
    QTimer m_batchTimer;
    QFuture<void> m_task;
    QFutureWatcher<void> m_watcher;
    std::function<void(const CleanupJob::Outcome &)> m_itemHandler;
    // Set by the task once it wrote the run's record; read after it ended.
    std::shared_ptr<QByteArray> m_recordedRunId;
};

} // namespace tarnwick
