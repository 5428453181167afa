/*
 * Rechecks, just before a duplicate goes, that it and at least one other copy still stand as a
 * comparison saw them. It takes each path's status afresh and compares device, inode, size and
 * modification time.
 */
#include "fileops/CopyGuard.h"

#include "fileops/FileOpFailure.h"
#include "fileops/ItemIdentity.h"

#include <cerrno>
#include <fcntl.h>

namespace tarnwick {

int ComparedCopy::verify() const
{
    const ItemIdentity now = ItemIdentity::at(AT_FDCWD, path.constData());
    if (!now.ok())
        return now.error;
    const bool same = now.isRegularFile() && now.sameItem(device, inode) && qint64(now.size) == size
                      && now.mtimeNs == modifiedNs;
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
    // No other copy verified, and an empty others list comes here too, so the item is kept.
    return FileOpFailure::kLastCopyKept;
}

} // namespace tarnwick
