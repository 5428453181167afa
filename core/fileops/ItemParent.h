#pragma once

#include "fileops/ScannedItem.h"
#include "fileops/UniqueFd.h"

#include <QByteArrayList>

namespace tarnwick {

// The folder that holds a scanned item, reached from its root: the root as
// given, then each name without following a link or entering another mount.
// Every operation on a scanned item starts here, so all of them refuse the
// same changed paths the same way. A plain value, made on the thread of the
// operation that uses it.
struct ItemParent
{
    UniqueFd fd;
    QByteArrayList names; // of the item below its root; the last is its own
    int error = 0;        // EINVAL for a path that names no item below the root

    const char *name() const { return names.last().constData(); }

    // rootFd, when valid, is item.root opened already (a batch of items from
    // one scan root opens it once). A name on the way that is a link, no
    // folder or another mount gives FileOpFailure::kChangedSinceScan.
    static ItemParent reach(const ScannedItem &item, int rootFd = -1);
};

} // namespace tarnwick
