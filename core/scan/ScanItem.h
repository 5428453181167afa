#pragma once

#include "fileops/ItemStatus.h"

#include <QByteArray>

namespace tarnwick {

// One item as the walk reports it: its path, the status the walk already took
// (so nobody needs to ask the file system again), and where it sits in the tree.
struct ScanItem
{
    QByteArray path;
    ItemStatus status;
    bool isFolder = false;      // a real folder; a symbolic link never is
    bool isEmptyFolder = false; // a folder whose listing had no entry; never a mount point, which is not listed
    int depth = 0;              // the root is 0, its entries 1, and so on

    QByteArray fileName() const { return path.mid(path.lastIndexOf('/') + 1); }
};

} // namespace tarnwick
