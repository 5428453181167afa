#pragma once

#include "model/Exclusions.h"
#include "model/ScanThresholds.h"
#include "scan/ScanCollector.h"
#include "scan/ScanEngine.h"
#include "scan/ScanResult.h"

#include <QByteArray>
#include <QDateTime>

#include <atomic>
#include <functional>
#include <vector>

namespace tarnwick {

// One scan from start to hand-over: walks the roots (normalised as the
// collector does: links resolved, each folder once) with a scan engine,
// measures and places every item into a category table of its own under the
// thresholds it was given, sorts the lists (or leaves them as placed, for
// whoever sorts them next), and answers the result. run()
// works on the calling thread (the application's scan flow runs it as a task
// on the global thread pool, the command-line tool on its main thread); it
// starts and joins the walking thread of the collector, and a large sort hands
// half its work to a pool task of its own and joins it by its future. While
// it runs, any thread may read its progress through the atomic getters.
class ScanJob
{
public:
    using ProgressHandler = std::function<void(double progress, quint64 totalSize)>;

    // The sortIndex that leaves the lists in the order items were placed.
    static constexpr qint64 kAsPlaced = -1;

    // sortIndex: the lists' order as CategoryTable::sortAllCategoriesAfterScan
    // gives it (what the command-line tools print), or kAsPlaced.
    ScanJob(std::vector<QByteArray> roots, const ScanThresholds &thresholds, qint64 sortIndex);

    // A path whose own report is left out entirely: no record, no progress.
    void setSkippedReportPath(const QByteArray &path) { m_collector.setSkippedReportPath(path); }
    // What the scan leaves out, copied: set before run().
    void setExclusions(const Exclusions &exclusions) { m_engine.setExclusions(exclusions); }
    // Fixes "now" for the dates of the scan; tests inject it.
    void setNow(const QDateTime &now) { m_collector.setNow(now); }
    // Called on run()'s thread after each placed item, besides the atomics.
    void setProgressHandler(ProgressHandler handler) { m_progressHandler = std::move(handler); }

    // The whole scan; once isStop is raised the walk ends at its next check
    // and what was placed so far is sorted and answered. Call once.
    ScanResult run(const std::atomic<bool> &isStop);

    // Share of the whole run walked so far, 0.0 to 1.0.
    double progress() const { return m_progress.load(std::memory_order_relaxed); }
    quint64 totalSize() const { return m_tSize.load(std::memory_order_relaxed); }
    // Bytes placed so far in a file type (0 to 6).
    qint64 runningSize(qint64 contentType) const { return m_collector.runningSize(contentType); }
    // True once since the last call when the progress moved: lets a poller
    // redraw only when there is something new.
    bool takeProgressChange() { return m_changed.exchange(false, std::memory_order_acquire); }

private:
    std::vector<QByteArray> m_roots;
    qint64 m_sortIndex;
    // Made with the job, handed over by run(); the collector fills it.
    std::shared_ptr<CategoryTable> m_table;
    ScanEngine m_engine;
    ScanCollector m_collector;
    ProgressHandler m_progressHandler;
    std::atomic<double> m_progress { 0.0 };
    std::atomic<quint64> m_tSize { 0 };
    std::atomic<bool> m_changed { false };
};

} // namespace tarnwick
