#include "fileops/TreeCopy.h"

#include "fileops/ComponentWalk.h"
#include "fileops/FileOpFailure.h"
#include "fileops/UniqueFd.h"
#include "support/Translations.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tarnwick {

using Step = FolderWalk::Step;

namespace {

// Between two reads of the stop flag at most this much of a file is copied.
constexpr std::size_t kChunkBytes = 8 << 20;
constexpr std::size_t kBufferBytes = 1 << 20;

bool runsAsRoot()
{
    static const bool root = ::geteuid() == 0;
    return root;
}

// The last pair of file systems (source, destination) between which the
// kernel would not copy: later files between them go by hand at once.
std::atomic<quint64> g_noKernelCopySource{0};
std::atomic<quint64> g_noKernelCopyDestination{0};

int writeAll(int fd, const char *data, std::size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return 0;
}

} // namespace

FileOpResult TreeCopy::copy(int parentFd, const char *name, const ItemIdentity &item, const QByteArray &path,
                            int destinationFd, const char *copyName)
{
    m_result = FileOpResult::success();
    m_path = path;
    m_copyName = copyName;
    m_failedAttribute.clear();
    m_copyTop.reset();
    m_copied = {};
    if (!item.isFolder()) {
        m_onSource = false;
        if (const int error = copyEntry(parentFd, name, item.mode, destinationFd, copyName, &item))
            fail(error, path);
        return m_result;
    }

    const ItemIdentity parent = ItemIdentity::ofOpen(parentFd);
    ItemIdentity opened;
    UniqueFd fd = ComponentWalk::openChildFolder(parentFd, name, parent.device, &opened);
    if (!fd.valid()) {
        m_onSource = true;
        fail(fd.error() == ELOOP || fd.error() == ENOTDIR ? FileOpFailure::kChangedSinceScan : fd.error(), path);
        return m_result;
    }
    if (!opened.sameItem(item)) {
        m_onSource = true;
        fail(FileOpFailure::kChangedSinceScan, path);
        return m_result;
    }
    const int outcome = m_walk.run(path, parentFd, name, fd.get(), opened, *this, destinationFd, &m_isStop);
    if (outcome == ECANCELED && m_result.ok())
        fail(FileOpFailure::kStopped, path);
    else if (outcome != 0 && outcome != ECANCELED)
        fail(outcome, m_walk.failedPath());
    return m_result;
}

Step TreeCopy::enter(FolderWalk &walk)
{
    if (stopped())
        return fail(FileOpFailure::kStopped, m_path);
    m_onSource = false;
    const char *copyName = walk.depth() == 0 ? m_copyName.constData() : walk.name();
    if (::mkdirat(walk.parentCopyFd(), copyName, S_IRWXU) != 0)
        return fail(errno, m_path);
    const int copyFd = ::openat(walk.parentCopyFd(), copyName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (copyFd < 0)
        return fail(errno, m_path);
    walk.setCopyFd(copyFd);
    if (walk.depth() == 0)
        m_copyTop = UniqueFd::fromCall(::fcntl(copyFd, F_DUPFD_CLOEXEC, 0));

    const ItemIdentity self = ItemIdentity::ofOpen(walk.fd());
    if (!self.ok())
        return fail(fromSource(self.error), walk.pathOf());
    m_copied.add(self);
    if (const int error = DirectoryListing::readEntries(walk.fd(), m_entries))
        return fail(fromSource(error), walk.pathOf());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (stopped())
            return fail(FileOpFailure::kStopped, m_path);
        const char *name = m_entries.name(i);
        unsigned char type = m_entries.type(i);
        unsigned mode = 0;
        if (type == DT_UNKNOWN) {
            const ItemIdentity entry = ItemIdentity::at(walk.fd(), name);
            if (!entry.ok()) {
                if (entry.error == ENOENT)
                    continue;
                return fail(fromSource(entry.error), walk.pathOf(name));
            }
            mode = entry.mode;
            type = static_cast<unsigned char>(IFTODT(mode));
        } else {
            mode = DTTOIF(type);
        }
        if (type == DT_DIR) {
            walk.addFolder(name);
            continue;
        }
        m_onSource = false;
        const int error = copyEntry(walk.fd(), name, mode, walk.copyFd(), name, nullptr);
        // Gone since the listing: nothing left to copy, nor to remove later.
        if (error == ENOENT && m_onSource)
            continue;
        if (error)
            return fail(error, walk.pathOf(name));
    }
    return Step::Continue;
}

Step TreeCopy::cannotOpen(FolderWalk &walk, const char *name, int error)
{
    if (error == ENOENT)
        return Step::Continue;
    m_onSource = true;
    return fail(error == ELOOP || error == ENOTDIR ? FileOpFailure::kChangedSinceScan : error, walk.pathOf(name));
}

Step TreeCopy::leave(FolderWalk &walk)
{
    struct stat source;
    if (::fstat(walk.fd(), &source) != 0)
        return fail(fromSource(errno), walk.pathOf());
    m_onSource = false;
    // Only now that everything inside is in: the times stay the source's, and
    // the folder was writable while it was filled.
    if (const int error = keepMetadata(source, {walk.fd()}, {walk.copyFd()}))
        return fail(error, walk.pathOf());
    if (m_flushEachItem && ::fsync(walk.copyFd()) != 0)
        return fail(errno, m_path);
    return Step::Continue;
}

int TreeCopy::copyEntry(int sourceFd, const char *name, unsigned mode, int copyFd, const char *copyName,
                        const ItemIdentity *expected)
{
    if (S_ISREG(mode))
        return copyFile(sourceFd, name, copyFd, copyName, expected);
    if (S_ISLNK(mode))
        return copyLink(sourceFd, name, copyFd, copyName, expected);
    if (S_ISFIFO(mode))
        return copyFifo(sourceFd, name, copyFd, copyName, expected);
    return fromSource(EOPNOTSUPP); // sockets and devices do not travel between file systems
}

int TreeCopy::copyFile(int sourceFd, const char *name, int copyFd, const char *copyName,
                       const ItemIdentity *expected)
{
    // O_NONBLOCK: should the name be a FIFO by now, opening it must not wait for a writer.
    UniqueFd in = UniqueFd::fromCall(
        ::openat(sourceFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in.valid())
        return fromSource(in.error() == ELOOP ? FileOpFailure::kChangedSinceScan : in.error());
    const ItemIdentity before = ItemIdentity::ofOpen(in.get());
    if (!before.ok())
        return fromSource(before.error);
    if (!S_ISREG(before.mode) || (expected && !before.sameItem(*expected)))
        return fromSource(FileOpFailure::kChangedSinceScan);
    // An immutable or append-only file could be copied but never removed
    // from the source afterwards.
    int attributes = 0;
    if (::ioctl(in.get(), FS_IOC_GETFLAGS, &attributes) == 0 && (attributes & (FS_IMMUTABLE_FL | FS_APPEND_FL)))
        return fromSource(EPERM);
    struct stat source;
    if (::fstat(in.get(), &source) != 0)
        return fromSource(errno);
    // A file with other names in the moved folder arrives once: a name after
    // the first becomes a hard link to its copy.
    QByteArray relativePath;
    if (source.st_nlink > 1 && m_copyTop.valid()) {
        relativePath = m_walk.pathOf(name).mid(m_path.size() + 1);
        // The names copied so far: the first is the copy the others link to.
        const auto copiedNames = m_copied.linkedNames().find(before.inode);
        if (copiedNames != m_copied.linkedNames().end()) {
            const ItemIdentity *copied = m_copied.find(before.inode);
            if (!copied || !before.unchangedSince(*copied))
                return fromSource(FileOpFailure::kChangedSinceScan); // its first copy is no longer what it is
            const int error = linkToFirstCopy(copiedNames->second.first(), copyFd, copyName);
            if (error == 0) {
                m_copied.addLinkedName(before, relativePath);
                return 0;
            }
            // A file system without hard links gets one more copy; nothing is lost.
            if (error != EPERM && error != EOPNOTSUPP && error != EMLINK)
                return error;
        }
    }

    UniqueFd out = UniqueFd::fromCall(
        ::openat(copyFd, copyName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!out.valid())
        return out.error();
    if (const int error = copyData(in.get(), out.get(), source))
        return error;
    if (const int error = keepMetadata(source, {in.get()}, {out.get()}))
        return error;
    const ItemIdentity after = ItemIdentity::ofOpen(in.get());
    if (!after.unchangedSince(before))
        return fromSource(FileOpFailure::kChangedSinceScan); // changed while it was read: the copy is torn
    if (m_flushEachItem && ::fsync(out.get()) != 0)
        return errno;
    if (::close(out.release()) != 0)
        return errno;
    m_copied.add(before);
    if (!relativePath.isEmpty())
        m_copied.addLinkedName(before, relativePath);
    return 0;
}

int TreeCopy::copyData(int in, int out, const struct stat &source)
{
    const off_t size = source.st_size;
    const bool sparse = off_t(source.st_blocks) * 512 < size;
    struct stat target;
    const bool knownTarget = ::fstat(out, &target) == 0;
    const bool kernelRefused = knownTarget && g_noKernelCopySource.load() == quint64(source.st_dev)
                               && g_noKernelCopyDestination.load() == quint64(target.st_dev);
    // The kernel's copy where it offers one between these file systems, for
    // files without holes; by hand otherwise, skipping the holes.
    if (!sparse && !kernelRefused) {
        bool any = false;
        for (;;) {
            if (stopped())
                return FileOpFailure::kStopped;
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kChunkBytes, 0);
            if (n == 0 && any)
                return 0;
            if (n > 0) {
                any = true;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
                if (any)
                    return n == 0 ? 0 : errno;
                if (n < 0 && knownTarget && errno != EINVAL) {
                    g_noKernelCopySource.store(quint64(source.st_dev));
                    g_noKernelCopyDestination.store(quint64(target.st_dev));
                }
                break;
            }
            return errno;
        }
    }
    // Never zeroed: every byte is read into before it is written out, and a
    // small file takes a small buffer.
    const std::size_t bufferBytes = std::clamp<std::size_t>(std::size_t(size), 4096, kBufferBytes);
    if (m_bufferBytes < bufferBytes) {
        m_buffer.reset(new char[bufferBytes]);
        m_bufferBytes = bufferBytes;
    }
    for (off_t at = 0; at < size;) {
        // A file without holes is read straight through.
        off_t dataStart = at;
        off_t dataEnd = size;
        if (sparse) {
            dataStart = ::lseek(in, at, SEEK_DATA);
            if (dataStart < 0) {
                if (errno == ENXIO)
                    break; // only a hole is left
                dataStart = at; // no hole information: all of it is data
            } else {
                dataEnd = ::lseek(in, dataStart, SEEK_HOLE);
                if (dataEnd < 0)
                    dataEnd = size;
            }
        }
        for (off_t from = dataStart; from < dataEnd;) {
            if (stopped())
                return FileOpFailure::kStopped;
            const std::size_t want = std::min<std::size_t>(m_bufferBytes, std::size_t(dataEnd - from));
            const ssize_t n = ::pread(in, m_buffer.get(), want, from);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return fromSource(errno);
            }
            if (n == 0)
                return ::ftruncate(out, size) == 0 ? 0 : errno; // shorter now: caught by the check that follows
            if (const int error = writeAll(out, m_buffer.get(), std::size_t(n), from))
                return error;
            from += n;
        }
        at = dataEnd;
    }
    // A hole at the end leaves nothing written there; the size says it.
    return !sparse || ::ftruncate(out, size) == 0 ? 0 : errno;
}

int TreeCopy::copyLink(int sourceFd, const char *name, int copyFd, const char *copyName,
                       const ItemIdentity *expected)
{
    const ItemIdentity before = ItemIdentity::at(sourceFd, name);
    if (!before.ok())
        return fromSource(before.error);
    if (!S_ISLNK(before.mode) || (expected && !before.sameItem(*expected)))
        return fromSource(FileOpFailure::kChangedSinceScan);
    // Before the target is read, which may set the link's access time.
    struct stat source;
    if (::fstatat(sourceFd, name, &source, AT_SYMLINK_NOFOLLOW) != 0)
        return fromSource(errno);
    // A link's size is its target's length; some file systems report 0.
    const std::size_t length = before.size > 0 && before.size < (1u << 20) ? std::size_t(before.size) : PATH_MAX;
    std::vector<char> target(length + 2);
    const ssize_t n = ::readlinkat(sourceFd, name, target.data(), target.size() - 1);
    if (n < 0)
        return fromSource(errno);
    if (std::size_t(n) >= target.size() - 1)
        return fromSource(FileOpFailure::kChangedSinceScan);
    target[std::size_t(n)] = '\0';
    if (::symlinkat(target.data(), copyFd, copyName) != 0)
        return errno;
    if (const int error = keepMetadata(source, {-1, sourceFd, name}, {-1, copyFd, copyName}))
        return error;
    if (!ItemIdentity::at(sourceFd, name).unchangedSince(before))
        return fromSource(FileOpFailure::kChangedSinceScan);
    m_copied.add(before);
    return 0;
}

int TreeCopy::copyFifo(int sourceFd, const char *name, int copyFd, const char *copyName,
                       const ItemIdentity *expected)
{
    const ItemIdentity before = ItemIdentity::at(sourceFd, name);
    if (!before.ok())
        return fromSource(before.error);
    if (!S_ISFIFO(before.mode) || (expected && !before.sameItem(*expected)))
        return fromSource(FileOpFailure::kChangedSinceScan);
    struct stat source;
    if (::fstatat(sourceFd, name, &source, AT_SYMLINK_NOFOLLOW) != 0)
        return fromSource(errno);
    if (::mkfifoat(copyFd, copyName, S_IRUSR | S_IWUSR) != 0)
        return errno;
    // Opened to be given the rest; reading without waiting for a writer, and
    // only the FIFO just made.
    const UniqueFd made = UniqueFd::fromCall(
        ::openat(copyFd, copyName, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!made.valid())
        return made.error();
    struct stat madeStatus;
    if (::fstat(made.get(), &madeStatus) != 0)
        return errno;
    if (!S_ISFIFO(madeStatus.st_mode))
        return EEXIST;
    if (const int error = keepMetadata(source, {-1, sourceFd, name}, {made.get()}))
        return error;
    if (!ItemIdentity::at(sourceFd, name).unchangedSince(before))
        return fromSource(FileOpFailure::kChangedSinceScan);
    m_copied.add(before);
    return 0;
}

int TreeCopy::linkToFirstCopy(const QByteArray &firstCopy, int copyFd, const char *copyName)
{
    QByteArrayList names;
    if (!ComponentWalk::namesOf(firstCopy, names))
        return EINVAL;
    const UniqueFd folder = ComponentWalk::openBeneath(m_copyTop.get(), names, names.size() - 1);
    if (!folder.valid())
        return folder.error();
    return ::linkat(folder.get(), names.last().constData(), copyFd, copyName, 0) == 0 ? 0 : errno;
}

int TreeCopy::keepMetadata(const struct stat &source, const ExtendedAttributes::Item &from,
                           const ExtendedAttributes::Item &to)
{
    // Owner first: a change of owner clears set-id bits and file
    // capabilities. Attributes before the mode: an ACL sets the group bits,
    // and the mode set last is the source's exactly.
    if (const int error = keepOwner(source, to))
        return error;
    const ExtendedAttributes::Failure attributes = ExtendedAttributes::copy(from, to);
    if (attributes.error) {
        m_failedAttribute = attributes.attribute;
        return attributes.onSource ? fromSource(attributes.error) : attributes.error;
    }
    const bool isLink = S_ISLNK(source.st_mode);
    if (!isLink && ::fchmod(to.fd, source.st_mode & 07777) != 0)
        return errno;
    const timespec times[2] = {source.st_atim, source.st_mtim};
    if (to.fd >= 0)
        ::futimens(to.fd, times);
    else
        ::utimensat(to.folderFd, to.name, times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

int TreeCopy::keepOwner(const struct stat &source, const ExtendedAttributes::Item &copy)
{
    const auto changeOwner = [&](uid_t uid, gid_t gid) {
        const int rc = copy.fd >= 0 ? ::fchown(copy.fd, uid, gid)
                                    : ::fchownat(copy.folderFd, copy.name, uid, gid, AT_SYMLINK_NOFOLLOW);
        return rc == 0 ? 0 : errno;
    };
    const int error = changeOwner(source.st_uid, source.st_gid);
    if (error == 0)
        return 0;
    // Root may give any owner: a destination that refuses would hand the
    // user's item to root.
    if (runsAsRoot())
        return error;
    // An ordinary user gives nothing away: the copy stays theirs, in the
    // source's group where they belong to it.
    changeOwner(uid_t(-1), source.st_gid);
    struct stat made;
    const int rc = copy.fd >= 0 ? ::fstat(copy.fd, &made)
                                : ::fstatat(copy.folderFd, copy.name, &made, AT_SYMLINK_NOFOLLOW);
    if (rc != 0)
        return errno;
    // A set-id bit under another owner or group would lend the copy powers
    // the source never had.
    if (!S_ISDIR(source.st_mode)
        && (((source.st_mode & S_ISUID) && made.st_uid != source.st_uid)
            || ((source.st_mode & S_ISGID) && made.st_gid != source.st_gid)))
        return EPERM;
    return 0;
}

int TreeCopy::fromSource(int error)
{
    m_onSource = true;
    return error;
}

bool TreeCopy::stopped()
{
    if (m_atStopCheck)
        m_atStopCheck();
    return m_isStop.load(std::memory_order_relaxed);
}

Step TreeCopy::fail(int error, const QByteArray &sourcePath)
{
    // A failure to write (a full disk above all) is the moved item's, not of
    // the destination nor of whichever file was being written.
    if (!m_result.ok())
        return Step::Stop;
    const QString what = Translations::localized("Could not move");
    if (m_failedAttribute.isEmpty()) {
        m_result = FileOpFailure::of(error, m_onSource ? sourcePath : m_path, what);
        return Step::Stop;
    }
    // The item that carries the attribute, so the user can see which one.
    const QString reason = m_onSource
                               ? Translations::localized("its attribute “%1” could not be read: %2")
                               : Translations::localized(
                                     "the destination cannot keep its attribute “%1”: %2");
    m_result = FileOpFailure::of(error, sourcePath, what,
                                 reason.arg(QFile::decodeName(m_failedAttribute),
                                            QString::fromLocal8Bit(std::strerror(error))));
    return Step::Stop;
}

} // namespace tarnwick
