#pragma once

#include "model/FileTypeTable.h"
#include "model/ScanThresholds.h"
#include "model/SortKey.h"
#include "scan/ScanResult.h"

#include <QByteArray>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <array>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace tarnwick {

class DuplicateSearch;
class ScanJob;

// One scan at a time: owns the running ScanJob, its stop flag, the timer
// that polls its progress atomics and the task's future. The job runs as one
// task on the global pool and fills a table of its own, which the task then
// ranks by name and sorts by each category's key, and, for a whole scan
// that found something, readies the content search of the table while the
// table is still its own; its result comes back to the UI thread whole,
// through the future's watcher, and is handed on in finished(). The task
// never waits for the UI thread, so the destructor (and stopAndWait()) may
// wait for it. Owned by the hub; UI thread, but for stop().
class ScanFlow : public QObject
{
    Q_OBJECT

public:
    // Bytes found so far per file type, in the order of the file-type table.
    using TypeSizes = std::array<qint64, FileTypeTable::kFileTypeCount>;

    explicit ScanFlow(QObject *parent = nullptr);
    // Stops a running scan and waits for its task; its result is dropped.
    ~ScanFlow() override;

    // Starts a scan of roots with thresholds copied now, each list sorted by
    // its category's key, names by the rules of the locale of this moment;
    // skippedReportPath is left out of the report. False when a scan runs
    // already or there is nothing to scan.
    bool start(const std::vector<QByteArray> &roots, const ScanThresholds &thresholds,
               const SortKey::PerCategory &sortKeys, const QByteArray &skippedReportPath);
    // Asks the running scan to stop after the item in hand. Any thread.
    void stop() { m_stop.store(true); }
    // Stops the running scan and waits for its task; finished() still comes,
    // through the event loop.
    void stopAndWait();
    // From start() until finished() is emitted.
    bool isRunning() const { return m_job != nullptr; }
    // The flag the job reads after every item; tests read it too.
    std::atomic<bool> &stopFlag() { return m_stop; }
    // While finished() is being handled: the content search of its table,
    // its records copied on the worker (null when the scan was stopped or
    // found nothing). Taken once; a later search copies the table as it is
    // then.
    std::shared_ptr<DuplicateSearch> takeDuplicateSearch() { return std::exchange(m_duplicateSearch, nullptr); }

signals:
    // The job moved on: done fraction, the largest size for the chart, and the
    // running total per file type (the lists themselves come only at the end).
    void progressed(double fraction, quint64 chartMaximum, const ScanFlow::TypeSizes &sizes);
    // The scan has ended, stopped or not; the flow is idle again.
    void finished(const ScanResult &result);

private:
    // What the task answers.
    struct Delivery
    {
        ScanResult result;
        std::shared_ptr<DuplicateSearch> duplicateSearch;
    };

    void pollProgress();
    void deliver();

    std::shared_ptr<ScanJob> m_job;
    // Written by the UI thread, read by the job after every item.
    std::atomic<bool> m_stop{false};
    QTimer m_progressTimer;
    QFuture<Delivery> m_task;
    QFutureWatcher<Delivery> m_watcher;
    std::shared_ptr<DuplicateSearch> m_duplicateSearch;
};

} // namespace tarnwick
