#include "scan/TWScanJob.h"

#include <utility>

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
    result.failures = m_collector.scan(m_engine, m_roots, isStop);
    result.roots = m_collector.roots();
    // Read before the sort: a stop that comes during the sort changes nothing.
    result.stopped = isStop.load();
    m_table->sortAllCategoriesAfterScan(m_sortIndex);
    result.t_size = m_collector.t_size();
    result.table = std::exchange(m_table, nullptr);
    return result;
}
