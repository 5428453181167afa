#pragma once

#include "platform/DirectoryListing.h"
#include "platform/FileOpResult.h"
#include "platform/FolderAncestors.h"
#include "platform/TWFolderWalk.h"
#include "platform/TWItemIdentity.h"

#include <QByteArray>

#include <atomic>

// Before a move copies an item to another file system: would the source come
// away once the copy is in place? Checks, without changing anything, that every
// folder to be emptied is writable, that the sticky-bit rule lets this user
// remove each item from its folder, that nothing in the tree is a mount,
// a socket or a device, and that no folder of it is the destination or a
// folder above it (by device and inode: a bind mount of a folder inside the
// item elsewhere would otherwise take the copy into itself until the disk is
// full). Checking first keeps a move from ending with the item in both
// places. Walks with TWFolderWalk. Made by the move, on its thread.
class TWMovePrecheck : private TWFolderWalk::Visitor
{
public:
    explicit TWMovePrecheck(const std::atomic<bool> &isStop)
        : m_isStop(isStop)
    {
    }

    // The item name in the open folder parentFd, verified to be item; path
    // names it in messages. OK, or the first thing in the way.
    FileOpResult check(int parentFd, const char *name, const TWItemIdentity &item, const QByteArray &path);
    // The destination and the folders above it, which no folder of the item
    // may be; kept by the caller while check() runs.
    void setDestination(const FolderAncestors *destination) { m_destination = destination; }

    // The refusal of a folder that would go inside itself.
    static FileOpResult insideItself(const QByteArray &path);

    // In a folder with the sticky bit only the owner of an item, the owner of
    // the folder, or a process with CAP_FOWNER may remove or rename the item.
    static bool stickyAllows(const TWItemIdentity &folder, const TWItemIdentity &item);

private:
    TWFolderWalk::Step enter(TWFolderWalk &walk) override;
    TWFolderWalk::Step cannotOpen(TWFolderWalk &walk, const char *name, int error) override;
    TWFolderWalk::Step leave(TWFolderWalk &walk) override;
    TWFolderWalk::Step refuse(int error, const QByteArray &path);

    const std::atomic<bool> &m_isStop;
    const FolderAncestors *m_destination = nullptr;
    QByteArray m_path;
    FileOpResult m_result;
    DirectoryListing::Entries m_entries;
    TWFolderWalk m_walk;
};
