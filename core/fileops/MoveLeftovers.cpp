#include "fileops/MoveLeftovers.h"

#include "fileops/DirectoryListing.h"
#include "fileops/ItemIdentity.h"
#include "fileops/TreeRemoval.h"

#include <cerrno>
#include <unistd.h>

namespace tarnwick {

namespace {

constexpr char kPrefix[] = ".tarnwick-move-";

} // namespace

MoveLeftovers::MoveLeftovers(int destinationFd)
    : m_lock(destinationFd, &MoveLeftovers::sweep)
{
    // Should a sweep elsewhere take our temporary item while no lock is
    // held, the move fails with the source whole; it cannot lose anything.
}

QByteArray MoveLeftovers::temporaryName()
{
    return SweepLock::randomName(kPrefix);
}

bool MoveLeftovers::isTemporaryName(const char *name)
{
    return SweepLock::isRandomName(name, kPrefix);
}

void MoveLeftovers::sweep(int folderFd)
{
    DirectoryListing::Entries entries;
    if (DirectoryListing::readEntries(folderFd, entries) != 0)
        return;
    const uid_t me = ::geteuid();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const char *name = entries.name(i);
        if (!isTemporaryName(name))
            continue;
        const ItemIdentity leftover = ItemIdentity::at(folderFd, name);
        if (!leftover.ok() || leftover.uid != me)
            continue;
        TreeRemoval removal;
        removal.setOwnTree(true);
        removal.remove(folderFd, name, leftover, name);
    }
}

} // namespace tarnwick
