/*
 * Records the identity of a folder and of each folder above it by opening ".." step by step, then
 * answers whether a given device and inode is among them.
 */
#include "platform/FolderAncestors.h"

#include "platform/TWUniqueFd.h"

#include <algorithm>
#include <fcntl.h>

int FolderAncestors::read(int fd)
{
    m_folders.clear();
    TWUniqueFd current = TWUniqueFd::fromCall(::openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    while (current.valid()) {
        const TWItemIdentity here = TWItemIdentity::ofOpen(current.get());
        // Returns with the folders gathered so far still kept.
        if (!here.ok())
            return here.error;
        // ".." of the top is the top itself.
        if (!m_folders.empty() && m_folders.back().sameItem(here))
            return 0;
        m_folders.push_back(here);
        current = TWUniqueFd::fromCall(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    // Reached when an openat failed; its errno is returned, and m_folders holds the folders
    // reached before it.
    return current.error();
}

bool FolderAncestors::contains(quint64 device, quint64 inode) const
{
    return std::any_of(m_folders.begin(), m_folders.end(),
                       [&](const TWItemIdentity &folder) { return folder.sameItem(device, inode); });
}
