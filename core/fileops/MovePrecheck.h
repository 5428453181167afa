#pragma once

#include "fileops/DirectoryListing.h"
#include "fileops/FileOpResult.h"
#include "fileops/FolderAncestors.h"
#include "fileops/FolderWalk.h"
#include "fileops/ItemIdentity.h"
#include "model/Exclusions.h"

#include <QByteArray>

#include <atomic>

namespace tarnwick {

// Before a move copies an item to another file system: would the source come
// away once the copy is in place? Checks, without changing anything, that every
// folder to be emptied is writable, that the sticky-bit rule lets this user
// remove each item from its folder, that nothing in the tree is a mount,
// a socket or a device, that nothing in it is excluded from clean-ups
// (setExclusions()), and that no folder of it is the destination or a
// folder above it (by device and inode: a bind mount of a folder inside the
// item elsewhere would otherwise take the copy into itself until the disk is
// full). Checking first keeps a move from ending with the item in both
// places. Walks with FolderWalk. Made by the move, on its thread.
class MovePrecheck : private FolderWalk::Visitor
{
public:
    explicit MovePrecheck(const std::atomic<bool> &isStop)
        : m_isStop(isStop)
    {
    }

    // The item name in the open folder parentFd, verified to be item; path
    // names it in messages. OK, or the first thing in the way.
    FileOpResult check(int parentFd, const char *name, const ItemIdentity &item, const QByteArray &path);
    // The destination and the folders above it, which no folder of the item
    // may be; kept by the caller while check() runs.
    void setDestination(const FolderAncestors *destination) { m_destination = destination; }
    // Refuse a folder holding anything these exclude, found on the same
    // walk; not owned, kept by the caller while check() runs.
    void setExclusions(const Exclusions *exclusions) { m_exclusions = exclusions; }

    // The refusal of a folder that would go inside itself.
    static FileOpResult insideItself(const QByteArray &path);

    // In a folder with the sticky bit only the owner of an item, the owner of
    // the folder, or a process with CAP_FOWNER may remove or rename the item.
    static bool stickyAllows(const ItemIdentity &folder, const ItemIdentity &item);

private:
    FolderWalk::Step enter(FolderWalk &walk) override;
    FolderWalk::Step cannotOpen(FolderWalk &walk, const char *name, int error) override;
    FolderWalk::Step leave(FolderWalk &walk) override;
    FolderWalk::Step refuse(int error, const QByteArray &path);
    // Whether the entry is excluded; the refusal is then the result.
    bool holdsExcluded(FolderWalk &walk, const char *name, bool isFolder);

    const std::atomic<bool> &m_isStop;
    const FolderAncestors *m_destination = nullptr;
    const Exclusions *m_exclusions = nullptr;
    QByteArray m_path;
    FileOpResult m_result;
    DirectoryListing::Entries m_entries;
    FolderWalk m_walk;
};

} // namespace tarnwick
