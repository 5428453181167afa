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
// task on the global pool and fills a table of its own. A small table the
// task then ranks by name and sorts by each category's key, and, for a whole
// scan that found something, readies the content search of, before the
// result goes back to the UI thread whole, through the future's watcher, to
// be handed on in finished(). A large table is handed on as placed, its
// counts and sizes known: a second task then arranges copies of its lists
// (the UI thread only reads them meanwhile) and readies the content search
// from those, and arranged() hands both to the UI thread. No task waits for
// the UI thread, so the destructor (and stopAndWait()) may wait for them.
// Owned by the hub; UI thread, but for stop().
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
    // From this many list entries on, a table is handed over before its
    // lists are arranged.
    static constexpr std::size_t kArrangeAfterHandOver = 65536;
    void setArrangeAfterHandOverFrom(std::size_t entries) { m_arrangeAfterHandOverFrom = entries; }
    // Some table handed over unarranged waits for arranged().
    bool isArranging() const { return !m_arrangements.empty(); }
    // While finished() is being handled: its table's lists are still as
    // placed, and arranged() follows.
    bool arrangesLater() const { return m_arrangesLater; }
    // The flag the job reads after every item; tests read it too.
    std::atomic<bool> &stopFlag() { return m_stop; }
    // While finished() or arranged() is being handled: the content search of its table,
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
    // The lists of a table handed over unarranged, arranged in copies of
    // them (in table order), for ResultList::finishArrangement; what lists
    // holds when the handling returns is freed on a pool thread.
    void arranged(const std::shared_ptr<CategoryTable> &table, std::vector<std::vector<FileRecordPtr>> &lists);

private:
    // What the task answers.
    struct Delivery
    {
        ScanResult result;
        std::shared_ptr<DuplicateSearch> duplicateSearch;
        bool arranged = false;
    };
    // What an arrangement after the hand-over answers.
    struct Arrangement
    {
        std::shared_ptr<CategoryTable> table;
        std::vector<std::vector<FileRecordPtr>> lists;
        std::shared_ptr<DuplicateSearch> duplicateSearch;
    };

    void pollProgress();
    void deliver();
    void startArrangement(const ScanResult &result);

    std::shared_ptr<ScanJob> m_job;
    // Written by the UI thread, read by the job after every item.
    std::atomic<bool> m_stop{false};
    QTimer m_progressTimer;
    QFuture<Delivery> m_task;
    QFutureWatcher<Delivery> m_watcher;
    std::shared_ptr<DuplicateSearch> m_duplicateSearch;
    SortKey::PerCategory m_sortKeys{};
    std::size_t m_arrangeAfterHandOverFrom = kArrangeAfterHandOver;
    // Arrangements not yet delivered, each watching a task that holds its
    // table; children of the flow.
    std::vector<QFutureWatcher<Arrangement> *> m_arrangements;
    bool m_arrangesLater = false;
};

} // namespace tarnwick
