/*
 * Opens the folder that holds a scanned item by walking its path names beneath the scan root,
 * mapping errors that mean the path changed to kChangedSinceScan.
 */
#include "fileops/ItemParent.h"

#include "fileops/ComponentWalk.h"
#include "fileops/FileOpFailure.h"

#include <cerrno>
#include <fcntl.h>

namespace tarnwick {

ItemParent ItemParent::reach(const ScannedItem &item, int rootFd)
{
    ItemParent parent;
    if (!ComponentWalk::namesOf(item.relativePath, parent.names)) {
        parent.error = EINVAL;
        return parent;
    }
    UniqueFd root;
    if (rootFd < 0) {
        root = ComponentWalk::openPath(item.root, O_PATH);
        if (!root.valid()) {
            parent.error = root.error() == ENOTDIR ? FileOpFailure::kChangedSinceScan : root.error();
            return parent;
        }
        rootFd = root.get();
    }
    // Every name but the last is walked, so fd is the item's folder and name() the item inside it;
    // a root opened here closes on return, once the walk is done.
    parent.fd = ComponentWalk::openBeneath(rootFd, parent.names, parent.names.size() - 1);
    if (!parent.fd.valid()) {
        const int error = parent.fd.error();
        parent.error = ComponentWalk::isChangedPath(error) ? FileOpFailure::kChangedSinceScan : error;
    }
    return parent;
}

} // namespace tarnwick
