#include "scan/ScanJob.h"

#include <ctime>
#include <utility>

namespace tarnwick {

namespace {

qint64 nowNs(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The start of a scan as file times tell it: no item changed before it has a
// later change time, and none changed after it an earlier one or the same.
// The kernel stamps a change with the clock of its last tick (which may run
// that much behind the finer clock) or a finer one, never ahead of the finer
// clock; so the finer reading is the start, and the walk waits until the tick
// clock has passed it. That is at most a tick or two; a clock set back
// meanwhile would make it forever, so the wait ends after 100 ms (ten ticks
// of the slowest kernel clock) whatever the clock says.
qint64 fileClockStartNs()
{
    const qint64 start = nowNs(CLOCK_REALTIME);
    for (int waited = 0; waited < 200 && nowNs(CLOCK_REALTIME_COARSE) <= start; ++waited) {
        const timespec pause{0, 500000};
        ::nanosleep(&pause, nullptr);
    }
    return start;
}

} // namespace

ScanJob::ScanJob(std::vector<QByteArray> roots, const ScanThresholds &thresholds, qint64 sortIndex)
    : m_roots(std::move(roots))
    , m_sortIndex(sortIndex)
    , m_table(std::make_shared<CategoryTable>(thresholds))
    , m_collector(*m_table)
{
    m_collector.setProgressHandler([this](double progress, quint64 tSize) {
        m_progress.store(progress, std::memory_order_relaxed);
        m_tSize.store(tSize, std::memory_order_relaxed);
        m_changed.store(true, std::memory_order_release);
        if (m_progressHandler)
            m_progressHandler(progress, tSize);
    });
}

ScanResult ScanJob::run(const std::atomic<bool> &isStop)
{
    ScanResult result;
    result.startedAtNs = fileClockStartNs();
    result.failures = m_collector.scan(m_engine, m_roots, isStop);
    result.roots = m_collector.roots();
    result.excludedRoots = m_collector.excludedRoots();
    // Read before the sort: a stop that comes during the sort changes nothing.
    result.stopped = isStop.load();
    if (m_sortIndex != kAsPlaced)
        m_table->sortAllCategoriesAfterScan(m_sortIndex);
    result.totalSize = m_collector.totalSize();
    result.bytesUnderRoots = m_table->placedBytesUnderScanFolders();
    result.table = std::exchange(m_table, nullptr);
    return result;
}

} // namespace tarnwick
