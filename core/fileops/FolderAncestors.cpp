/*
 * Collects the device and inode of a folder and of each folder above it by opening ".."
 * repeatedly, so contains() can tell whether an item is that folder or one of its ancestors.
 */
#include "fileops/FolderAncestors.h"

#include "fileops/UniqueFd.h"

#include <algorithm>
#include <fcntl.h>

namespace tarnwick {

int FolderAncestors::read(int fd)
{
    m_folders.clear();
    UniqueFd current = UniqueFd::fromCall(::openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    while (current.valid()) {
        const ItemIdentity here = ItemIdentity::ofOpen(current.get());
        if (!here.ok())
            return here.error;
        // ".." of the top is the top itself.
        if (!m_folders.empty() && m_folders.back().sameItem(here))
            return 0;
        m_folders.push_back(here);
        current = UniqueFd::fromCall(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    // Reached only when an openat failed, so this is its errno; if the first open fails, m_folders
    // stays empty.
    return current.error();
}

bool FolderAncestors::contains(quint64 device, quint64 inode) const
{
    return std::any_of(m_folders.begin(), m_folders.end(),
                       [&](const ItemIdentity &folder) { return folder.sameItem(device, inode); });
}

} // namespace tarnwick
