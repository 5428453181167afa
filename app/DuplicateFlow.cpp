#include "DuplicateFlow.h"

#include "duplicates/DuplicateSearch.h"
#include "support/BackgroundWork.h"
#include "support/RunTask.h"

#include <QThreadPool>

namespace tarnwick {

namespace {
// Ten times a second: a percentage in a list row needs no more.
constexpr int kProgressIntervalMs = 100;
} // namespace

DuplicateFlow::DuplicateFlow(QObject *parent)
    : QObject(parent)
{
    m_progressTimer.setInterval(kProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &DuplicateFlow::pollProgress);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &DuplicateFlow::deliver);
}

DuplicateFlow::~DuplicateFlow()
{
    // The task reads the stop flag and the search: both must outlive it.
    // Nobody is told: whoever listens may be going too.
    m_stop.store(true);
    m_task.waitForFinished();
    if (m_handBack) {
        const std::lock_guard lock(m_handBack->mutex);
        m_search.reset();
        m_handBack->groups.reset();
    }
}

bool DuplicateFlow::start(const CategoryTable &table, const QString &cacheFile)
{
    if (m_search)
        return false;
    return start(std::make_shared<DuplicateSearch>(table, cacheFile));
}

bool DuplicateFlow::start(std::shared_ptr<DuplicateSearch> search)
{
    if (m_search || !search)
        return false;
    m_stop.store(false);
    auto handBack = std::make_shared<HandBack>();
    m_search = search;
    m_handBack = handBack;
    m_task = runInBackground([search, handBack, stop = &m_stop] {
        DuplicateGroups groups = search->run(*stop);
        std::shared_ptr<DuplicateGroups> found =
            stop->load() ? nullptr : std::make_shared<DuplicateGroups>(std::move(groups));
        const std::lock_guard lock(handBack->mutex);
        handBack->groups = std::move(found);
    });
    m_watcher.setFuture(m_task);
    m_progressTimer.start();
    return true;
}

void DuplicateFlow::stopAndWait()
{
    m_stop.store(true);
    m_task.waitForFinished();
    deliver();
}

void DuplicateFlow::pollProgress()
{
    if (m_search && m_search->takeProgressChange())
        emit progressed(m_search->bytesRead(), m_search->bytesToRead());
}

void DuplicateFlow::deliver()
{
    // Already delivered by stopAndWait(), or a watcher's word about a task
    // that is not this one's.
    if (!m_search || !m_task.isFinished())
        return;
    m_progressTimer.stop();
    std::shared_ptr<DuplicateGroups> groups;
    std::shared_ptr<DuplicateSearch> search;
    {
        const std::lock_guard lock(m_handBack->mutex);
        groups = std::move(m_handBack->groups);
        search = std::move(m_search);
    }
    m_handBack.reset();
    // The search holds a reference to every record it read: a million of
    // them take a while to let go, which the window need not wait for.
    runInBackground([search = std::move(search)]() mutable { search.reset(); });
    m_task = {};
    emit finished(groups);
}

} // namespace tarnwick
