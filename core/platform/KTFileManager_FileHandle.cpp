#include "platform/KTFileManager_FileHandle.h"

#include "platform/DirectoryListing.h"
#include "platform/PathNames.h"
#include "support/TWMultilingualManager.h"
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Owns one file descriptor; closes it on every way out.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

QString tr(const char *text)
{
    return TWMultilingualManager::LocalizedString(text);
}

bool isUsableName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}

// Removes name inside the open folder parentFd without ever following a link.
// Goes on after a failure and keeps the first one in result.
void removeAt(int parentFd, const char *name, const QByteArray &path, FileOpResult &result)
{
    auto fail = [&](int error) {
        if (result.ok())
            result = FileOpResult::failure(error, path, tr("Could not remove"));
    };

    struct stat sb;
    if (::fstatat(parentFd, name, &sb, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            fail(errno);
        return;
    }
    if (!S_ISDIR(sb.st_mode)) {
        if (::unlinkat(parentFd, name, 0) != 0 && errno != ENOENT)
            fail(errno);
        return;
    }

    {
        Fd dirFd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!dirFd.valid()) {
            if (errno == ENOTDIR || errno == ELOOP) {
                // Replaced by a file or a link since the status call: remove that, not its target.
                if (::unlinkat(parentFd, name, 0) != 0 && errno != ENOENT)
                    fail(errno);
            } else if (errno != ENOENT) {
                fail(errno);
            }
            return;
        }
        const DirectoryListing listing = DirectoryListing::ofFolder(dirFd.get());
        if (!listing.ok())
            fail(listing.error);
        for (const QByteArray &child : listing.names)
            removeAt(dirFd.get(), child.constData(), path + '/' + child, result);
    }
    if (::unlinkat(parentFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
        fail(errno);
}

// Before a copy across file systems: would the source come away afterwards? Its
// folder must be writable, and so must every folder inside it. Checking first
// keeps a move from ending with the item in both places.
bool canRemoveTree(int parentFd, const char *name, bool isDir)
{
    if (::faccessat(parentFd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    if (!isDir)
        return true;
    Fd dirFd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dirFd.valid())
        return false;
    const DirectoryListing listing = DirectoryListing::ofFolder(dirFd.get());
    if (!listing.ok())
        return false;
    if (listing.names.empty())
        return true;
    if (::faccessat(dirFd.get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    for (const QByteArray &child : listing.names) {
        struct stat sb;
        if (::fstatat(dirFd.get(), child.constData(), &sb, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(sb.st_mode)
            && !canRemoveTree(dirFd.get(), child.constData(), true))
            return false;
    }
    return true;
}

int copyFileData(int in, int out)
{
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            return 0;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
            break; // not offered between these file systems: copy by hand
        return errno;
    }
    std::vector<char> buf(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += w;
        }
    }
}

// Copies name from srcDir to dstName in dstDir, links as links, folders with
// their content, every file flushed to disk. Returns 0 or an errno; what it
// made so far stays for the caller to remove.
int copyAt(int srcDir, const char *name, int dstDir, const char *dstName)
{
    struct stat sb;
    if (::fstatat(srcDir, name, &sb, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    const timespec times[2] = {sb.st_atim, sb.st_mtim};

    if (S_ISREG(sb.st_mode)) {
        Fd in(::openat(srcDir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!in.valid())
            return errno;
        Fd out(::openat(dstDir, dstName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (!out.valid())
            return errno;
        if (const int error = copyFileData(in.get(), out.get()))
            return error;
        if (::fchmod(out.get(), sb.st_mode & 07777) != 0)
            return errno;
        ::futimens(out.get(), times);
        if (::fsync(out.get()) != 0)
            return errno;
        if (::close(out.release()) != 0)
            return errno;
        return 0;
    }
    if (S_ISLNK(sb.st_mode)) {
        std::vector<char> target(static_cast<std::size_t>(sb.st_size > 0 ? sb.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlinkat(srcDir, name, target.data(), target.size() - 1);
        if (n < 0)
            return errno;
        target[static_cast<std::size_t>(n)] = '\0';
        if (::symlinkat(target.data(), dstDir, dstName) != 0)
            return errno;
        ::utimensat(dstDir, dstName, times, AT_SYMLINK_NOFOLLOW);
        return 0;
    }
    if (S_ISFIFO(sb.st_mode)) {
        if (::mkfifoat(dstDir, dstName, sb.st_mode & 07777) != 0)
            return errno;
        return 0;
    }
    if (!S_ISDIR(sb.st_mode))
        return EOPNOTSUPP; // sockets and devices do not travel between file systems

    if (::mkdirat(dstDir, dstName, S_IRWXU) != 0)
        return errno;
    Fd srcFd(::openat(srcDir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!srcFd.valid())
        return errno;
    Fd dstFd(::openat(dstDir, dstName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dstFd.valid())
        return errno;
    const DirectoryListing listing = DirectoryListing::ofFolder(srcFd.get());
    if (!listing.ok())
        return listing.error;
    for (const QByteArray &child : listing.names)
        if (const int childError = copyAt(srcFd.get(), child.constData(), dstFd.get(), child.constData()))
            return childError;
    if (::fchmod(dstFd.get(), sb.st_mode & 07777) != 0)
        return errno;
    ::futimens(dstFd.get(), times);
    if (::fsync(dstFd.get()) != 0)
        return errno;
    return 0;
}

QByteArray temporaryName()
{
    return ".tarnwick-move-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

} // namespace

namespace KTFileManager_FileHandle {

int renameNoReplace(int fromDir, const char *from, int toDir, const char *to)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    return renameNoReplaceWithoutFlag(fromDir, from, toDir, to);
}

int renameNoReplaceWithoutFlag(int fromDir, const char *from, int toDir, const char *to)
{
    struct stat sb;
    if (::fstatat(fromDir, from, &sb, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(sb.st_mode)) {
        // A hard link never replaces anything, so no moment exists in which
        // another item at the name could be lost.
        if (::linkat(fromDir, from, toDir, to, 0) == 0) {
            if (::unlinkat(fromDir, from, 0) == 0)
                return 0;
            const int error = errno;
            struct stat placed;
            if (::fstatat(toDir, to, &placed, AT_SYMLINK_NOFOLLOW) == 0 && placed.st_dev == sb.st_dev
                && placed.st_ino == sb.st_ino)
                ::unlinkat(toDir, to, 0); // the item stays where it was, under one name
            return error;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
            return errno;
    }
    // No hard link here (a folder, or a file system without them): the name
    // is claimed with an empty item first, which fails if anything is there,
    // and only that claim is then renamed over.
    if (S_ISDIR(sb.st_mode)) {
        if (::mkdirat(toDir, to, S_IRWXU) != 0)
            return errno;
    } else {
        const int claim = ::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (claim < 0)
            return errno;
        ::close(claim);
    }
    if (::renameat(fromDir, from, toDir, to) == 0)
        return 0;
    const int error = errno;
    ::unlinkat(toDir, to, S_ISDIR(sb.st_mode) ? AT_REMOVEDIR : 0);
    return error;
}

FileOpResult removePath(const QByteArray &rawPath)
{
    const QByteArray path = PathNames::withoutTrailingSlashes(rawPath);
    const QByteArray name = PathNames::baseNameOf(path);
    if (!isUsableName(name))
        return FileOpResult::failure(EINVAL, rawPath, tr("Could not remove"));

    struct stat sb;
    if (::lstat(path.constData(), &sb) != 0) {
        if (errno == ENOENT)
            return FileOpResult::success();
        return FileOpResult::failure(errno, path, tr("Could not remove"));
    }
    Fd parentFd(::open(PathNames::parentOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.valid())
        return FileOpResult::failure(errno, path, tr("Could not remove"));
    FileOpResult result;
    removeAt(parentFd.get(), name.constData(), path, result);
    return result;
}

FileOpResult movePath(const QByteArray &rawSource, const QByteArray &rawDestinationFolder)
{
    const QByteArray source = PathNames::withoutTrailingSlashes(rawSource);
    const QByteArray destinationFolder = PathNames::withoutTrailingSlashes(rawDestinationFolder);
    const QByteArray name = PathNames::baseNameOf(source);
    const QString what = tr("Could not move");
    if (!isUsableName(name))
        return FileOpResult::failure(EINVAL, rawSource, what);

    struct stat sourceStat;
    if (::lstat(source.constData(), &sourceStat) != 0)
        return FileOpResult::failure(errno, source, what);
    struct stat folderStat;
    if (::stat(destinationFolder.constData(), &folderStat) != 0)
        return FileOpResult::failure(errno, destinationFolder, what);
    if (!S_ISDIR(folderStat.st_mode))
        return FileOpResult::failure(ENOTDIR, destinationFolder, what);

    const QByteArray destination = PathNames::joined(destinationFolder, name);
    if (S_ISDIR(sourceStat.st_mode) && (destinationFolder == source || destinationFolder.startsWith(source + '/')))
        return FileOpResult::failure(EINVAL, source, what); // a folder cannot go inside itself

    Fd sourceDir(::open(PathNames::parentOf(source).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!sourceDir.valid())
        return FileOpResult::failure(errno, source, what);
    Fd destDir(::open(destinationFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!destDir.valid())
        return FileOpResult::failure(errno, destinationFolder, what);

    struct stat taken;
    if (::fstatat(destDir.get(), name.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
        return FileOpResult::failure(EEXIST, destination, what);

    const int renameError = renameNoReplace(sourceDir.get(), name.constData(), destDir.get(), name.constData());
    if (renameError == 0)
        return FileOpResult::success();
    if (renameError != EXDEV)
        return FileOpResult::failure(renameError, renameError == EEXIST ? destination : source, what);

    // Another file system: copy, flush, put in place, and only then let go of the source.
    if (!canRemoveTree(sourceDir.get(), name.constData(), S_ISDIR(sourceStat.st_mode)))
        return FileOpResult::failure(EACCES, source, what);

    const QByteArray tempName = temporaryName();
    const QByteArray tempPath = PathNames::joined(destinationFolder, tempName);
    if (const int copyError = copyAt(sourceDir.get(), name.constData(), destDir.get(), tempName.constData())) {
        removePath(tempPath);
        return FileOpResult::failure(copyError, copyError == ENOSPC ? destinationFolder : source, what);
    }
    if (const int placeError = renameNoReplace(destDir.get(), tempName.constData(), destDir.get(), name.constData())) {
        removePath(tempPath);
        return FileOpResult::failure(placeError, destination, what);
    }
    ::fsync(destDir.get());

    FileOpResult removed = removePath(source);
    if (!removed.ok()) {
        // The copy is complete and stays; taking it back could lose the only whole copy.
        removed.message = tr("Moved, but the original could not be removed completely: %1").arg(removed.message);
    }
    return removed;
}

} // namespace KTFileManager_FileHandle
