#include "scan/TWScanJob.h"

#include <ctime>
#include <utility>

namespace {

// The clock the kernel stamps file times with: an item changed after this
// reading never carries an earlier time, which a finer clock ahead of the
// stamps by up to a tick could not promise.
qint64 fileClockNowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

TWScanJob::TWScanJob(std::vector<QByteArray> roots, const TWScanThresholds &thresholds, qint64 sortIndex)
    : m_roots(std::move(roots))
    , m_sortIndex(sortIndex)
    , m_table(std::make_shared<TWCategoryTable>(thresholds))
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

TWScanResult TWScanJob::run(const std::atomic<bool> &isStop)
{
    TWScanResult result;
    result.startedAtNs = fileClockNowNs();
    result.failures = m_collector.scan(m_engine, m_roots, isStop);
    result.roots = m_collector.roots();
    // Read before the sort: a stop that comes during the sort changes nothing.
    result.stopped = isStop.load();
    m_table->sortAllCategoriesAfterScan(m_sortIndex);
    result.t_size = m_collector.t_size();
    result.table = std::exchange(m_table, nullptr);
    return result;
}
