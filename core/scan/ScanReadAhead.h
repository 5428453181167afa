#pragma once

#include "model/Exclusions.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarnwick {

// Reads a folder tree's listings and item statuses ahead of a walk, on a few
// threads of its own, so that the walk, which goes one item after the other to
// keep its order, finds them in the kernel's caches instead of waiting on the
// disk for each in turn: on a cold cache the disk then serves several requests
// at once. Nothing it reads is reported or kept; the walk stays the one source
// of what a scan finds, and whatever fails here (a folder gone, no descriptor
// left, a path too long) only leaves that part for the walk to read itself. It
// goes only where the walk would go: never through a link, never onto another
// file system or into a mount, never into what the exclusions name or the
// skipped folder, never taking the status of an excluded name; and it lists
// a folder only without moving its access time (one the user does not own is
// left to the walk). Each thread
// holds at most one folder open besides the root, reached by its path below
// the root's descriptor. Made, started and dropped by ScanEngine on the walking
// thread; the threads share only the stack of work (under its lock) and the
// exclusions (read only). The destructor stops the threads and joins them.
class ScanReadAhead
{
public:
    static constexpr int kThreads = 4;

    // rootFd is duplicated, so the caller may close its own at any time.
    // rootPath is the root's path as the walk holds it, for the exclusions.
    ScanReadAhead(int rootFd, std::string rootPath, quint64 rootDevice, const Exclusions &exclusions,
                  std::string skippedPath, const std::atomic<bool> &isStop);
    ~ScanReadAhead();
    ScanReadAhead(const ScanReadAhead &) = delete;
    ScanReadAhead &operator=(const ScanReadAhead &) = delete;

    // Queues the entries of folder (its path relative to the root, empty for
    // the root) still to be read: names, each ended by a zero byte. The last
    // folder queued is read first, so a walk queues its open folders from the
    // root down. Before start() only.
    void queue(std::string_view folder, std::string_view names);
    void start(int threads = kThreads);
    // Waits until everything reachable has been read or the stop was raised.
    void finish();

    // What the threads have done so far, for tests and benchmarks.
    quint64 foldersListed() const { return m_foldersListed.load(std::memory_order_relaxed); }
    quint64 statusesTaken() const { return m_statusesTaken.load(std::memory_order_relaxed); }

private:
    // The entries of one folder still to be read, or, with listNeeded, a
    // folder whose entries are still to be listed.
    struct Work
    {
        std::string folder;
        std::string names;
        bool listNeeded = false;
    };

    void run();
    void process(Work &work, char *buffer);
    int openFolder(const std::string &folder) const;
    bool listNames(int fd, std::string &names, char *buffer) const;
    // Pushes names in pieces, the first piece on top.
    void pushNames(const std::string &folder, std::string_view names, std::vector<Work> &into) const;
    bool isStopped() const;

    int m_rootFd = -1;
    std::string m_rootPath;
    quint64 m_rootDevice = 0;
    Exclusions m_exclusions;
    bool m_hasExcludedFolders = false;
    std::string m_skippedPath;
    const std::atomic<bool> &m_isStop;
    std::atomic<bool> m_stop{false};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Work> m_stack; // under m_mutex
    int m_busy = 0;            // threads working on an item, under m_mutex
    std::vector<std::thread> m_threads;

    std::atomic<quint64> m_foldersListed{0};
    std::atomic<quint64> m_statusesTaken{0};
};

} // namespace tarnwick
