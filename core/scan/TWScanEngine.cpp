/*
 * Walks one root depth first, using raw getdents64 listings and taking each entry's status
 * relative to its folder's descriptor. scanFor() sets up the per-walk state (path, progress total,
 * stop flag, error) and chooses what to do by the kind of root. walkFolder() recurses, appending
 * each child name to the shared path and trimming it back afterwards. report() passes each
 * finished item, with the running total, to the delegate. A folder's progress share is split
 * evenly among its entries.
 */
#include "scan/TWScanEngine.h"

#include "platform/UserFolders.h"

#include "platform/DirectoryListing.h"
#include "support/TWMultilingualManager.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// One getdents64 call fills at most this many bytes, so larger folders take several calls.
constexpr std::size_t kEntryBufferSize = 32768;


// Entry names of one folder packed into one buffer: one allocation per folder
// instead of one per entry.
struct NameList
{
    std::string bytes;
    // Where each name starts within bytes. Each name is stored with its terminating zero, so at()
    // yields a C string.
    std::vector<std::size_t> offsets;

    std::size_t size() const { return offsets.size(); }
    const char *at(std::size_t i) const { return bytes.data() + offsets[i]; }
};

} // namespace

bool TWScanEngine::scanFor(const QByteArray &root, double &total, double internal, const std::atomic<bool> &isStop,
                           FileOpResult *error)
{
    m_path.assign(root.constData(), static_cast<std::size_t>(root.size()));
    // Trailing slashes are dropped so that joining a child adds exactly one slash. "/a//" becomes
    // "/a", and a lone "/" is kept.
    while (m_path.size() > 1 && m_path.back() == '/')
        m_path.pop_back();
    // isSkippedFolder() compares this with the whole current path, so only that exact folder is
    // skipped.
    m_libraryPath = UserFolders::realHome().toStdString() + "/Library";
    m_total = &total;
    m_isStop = &isStop;
    m_error = FileOpResult::success();
    // Allocated once, then reused across roots and recursion levels.
    if (!m_entryBuffer)
        m_entryBuffer = std::make_unique<char[]>(kEntryBufferSize);

    const ItemStatus status = ItemStatus::at(AT_FDCWD, m_path.c_str());
    Outcome outcome = Outcome::Done;
    if (!status.ok()) {
        // A root that is not there is an error, never a phantom item of size 0.
        m_error = FileOpResult::failure(status.error, QByteArray::fromStdString(m_path),
                                        TWMultilingualManager::LocalizedString("Could not read"));
        outcome = Outcome::Failed;
    } else if (!status.isFolder()) {
        // A root that is not a folder takes its whole share at once and is reported at depth 0.
        total += internal;
        report(status, false, false, 0);
    } else if (isSkippedFolder()) {
        if (m_delegete)
            m_delegete->didSkipFolder(TWScanItem{QByteArray::fromStdString(m_path), status, true, false, 0});
    } else {
        outcome = walkFolder(AT_FDCWD, m_path.c_str(), status, internal, 0);
    }

    // Cleared so that nothing points at the caller's total or stop flag after returning.
    m_total = nullptr;
    m_isStop = nullptr;
    // A stopped walk still returns true; only Failed hands back an error.
    if (outcome == Outcome::Failed) {
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

TWScanEngine::Outcome TWScanEngine::walkFolder(int parentFd, const char *name, const ItemStatus &status, double share,
                                               int depth)
{
    // getdents64 on the folder's own descriptor: fdopendir and readdir would add
    // an fstat and two fcntl calls per folder to the same getdents64 calls.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // If errno somehow holds 0, EIO is used so the failure never carries error code 0.
        m_error = FileOpResult::failure(errno ? errno : EIO, QByteArray::fromStdString(m_path),
                                        TWMultilingualManager::LocalizedString("Could not list"));
        return Outcome::Failed;
    }

    NameList names;
    char *const buffer = m_entryBuffer.get();
    for (;;) {
        // Each call returns as many records as fit in the buffer, and 0 marks the end of the
        // listing.
        const long got = ::syscall(SYS_getdents64, fd, buffer, kEntryBufferSize);
        if (got == 0)
            break;
        if (got < 0) {
            m_error = FileOpResult::failure(errno ? errno : EIO, QByteArray::fromStdString(m_path),
                                            TWMultilingualManager::LocalizedString("Could not list"));
            ::close(fd);
            return Outcome::Failed;
        }
        // d_reclen steps to the next variable-length record. "." and ".." are left out, so a
        // folder holding only those counts as empty.
        for (long offset = 0; offset < got;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + offset);
            offset += entry->d_reclen;
            if (DirectoryListing::isDotOrDotDot(entry->d_name))
                continue;
            names.offsets.push_back(names.bytes.size());
            names.bytes.append(entry->d_name, std::strlen(entry->d_name) + 1);
        }
    }

    // An empty folder is finished at once: its whole share goes to the total and it is reported
    // with isEmpty set.
    if (names.size() == 0) {
        ::close(fd);
        *m_total += share;
        report(status, true, true, depth);
        return Outcome::Done;
    }

    const int dirFd = fd;
    // Each entry gets an equal slice that is passed down whole into subfolders. A share of 0.5
    // with 4 entries gives 0.125 per entry.
    const double childShare = share / static_cast<double>(names.size());
    const std::size_t pathLength = m_path.size();
    Outcome outcome = Outcome::Done;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const char *childName = names.at(i);
        // This avoids a double slash when the folder is the filesystem root.
        if (pathLength != 1 || m_path[0] != '/')
            m_path += '/';
        m_path += childName;

        // The status is taken relative to dirFd using the bare name; the full path string is used
        // only for reporting and matching.
        const ItemStatus childStatus = ItemStatus::at(dirFd, childName);
        if (!childStatus.isFolder()) {
            *m_total += childShare;
            report(childStatus, false, false, depth + 1);
        } else if (isSkippedFolder()) {
            if (m_delegete)
                m_delegete->didSkipFolder(
                    TWScanItem{QByteArray::fromStdString(m_path), childStatus, true, false, depth + 1});
        } else {
            outcome = walkFolder(dirFd, childName, childStatus, childShare, depth + 1);
        }
        // The path is trimmed back to this folder before the next entry, whichever branch ran.
        m_path.resize(pathLength);

        // A failure deeper down also ends this folder. m_error already names the folder that could
        // not be listed.
        if (outcome == Outcome::Failed)
            break;
        // The stop flag is checked only after each entry, so a stop takes effect between entries.
        if (m_isStop->load(std::memory_order_relaxed)) {
            outcome = Outcome::Stopped;
            break;
        }
    }
    ::close(fd);
    // A folder is reported only when all of its entries were walked, so a stopped or failed walk
    // never reports a folder with a partial size.
    if (outcome == Outcome::Done)
        report(status, true, false, depth);
    return outcome;
}

void TWScanEngine::report(const ItemStatus &status, bool isFolder, bool isEmpty, int depth)
{
    if (!m_delegete)
        return;
    // *m_total is the progress so far, including the share of the item being reported.
    m_delegete->updateWithPath(m_path, status, isFolder, isEmpty, depth, *m_total);
}
