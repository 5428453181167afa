#pragma once

#include "duplicates/DuplicateGroups.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>

namespace tarnwick {

class CategoryTable;
class DuplicateSearch;

// One content search at a time, after a scan: the search copies what it
// needs of the table on this thread (or comes made, by the scan's worker),
// then runs as one task on the background pool (hashing on a few threads of
// its own) while a timer polls its progress; its groups come back to this
// thread whole, through the future's watcher. The task never waits for this
// thread, so stopAndWait() and the destructor may wait for it. Owned by the
// hub; UI thread, but for stop().
class DuplicateFlow : public QObject
{
    Q_OBJECT

public:
    explicit DuplicateFlow(QObject *parent = nullptr);
    // Stops a running search and waits for its task; its result is dropped.
    ~DuplicateFlow() override;

    // Starts a search of table's files, with the cache file (empty: none);
    // false when one runs already.
    bool start(const CategoryTable &table, const QString &cacheFile);
    // Starts a search made already (its records copied when it was made).
    bool start(std::shared_ptr<DuplicateSearch> search);
    // Asks the running search to stop; finished() still comes, with no
    // groups. Any thread.
    void stop() { m_stop.store(true); }
    // Stops the running search, waits for its task and emits finished()
    // now, so nothing of it arrives after a later start().
    void stopAndWait();
    // From start() until finished() is emitted.
    bool isRunning() const { return m_search != nullptr; }

signals:
    // Bytes read of bytes to read, as far as known.
    void progressed(quint64 bytesRead, quint64 bytesToRead);
    // The search has ended: its groups, or null when it was stopped.
    void finished(std::shared_ptr<DuplicateGroups> groups);

private:
    void pollProgress();
    void deliver();

    // What the task hands back, under a lock of ours: the join happens on
    // futexes inside Qt, which a thread checker cannot see, and taking this
    // lock after it orders everything the task did before this thread reads
    // or frees it.
    struct HandBack
    {
        std::mutex mutex;
        std::shared_ptr<DuplicateGroups> groups;
    };

    std::shared_ptr<DuplicateSearch> m_search;
    std::shared_ptr<HandBack> m_handBack;
    std::atomic<bool> m_stop { false };
    QTimer m_progressTimer;
    QFuture<void> m_task;
    QFutureWatcher<void> m_watcher;
};

} // namespace tarnwick
