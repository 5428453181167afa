/*
 * Opens the folder that holds a scanned item, going down from the scan's root one name at a time
 * through every name of the relative path except the last.
 */
#include "platform/TWItemParent.h"

#include "platform/FileOpFailure.h"
#include "platform/TWComponentWalk.h"

#include <cerrno>
#include <fcntl.h>

TWItemParent TWItemParent::reach(const TWScannedItem &item, int rootFd)
{
    TWItemParent parent;
    if (!TWComponentWalk::namesOf(item.relativePath, parent.names)) {
        parent.error = EINVAL;
        return parent;
    }
    TWUniqueFd root;
    if (rootFd < 0) {
        root = TWComponentWalk::openPath(item.root, O_PATH);
        if (!root.valid()) {
            // A root that is no longer a folder is reported as changed since the scan, not as a
            // plain error.
            parent.error = root.error() == ENOTDIR ? FileOpFailure::kChangedSinceScan : root.error();
            return parent;
        }
        rootFd = root.get();
    }
    parent.fd = TWComponentWalk::openBeneath(rootFd, parent.names, parent.names.size() - 1);
    if (!parent.fd.valid()) {
        const int error = parent.fd.error();
        parent.error = TWComponentWalk::isChangedPath(error) ? FileOpFailure::kChangedSinceScan : error;
    }
    return parent;
}
