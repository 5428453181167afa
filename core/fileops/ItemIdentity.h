#pragma once

#include <QtGlobal>

namespace tarnwick {

// What the file operations compare to tell one item from another: device and
// inode, and, to tell whether an item changed, its kind, size, owner and change
// time; also whether it is the root of a mount. Taken with statx, never
// following a link, so it agrees with the scan's status. A plain value; any
// thread.
struct ItemIdentity
{
    int error = 0; // errno when the status could not be taken
    quint64 device = 0;
    quint64 inode = 0;
    unsigned mode = 0; // type and permission bits
    quint32 uid = 0;
    quint64 size = 0;
    quint64 blocks = 0; // 512-byte units allocated
    quint32 linkCount = 0;
    qint64 ctimeSec = 0;
    quint32 ctimeNsec = 0;
    // When the content last changed (ns): with device, inode and size, what
    // a comparison of contents holds a file to.
    qint64 mtimeNs = 0;
    bool mountRoot = false; // the root of a mount (also a bind mount of the same file system)
    // Where the file system keeps one: when the item came into being, in ns.
    bool hasBirthTime = false;
    qint64 btimeNs = 0;

    bool ok() const { return error == 0; }
    bool isFolder() const;
    bool isRegularFile() const;
    qint64 ctimeNs() const;
    bool sameItem(quint64 otherDevice, quint64 otherInode) const { return device == otherDevice && inode == otherInode; }
    bool sameItem(const ItemIdentity &other) const { return sameItem(other.device, other.inode); }
    // The same item, not changed since: same kind, size and change time.
    bool unchangedSince(const ItemIdentity &before) const;

    // name inside the open folder dirFd, a link as the link.
    static ItemIdentity at(int dirFd, const char *name);
    // An open item itself.
    static ItemIdentity ofOpen(int fd);
};

} // namespace tarnwick
