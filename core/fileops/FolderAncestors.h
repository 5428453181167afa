#pragma once

#include "fileops/ItemIdentity.h"

#include <vector>

namespace tarnwick {

// A folder and every folder above it up to the top, each by device and inode,
// found by going up through "..": the way to the folder may pass links and
// bind mounts, but no name can hide that it lies inside an item. A move asks
// it whether its destination lies inside what it moves. A plain value, made
// on the move's thread.
class FolderAncestors
{
public:
    // Reads them from the open folder fd: 0, or the errno that kept the walk
    // up from answering.
    int read(int fd);
    // The folder itself or one above it.
    bool contains(quint64 device, quint64 inode) const;
    bool contains(const ItemIdentity &item) const { return contains(item.device, item.inode); }
    // The device of the folder itself.
    quint64 device() const { return m_folders.empty() ? 0 : m_folders.front().device; }

private:
    std::vector<ItemIdentity> m_folders;
};

} // namespace tarnwick
