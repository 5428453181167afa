#include "fileops/CopyGuard.h"

#include "fileops/FileOpFailure.h"

#include <cerrno>
#include <sys/sysmacros.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tarnwick {

int ComparedCopy::verify() const
{
    struct statx now {};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
                STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME, &now)
        != 0)
        return errno;
    const qint64 modified = qint64(now.stx_mtime.tv_sec) * 1000000000 + now.stx_mtime.tv_nsec;
    const bool same = S_ISREG(now.stx_mode) && makedev(now.stx_dev_major, now.stx_dev_minor) == device
                      && now.stx_ino == inode && qint64(now.stx_size) == size && modified == modifiedNs;
    return same ? 0 : FileOpFailure::kChangedSinceScan;
}

int CopyGuard::check() const
{
    if (const int error = self.verify())
        return error == ENOENT ? ENOENT : FileOpFailure::kChangedSinceScan;
    for (const ComparedCopy &other : others)
        if (other.device == self.device && other.inode == self.inode)
            continue; // another name of this very file is no copy of it
        else if (other.verify() == 0)
            return 0;
    return FileOpFailure::kLastCopyKept;
}

} // namespace tarnwick
