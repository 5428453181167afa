/*
 * Takes one statx of an item, never following a link, and keeps the fields the file operations
 * compare to tell items apart and to tell whether one changed. at (by name in an open folder) and
 * ofOpen (the descriptor itself, through an empty path) share statusOf; unchangedSince then
 * compares two such values.
 */
#include "fileops/ItemIdentity.h"

#include "fileops/ItemStatus.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tarnwick {

namespace {

ItemIdentity statusOf(int dirFd, const char *name, int flags)
{
    ItemIdentity id;
    struct statx sx;
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_SIZE | STATX_BLOCKS | STATX_NLINK
                          | STATX_CTIME | STATX_MTIME | STATX_BTIME;
    if (::statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &sx) != 0) {
        // error is never left 0 after a failed call, so ok() cannot pass it; EIO is used when
        // errno is unset.
        id.error = errno ? errno : EIO;
        return id;
    }
    // The same encoding as the scan's status, so recorded devices compare equal.
    id.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    id.inode = sx.stx_ino;
    id.mode = sx.stx_mode;
    id.uid = sx.stx_uid;
    id.size = sx.stx_size;
    id.blocks = sx.stx_blocks;
    id.linkCount = sx.stx_nlink;
    id.ctimeSec = sx.stx_ctime.tv_sec;
    id.ctimeNsec = sx.stx_ctime.tv_nsec;
    id.mtimeNs = ItemStatus::nanoseconds(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    // A mount root only where the kernel both supports the attribute and sets it.
    id.mountRoot = (sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // In the unit the scan records them in, so the two compare equal.
    id.hasBirthTime = (sx.stx_mask & STATX_BTIME) != 0;
    if (id.hasBirthTime)
        id.btimeNs = ItemStatus::nanoseconds(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    return id;
}

} // namespace

bool ItemIdentity::isFolder() const
{
    return S_ISDIR(mode);
}

bool ItemIdentity::isRegularFile() const
{
    return S_ISREG(mode);
}

qint64 ItemIdentity::ctimeNs() const
{
    return ItemStatus::nanoseconds(ctimeSec, ctimeNsec);
}

bool ItemIdentity::unchangedSince(const ItemIdentity &before) const
{
    // Both values must be valid, and only the file type bits of mode are compared; a permission or
    // owner change still shows, since it moves ctime, compared here to the ns.
    return ok() && before.ok() && sameItem(before) && (mode & S_IFMT) == (before.mode & S_IFMT) && size == before.size
        && ctimeSec == before.ctimeSec && ctimeNsec == before.ctimeNsec;
}

ItemIdentity ItemIdentity::at(int dirFd, const char *name)
{
    return statusOf(dirFd, name, 0);
}

ItemIdentity ItemIdentity::ofOpen(int fd)
{
    return statusOf(fd, "", AT_EMPTY_PATH);
}

} // namespace tarnwick
