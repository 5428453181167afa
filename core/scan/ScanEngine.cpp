#include "scan/ScanEngine.h"

#include "desktop/UserFolders.h"
#include "fileops/DirectoryListing.h"
#include "scan/ScanReadAhead.h"
#include "support/SafeText.h"
#include "support/Translations.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarnwick {

namespace {

constexpr std::size_t kEntryBufferSize = 32768;
// Open folders along the walk, the root included. Deeper trees close their
// shallowest open folder; fewer still when the process runs out of descriptors.
constexpr std::size_t kMaxOpenFolders = 64;
// Past these, a walk gives back what a very deep tree made it hold.
constexpr std::size_t kKeptFrames = 4096;
constexpr std::size_t kKeptNameBytes = 1 << 20;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Every so many statuses one is timed. One that takes longer than a cached
// status ever does (about a microsecond) was read from the disk; a few such in
// a round of timed ones mean the tree is not in the caches, and only then is
// it read ahead: on a warm cache that would only double the work.
constexpr unsigned kTimeEveryStatus = 8;
constexpr auto kDiskWait = std::chrono::microseconds(40);
constexpr unsigned kTimedPerRound = 64;
constexpr unsigned kSlowToReadAhead = 4;
// A listing is slow when it takes longer than a cached one of its length
// could: ext4 reads inodes a table block at a time, so on a cold disk most
// statuses come from memory and the waits are in reading the folders.
constexpr auto kListingWaitPerEntry = std::chrono::microseconds(1);

} // namespace

ScanEngine::ScanEngine() = default;

ScanEngine::~ScanEngine() = default;

bool ScanEngine::scanFor(const QByteArray &root, double &total, double internal, const std::atomic<bool> &isStop,
                         FileOpResult *error)
{
    m_path.assign(root.constData(), static_cast<std::size_t>(root.size()));
    while (m_path.size() > 1 && m_path.back() == '/')
        m_path.pop_back();
    m_rootPathLength = m_path.size();
    m_didReadAhead = false;
    m_libraryPath = UserFolders::realHome().toStdString() + "/Library";
    m_hasExcludedFolders = !m_exclusions.folders().isEmpty();
    m_total = &total;
    m_isStop = &isStop;
    m_error = FileOpResult::success();
    if (!m_entryBuffer)
        m_entryBuffer = std::make_unique<char[]>(kEntryBufferSize);

    Outcome outcome = Outcome::Done;
    // The root alone is opened through a link: a Downloads folder that is a
    // link to another disk is scanned as the folder it names.
    const int rootFd = ::openat(AT_FDCWD, m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        const int openError = errno;
        const ItemStatus status = ItemStatus::at(AT_FDCWD, m_path.c_str());
        if (!status.ok()) {
            // A root that is not there is an error, never a phantom item of size 0.
            outcome = fail(status.error, Translations::localized("Could not read"));
        } else if (status.isFolder() || ItemStatus::ofTarget(QByteArray::fromStdString(m_path)).isFolder()) {
            outcome = fail(openError, Translations::localized("Could not list"));
        } else {
            total += internal;
            report(status, false, false, 0);
        }
    } else {
        const ItemStatus status = ItemStatus::ofOpen(rootFd);
        if (!status.ok()) {
            ::close(rootFd);
            outcome = fail(status.error, Translations::localized("Could not read"));
        } else if (isSkippedFolder()) {
            ::close(rootFd);
            if (m_listener)
                m_listener->didSkipFolder(ScanItem{QByteArray::fromStdString(m_path), status, true, false, 0});
        } else {
            outcome = walk(rootFd, status, internal);
            m_readAhead.reset();
        }
    }

    m_total = nullptr;
    m_isStop = nullptr;
    if (m_frames.capacity() > kKeptFrames || m_names.capacity() > kKeptNameBytes) {
        m_frames = {};
        m_names = {};
        m_nameOffsets = {};
    }
    if (outcome == Outcome::Failed) {
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

ScanEngine::Outcome ScanEngine::walk(int rootFd, const ItemStatus &rootStatus, double share)
{
    m_frames.clear();
    m_names.clear();
    m_nameOffsets.clear();
    m_firstOpen = 1;
    m_maxOpen = kMaxOpenFolders;
    m_rootDevice = rootStatus.device;
    if (!pushFolder(rootFd, rootStatus, share)) {
        const int listError = errno;
        return fail(listError, Translations::localized("Could not list"));
    }
    m_timedStatuses = 0;
    m_slowStatuses = 0;
    m_readAheadWanted = false;
    if (m_readAheadMode == ReadAhead::Always)
        startReadAhead();

    for (;;) {
        Frame &top = m_frames.back();
        const int depth = static_cast<int>(m_frames.size()) - 1;

        if (top.nextName == top.endName) {
            const bool isEmpty = top.firstName == top.endName;
            if (isEmpty)
                *m_total += top.share;
            report(top.status, true, isEmpty, depth);
            if (depth == 0) {
                closeAll();
                return Outcome::Done;
            }
            Frame &parent = m_frames[static_cast<std::size_t>(depth) - 1];
            const bool reopened = parent.fd >= 0 || reopenParent(top.fd);
            const int reopenError = reopened ? 0 : errno;
            ::close(top.fd);
            m_names.resize(top.namesBegin);
            m_nameOffsets.resize(top.firstName);
            m_frames.pop_back();
            m_path.resize(parent.pathLength);
            if (!reopened)
                return fail(reopenError, Translations::localized("Could not list"));
            if (m_isStop->load(std::memory_order_relaxed)) {
                closeAll();
                return Outcome::Stopped;
            }
            continue;
        }

        const char *name = nameAt(top.nextName++);
        if (m_exclusions.excludesName(name)) {
            // Not even its status is taken: a download in progress stays unseen.
            *m_total += top.childShare;
            continue;
        }
        if (top.pathLength != 1 || m_path[0] != '/')
            m_path += '/';
        m_path += name;

        const ItemStatus status = timedStatusAt(top.fd, name);
        if (status.error == ENOENT) {
            // Gone since the listing: nothing there to list, nor missing from the results.
            *m_total += top.childShare;
        } else if (!status.ok()) {
            // A folder that may be listed but not searched (mode r--) names its
            // entries and hides the rest: listing them would show items of
            // unknown type and size, with no identity to act on.
            *m_total += top.childShare;
            if (m_listener)
                m_listener->didFailToRead(failureHere(status.error, Translations::localized("Could not read")));
        } else if (!status.isFolder()) {
            *m_total += top.childShare;
            report(status, false, false, depth + 1);
        } else if (isSkippedFolder()) {
            if (m_listener)
                m_listener->didSkipFolder(
                    ScanItem{QByteArray::fromStdString(m_path), status, true, false, depth + 1});
        } else if (m_hasExcludedFolders && m_exclusions.excludesPath(m_path)) {
            *m_total += top.childShare;
        } else if (status.device != m_rootDevice || status.isMountRoot) {
            // Another file system, or this one mounted again: its space is not
            // the root's to count, and what is inside is not the root's to list.
            *m_total += top.childShare;
            report(status, true, false, depth + 1);
        } else {
            const double childShare = top.childShare;
            const int fd = openChild(name);
            if (fd >= 0 && timedPushFolder(fd, status, childShare)) {
                if (m_readAheadWanted && !m_didReadAhead)
                    startReadAhead();
                continue;
            }
            // name may point into names a failed listing read and gave back:
            // only the path is used from here on.
            const int listError = errno;
            *m_total += childShare;
            if (listError != ENOENT)
                reportUnreadable(status, listError, depth + 1);
        }
        m_path.resize(top.pathLength);
        if (m_isStop->load(std::memory_order_relaxed)) {
            closeAll();
            return Outcome::Stopped;
        }
    }
}

bool ScanEngine::pushFolder(int fd, const ItemStatus &status, double share)
{
    Frame frame;
    frame.fd = fd;
    frame.status = status;
    frame.share = share;
    frame.pathLength = m_path.size();
    frame.namesBegin = m_names.size();
    frame.firstName = m_nameOffsets.size();
    frame.nextName = frame.firstName;
    if (!readNames(fd)) {
        const int listError = errno;
        ::close(fd);
        m_names.resize(frame.namesBegin);
        m_nameOffsets.resize(frame.firstName);
        errno = listError;
        return false;
    }
    frame.endName = m_nameOffsets.size();
    if (frame.endName > frame.firstName)
        frame.childShare = share / static_cast<double>(frame.endName - frame.firstName);
    m_frames.push_back(frame);

    while (openFolders() > m_maxOpen && m_firstOpen + 1 < m_frames.size()) {
        ::close(m_frames[m_firstOpen].fd);
        m_frames[m_firstOpen].fd = -1;
        ++m_firstOpen;
    }
    return true;
}

bool ScanEngine::readNames(int fd)
{
    // getdents64 on the folder's own descriptor: fdopendir and readdir would add
    // an fstat and two fcntl calls per folder to the same getdents64 calls.
    char *const buffer = m_entryBuffer.get();
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer, kEntryBufferSize);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == 0)
                errno = EIO;
            return false;
        }
        for (long offset = 0; offset < got;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + offset);
            offset += entry->d_reclen;
            if (DirectoryListing::isDotOrDotDot(entry->d_name))
                continue;
            m_nameOffsets.push_back(m_names.size());
            m_names.append(entry->d_name, std::strlen(entry->d_name) + 1);
        }
    }
}

int ScanEngine::openChild(const char *name)
{
    for (;;) {
        const int fd = ::openat(m_frames.back().fd, name, kFolderFlags);
        if (fd >= 0 || (errno != EMFILE && errno != ENFILE))
            return fd;
        // Out of descriptors: hold fewer folders open from now on, as long as
        // there is one besides the root and the folder being listed.
        const int openError = errno;
        if (m_firstOpen + 1 >= m_frames.size()) {
            // The descriptors the reading ahead holds are the walk's before
            // any folder is reported unreadable for the want of one.
            if (m_readAhead) {
                m_readAhead.reset();
                continue;
            }
            errno = openError;
            return -1;
        }
        ::close(m_frames[m_firstOpen].fd);
        m_frames[m_firstOpen].fd = -1;
        ++m_firstOpen;
        m_maxOpen = std::max<std::size_t>(2, openFolders());
    }
}

bool ScanEngine::reopenParent(int childFd)
{
    // The top frame's parent is closed: reach it through "..", which is the
    // same folder unless something was moved during the walk.
    const std::size_t index = m_frames.size() - 2;
    Frame &parent = m_frames[index];
    const int fd = ::openat(childFd, "..", kFolderFlags);
    if (fd >= 0) {
        if (ItemStatus::ofOpen(fd).isSameItemAs(parent.status)) {
            parent.fd = fd;
            m_firstOpen = index;
            return true;
        }
        ::close(fd);
    }
    return reopenFromRoot(index);
}

bool ScanEngine::reopenFromRoot(std::size_t index)
{
    // Name by name from the root, without following links, each folder the one
    // the walk entered; a folder that changed ends the walk of this root.
    int fd = m_frames.front().fd;
    for (std::size_t i = 1; i <= index; ++i) {
        const int next = ::openat(fd, nameAt(m_frames[i - 1].nextName - 1), kFolderFlags);
        const int openError = errno;
        if (i > 1)
            ::close(fd);
        if (next < 0) {
            errno = openError;
            return false;
        }
        if (!ItemStatus::ofOpen(next).isSameItemAs(m_frames[i].status)) {
            ::close(next);
            errno = ESTALE;
            return false;
        }
        fd = next;
    }
    m_frames[index].fd = fd;
    m_firstOpen = index;
    return true;
}

ItemStatus ScanEngine::timedStatusAt(int fd, const char *name)
{
    // Started once a walk at most: one given up for the walk's descriptors stays so.
    if (m_didReadAhead || m_readAheadMode != ReadAhead::WhenWaiting || ++m_timedStatuses % kTimeEveryStatus != 0)
        return ItemStatus::at(fd, name);
    const auto begin = std::chrono::steady_clock::now();
    ItemStatus status = ItemStatus::at(fd, name);
    if (std::chrono::steady_clock::now() - begin > kDiskWait && ++m_slowStatuses >= kSlowToReadAhead)
        startReadAhead();
    if (m_timedStatuses == kTimeEveryStatus * kTimedPerRound) {
        // A round's few slow ones were the machine busy elsewhere, not the disk.
        m_timedStatuses = 0;
        m_slowStatuses = 0;
    }
    return status;
}

bool ScanEngine::timedPushFolder(int fd, const ItemStatus &status, double share)
{
    if (m_didReadAhead || m_readAheadMode != ReadAhead::WhenWaiting)
        return pushFolder(fd, status, share);
    const std::size_t namesBefore = m_nameOffsets.size();
    const auto begin = std::chrono::steady_clock::now();
    const bool pushed = pushFolder(fd, status, share);
    const auto took = std::chrono::steady_clock::now() - begin;
    if (pushed && took > kDiskWait + kListingWaitPerEntry * (m_nameOffsets.size() - namesBefore)
        && ++m_slowStatuses >= kSlowToReadAhead)
        m_readAheadWanted = true;
    return pushed;
}

void ScanEngine::startReadAhead()
{
    // It starts where the walk is: what is left of each folder the walk is in,
    // the deepest one read first.
    m_readAhead = std::make_unique<ScanReadAhead>(m_frames.front().fd, m_path.substr(0, m_rootPathLength),
                                                  m_rootDevice, m_exclusions, m_libraryPath, *m_isStop);
    const std::size_t relativeBegin = m_rootPathLength == 1 ? 1 : m_rootPathLength + 1;
    for (const Frame &frame : m_frames) {
        // A folder deeper than a path reaches is left to the walk.
        if (frame.nextName == frame.endName || frame.pathLength >= relativeBegin + PATH_MAX)
            continue;
        const std::string_view folder = frame.pathLength > m_rootPathLength
            ? std::string_view(m_path).substr(relativeBegin, frame.pathLength - relativeBegin)
            : std::string_view();
        const std::size_t begin = m_nameOffsets[frame.nextName];
        const std::size_t end = frame.endName < m_nameOffsets.size() ? m_nameOffsets[frame.endName] : m_names.size();
        m_readAhead->queue(folder, std::string_view(m_names).substr(begin, end - begin));
    }
    m_readAhead->start();
    m_didReadAhead = true;
}

void ScanEngine::closeAll()
{
    for (const Frame &frame : m_frames)
        if (frame.fd >= 0)
            ::close(frame.fd);
    m_frames.clear();
}

FileOpResult ScanEngine::failureHere(int errorCode, const QString &what) const
{
    // The message shows a path of bounded length; the full bytes stay in path.
    const QByteArray path = QByteArray::fromStdString(m_path);
    FileOpResult failure = FileOpResult::failure(errorCode ? errorCode : EIO, SafeText::elidedInTheMiddle(path), what);
    failure.path = path;
    return failure;
}

ScanEngine::Outcome ScanEngine::fail(int errorCode, const QString &what)
{
    m_error = failureHere(errorCode, what);
    closeAll();
    return Outcome::Failed;
}

void ScanEngine::reportUnreadable(const ItemStatus &status, int errorCode, int depth)
{
    if (!m_listener)
        return;
    m_listener->didFindUnreadableFolder(m_path, status, depth, *m_total,
                                        failureHere(errorCode, Translations::localized("Could not list")));
}

void ScanEngine::report(const ItemStatus &status, bool isFolder, bool isEmpty, int depth)
{
    if (!m_listener)
        return;
    m_listener->pathFound(m_path, status, isFolder, isEmpty, depth, *m_total);
}

} // namespace tarnwick
