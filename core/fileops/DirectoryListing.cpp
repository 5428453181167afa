/*
 * Lists a folder's entries without "." and "..". A readdir loop serves plain listings and an
 * emptiness test by path. Raw getdents64 reads into a reused buffer serve walks, and also a strict
 * emptiness test that first ties the open folder to a known device and inode. Failures come back
 * as errno values.
 */
#include "fileops/DirectoryListing.h"

#include "fileops/ItemStatus.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// The one readdir loop: hands every name but "." and ".." to take until take
// answers false. Returns errno when reading failed, else 0.
template<typename Take>
int readNames(DIR *dir, Take take)
{
    for (;;) {
        // readdir returns null both at the end and on error; only errno, cleared before each call,
        // tells the two apart.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry)
            return errno;
        if (!DirectoryListing::isDotOrDotDot(entry->d_name) && !take(entry->d_name))
            return 0;
    }
}

DirectoryListing listingOf(DIR *dir)
{
    DirectoryListing listing;
    listing.error = readNames(dir, [&listing](const char *name) {
        listing.names.emplace_back(name, static_cast<qsizetype>(std::strlen(name)));
        return true;
    });
    return listing;
}

} // namespace

DirectoryListing DirectoryListing::ofPath(const QByteArray &path)
{
    DirectoryListing listing;
    DIR *dir = ::opendir(path.constData());
    if (!dir) {
        // EIO stands in when errno is 0, so a failed open never leaves error at 0 and ok() true.
        listing.error = errno ? errno : EIO;
        return listing;
    }
    listing = listingOf(dir);
    ::closedir(dir);
    return listing;
}

int DirectoryListing::readEntries(int dirFd, Entries &into)
{
    into.names.clear();
    into.offsetsAndTypes.clear();
    // The buffer only grows, so an Entries object reused from folder to folder allocates it once.
    if (into.buffer.size() < 32768)
        into.buffer.resize(32768);
    for (;;) {
        // Reads on from the descriptor's current position; 0 means the end of the folder.
        const ssize_t n = ::getdents64(dirFd, into.buffer.data(), into.buffer.size());
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(into.buffer.data() + at);
            // Each record is d_reclen bytes long, so the next one starts there whatever the name's
            // length.
            at += entry->d_reclen;
            if (isDotOrDotDot(entry->d_name))
                continue;
            // The stored offset is where this name will begin in names, taken before the name and
            // its '\0' are appended; for example, after "a" and "bc" the next name starts at 5.
            into.offsetsAndTypes.emplace_back(into.names.size(), entry->d_type);
            into.names.append(entry->d_name);
            into.names.push_back('\0');
        }
    }
}

bool DirectoryListing::isEmptyFolder(const QByteArray &path)
{
    DIR *dir = ::opendir(path.constData());
    // A folder that cannot be opened counts as empty here.
    if (!dir)
        return true;
    bool empty = true;
    readNames(dir, [&empty](const char *) {
        empty = false;
        // Returning false stops the loop at the first real entry, so no more names are read.
        return false;
    });
    ::closedir(dir);
    return empty;
}

bool DirectoryListing::isEmptyFolderOf(const QByteArray &path, quint64 device, quint64 inode)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // With O_NOFOLLOW and O_DIRECTORY, a symbolic link or a non-folder fails to open and counts as
    // not empty.
    if (fd < 0)
        return false;
    const ItemStatus status = ItemStatus::ofOpen(fd);
    // Another item at the path, or a failed status, starts empty as false, so the loop never runs.
    bool empty = status.ok() && status.device == device && status.inode == inode;
    // A small buffer: a full folder answers with its first few names, not
    // with as many as readdir's buffer would hold.
    alignas(dirent64) char buffer[1024];
    while (empty) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A read error leaves empty false; the end of the folder (0) keeps it true.
            empty = n == 0;
            break;
        }
        for (ssize_t at = 0; at < n && empty;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            at += entry->d_reclen;
            // The first name that is not "." or ".." makes empty false and ends both loops.
            empty = isDotOrDotDot(entry->d_name);
        }
    }
    ::close(fd);
    return empty;
}

} // namespace tarnwick
