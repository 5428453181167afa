#include "scan/ScanReadAhead.h"

#include "fileops/DirectoryListing.h"
#include "fileops/ItemStatus.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarnwick {

namespace {

constexpr std::size_t kEntryBufferSize = 32768;
// Entries one thread reads in a row: small enough that a large folder is
// shared among the threads, large enough that the lock is rarely taken.
constexpr std::size_t kNamesPerPiece = 128;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::atomic<bool> g_openat2Missing{false};

} // namespace

ScanReadAhead::ScanReadAhead(int rootFd, std::string rootPath, quint64 rootDevice, const Exclusions &exclusions,
                             std::string skippedPath, const std::atomic<bool> &isStop)
    : m_rootFd(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0))
    , m_rootPath(std::move(rootPath))
    , m_rootDevice(rootDevice)
    , m_exclusions(exclusions)
    , m_hasExcludedFolders(!exclusions.folders().isEmpty())
    , m_skippedPath(std::move(skippedPath))
    , m_isStop(isStop)
{
}

ScanReadAhead::~ScanReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop.store(true, std::memory_order_relaxed);
        m_changed.notify_all();
    }
    for (std::thread &thread : m_threads)
        thread.join();
    if (m_rootFd >= 0)
        ::close(m_rootFd);
}

void ScanReadAhead::queue(std::string_view folder, std::string_view names)
{
    pushNames(std::string(folder), names, m_stack);
}

void ScanReadAhead::start(int threads)
{
    if (m_rootFd < 0)
        return;
    for (int i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { run(); });
        } catch (const std::system_error &) {
            // Fewer threads read less ahead; the walk reads the rest itself.
            break;
        }
    }
}

void ScanReadAhead::finish()
{
    std::unique_lock lock(m_mutex);
    if (m_threads.empty())
        return;
    m_changed.wait(lock, [this] { return (m_stack.empty() && m_busy == 0) || isStopped(); });
}

bool ScanReadAhead::isStopped() const
{
    return m_stop.load(std::memory_order_relaxed) || m_isStop.load(std::memory_order_relaxed);
}

void ScanReadAhead::run()
{
    const auto buffer = std::make_unique<char[]>(kEntryBufferSize);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_stack.empty() || m_busy == 0 || isStopped(); });
        if (m_stack.empty() || isStopped()) {
            // Nothing left and nobody who could add more: every thread ends.
            m_changed.notify_all();
            return;
        }
        Work work = std::move(m_stack.back());
        m_stack.pop_back();
        ++m_busy;
        lock.unlock();
        process(work, buffer.get());
        lock.lock();
        --m_busy;
        m_changed.notify_all();
    }
}

void ScanReadAhead::process(Work &work, char *buffer)
{
    const int fd = openFolder(work.folder);
    if (fd < 0)
        return;
    std::vector<Work> found;
    if (work.listNeeded) {
        m_foldersListed.fetch_add(1, std::memory_order_relaxed);
        if (!listNames(fd, work.names, buffer)) {
            ::close(fd);
            return;
        }
        // This thread reads the first piece itself; the others may share the rest.
        const std::size_t firstPiece = [&] {
            std::size_t offset = 0;
            for (std::size_t n = 0; n < kNamesPerPiece && offset < work.names.size(); ++n)
                offset = work.names.find('\0', offset) + 1;
            return offset;
        }();
        pushNames(work.folder, std::string_view(work.names).substr(firstPiece), found);
        work.names.resize(firstPiece);
    }

    const std::size_t childBase = work.folder.size() + (work.folder.empty() ? 0 : 1);
    std::vector<std::string> folders;
    for (std::size_t offset = 0; offset < work.names.size() && !isStopped();) {
        const char *name = work.names.data() + offset;
        const std::size_t length = std::strlen(name);
        offset += length + 1;
        if (m_exclusions.excludesName(std::string_view(name, length)))
            continue;
        const ItemStatus status = ItemStatus::at(fd, name);
        m_statusesTaken.fetch_add(1, std::memory_order_relaxed);
        if (!status.ok() || !status.isFolder() || status.device != m_rootDevice || status.isMountRoot)
            continue;
        // Deeper than a path can reach from the root: the walk, which opens
        // each folder from its parent, reads it itself.
        if (childBase + length >= PATH_MAX)
            continue;
        std::string child = work.folder;
        if (!child.empty())
            child += '/';
        child.append(name, length);
        if (m_hasExcludedFolders || !m_skippedPath.empty()) {
            const std::string path = m_rootPath + (m_rootPath == "/" ? "" : "/") + child;
            if (path == m_skippedPath || (m_hasExcludedFolders && m_exclusions.excludesPath(path)))
                continue;
        }
        folders.push_back(std::move(child));
    }
    ::close(fd);

    // Pushed so that the first folder found is on top: threads go depth first
    // in the walk's own order, just ahead of it.
    found.reserve(found.size() + folders.size());
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        found.push_back(Work{std::move(*it), {}, true});
    if (found.empty())
        return;
    const std::lock_guard lock(m_mutex);
    for (Work &item : found)
        m_stack.push_back(std::move(item));
    m_changed.notify_all();
}

int ScanReadAhead::openFolder(const std::string &folder) const
{
    // Listing a folder moves its access time, which the walk, taking the
    // folder's status before it lists it, would then see instead of the time
    // it was last used: a folder is read ahead only when that can be kept.
    const char *path = folder.empty() ? "." : folder.c_str();
    if (!g_openat2Missing.load(std::memory_order_relaxed)) {
        // Below the root only, through no link and onto no other file system,
        // whatever was changed in the path since the walk saw it.
        open_how how{};
        how.flags = kFolderFlags | O_NOATIME;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, m_rootFd, path, &how, sizeof how);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
            return static_cast<int>(fd);
        if (errno == EPERM) {
            // Refused for a folder of another owner, or openat2 itself is
            // refused (a sandbox's filter): opened without, it tells which.
            how.flags = kFolderFlags;
            const long probe = ::syscall(SYS_openat2, m_rootFd, path, &how, sizeof how);
            if (probe >= 0) {
                ::close(static_cast<int>(probe));
                return -1;
            }
            if (errno != ENOSYS && errno != EPERM)
                return -1;
        }
        g_openat2Missing.store(true, std::memory_order_relaxed);
    }
    const int fd = ::openat(m_rootFd, path, kFolderFlags | O_NOATIME);
    if (fd < 0)
        return -1;
    // Without openat2 a link put in the path meanwhile is followed: what it
    // leads to is read only when it is on the root's file system.
    const ItemStatus status = ItemStatus::ofOpen(fd);
    if (!status.ok() || status.device != m_rootDevice) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ScanReadAhead::listNames(int fd, std::string &names, char *buffer) const
{
    names.clear();
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer, kEntryBufferSize);
        if (got <= 0)
            return got == 0;
        for (long offset = 0; offset < got;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + offset);
            offset += entry->d_reclen;
            if (!DirectoryListing::isDotOrDotDot(entry->d_name))
                names.append(entry->d_name, std::strlen(entry->d_name) + 1);
        }
        if (isStopped())
            return false;
    }
}

void ScanReadAhead::pushNames(const std::string &folder, std::string_view names, std::vector<Work> &into) const
{
    std::vector<std::size_t> pieceStarts;
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < names.size(); offset = names.find('\0', offset) + 1) {
        if (count++ % kNamesPerPiece == 0)
            pieceStarts.push_back(offset);
    }
    std::size_t end = names.size();
    for (auto it = pieceStarts.rbegin(); it != pieceStarts.rend(); ++it) {
        into.push_back(Work{folder, std::string(names.substr(*it, end - *it)), false});
        end = *it;
    }
}

} // namespace tarnwick
