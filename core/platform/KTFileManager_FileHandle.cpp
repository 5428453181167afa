#include "platform/KTFileManager_FileHandle.h"

#include "platform/DirectoryListing.h"
#include "support/TWMultilingualManager.h"
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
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

QByteArray stripTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    if (slash == 0)
        return "/";
    return path.left(slash);
}

QByteArray baseNameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool isUsableName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}


// Reads the entry names of an open folder. The descriptor stays owned by the
// caller; the listing works on a duplicate so the original can be reused.
bool readNames(int dirFd, std::vector<std::string> &names, int &error)
{
    const int dupFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (dupFd < 0) {
        error = errno;
        return false;
    }
    DIR *dir = ::fdopendir(dupFd);
    if (!dir) {
        error = errno;
        ::close(dupFd);
        return false;
    }
    ::rewinddir(dir);
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        if (!DirectoryListing::isDotOrDotDot(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return error == 0;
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
        std::vector<std::string> names;
        int listError = 0;
        if (!readNames(dirFd.get(), names, listError))
            fail(listError);
        for (const std::string &child : names)
            removeAt(dirFd.get(), child.c_str(), path + '/' + QByteArray(child.data(), qsizetype(child.size())),
                     result);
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
    std::vector<std::string> names;
    int error = 0;
    if (!readNames(dirFd.get(), names, error))
        return false;
    if (names.empty())
        return true;
    if (::faccessat(dirFd.get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    for (const std::string &child : names) {
        struct stat sb;
        if (::fstatat(dirFd.get(), child.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(sb.st_mode)
            && !canRemoveTree(dirFd.get(), child.c_str(), true))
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
    std::vector<std::string> names;
    int error = 0;
    if (!readNames(srcFd.get(), names, error))
        return error;
    for (const std::string &child : names)
        if (const int childError = copyAt(srcFd.get(), child.c_str(), dstFd.get(), child.c_str()))
            return childError;
    if (::fchmod(dstFd.get(), sb.st_mode & 07777) != 0)
        return errno;
    ::futimens(dstFd.get(), times);
    if (::fsync(dstFd.get()) != 0)
        return errno;
    return 0;
}

// rename without replacing; falls back where the file system lacks the flag.
int renameNoReplace(int fromDir, const char *from, int toDir, const char *to)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    struct stat sb;
    if (::fstatat(toDir, to, &sb, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (::fstatat(fromDir, from, &sb, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    // A hard link never replaces, so it is the safe way for anything but a folder.
    if (!S_ISDIR(sb.st_mode) && ::linkat(fromDir, from, toDir, to, 0) == 0) {
        ::unlinkat(fromDir, from, 0);
        return 0;
    }
    if (::renameat(fromDir, from, toDir, to) != 0)
        return errno;
    return 0;
}

QByteArray temporaryName()
{
    return ".tarnwick-move-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

} // namespace

namespace KTFileManager_FileHandle {

FileOpResult removePath(const QByteArray &rawPath)
{
    const QByteArray path = stripTrailingSlashes(rawPath);
    const QByteArray name = baseNameOf(path);
    if (!isUsableName(name))
        return FileOpResult::failure(EINVAL, rawPath, tr("Could not remove"));

    struct stat sb;
    if (::lstat(path.constData(), &sb) != 0) {
        if (errno == ENOENT)
            return FileOpResult::success();
        return FileOpResult::failure(errno, path, tr("Could not remove"));
    }
    Fd parentFd(::open(parentOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.valid())
        return FileOpResult::failure(errno, path, tr("Could not remove"));
    FileOpResult result;
    removeAt(parentFd.get(), name.constData(), path, result);
    return result;
}

FileOpResult movePath(const QByteArray &rawSource, const QByteArray &rawDestinationFolder)
{
    const QByteArray source = stripTrailingSlashes(rawSource);
    const QByteArray destinationFolder = stripTrailingSlashes(rawDestinationFolder);
    const QByteArray name = baseNameOf(source);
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

    const QByteArray destination = (destinationFolder == "/" ? QByteArray() : destinationFolder) + '/' + name;
    if (S_ISDIR(sourceStat.st_mode) && (destinationFolder == source || destinationFolder.startsWith(source + '/')))
        return FileOpResult::failure(EINVAL, source, what); // a folder cannot go inside itself

    Fd sourceDir(::open(parentOf(source).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
    const QByteArray tempPath = destinationFolder + '/' + tempName;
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
