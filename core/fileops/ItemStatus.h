#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tarnwick {

// What one status call tells about an item, without following a symbolic link.
// A plain value; any thread.
struct ItemStatus
{
    enum class Kind : quint8 { Missing, Regular, Directory, Symlink, Other };

    int error = 0; // errno of the failed call, 0 when the status is valid
    Kind kind = Kind::Missing;
    // The status told a birth time: not every file system keeps one, and a
    // zero btimeMs is a real date (the epoch), never "not reported".
    bool hasBirthTime = false;
    // The root of a mount (another file system, or a bind mount of this one);
    // false where the kernel cannot tell, so a walk also compares devices.
    bool isMountRoot = false;
    quint64 size = 0;   // length in bytes
    quint64 blocks = 0; // 512-byte units allocated
    qint64 atimeMs = 0;
    qint64 mtimeMs = 0;
    qint64 btimeMs = 0; // meaningful only with hasBirthTime
    // Exact to the ns, as the file operations compare them to tell an item
    // from a newer one that got its inode number: the birth time (with
    // hasBirthTime) and the change time, which every file system keeps.
    qint64 btimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 device = 0;
    quint64 inode = 0;

    bool ok() const { return error == 0; }
    bool isFolder() const { return kind == Kind::Directory; }
    bool isSymlink() const { return kind == Kind::Symlink; }
    quint64 allocatedBytes() const { return blocks << 9; }
    // Both statuses valid and of one item: same device and inode.
    bool isSameItemAs(const ItemStatus &other) const
    {
        return ok() && other.ok() && device == other.device && inode == other.inode;
    }

    // sec and nsec since the epoch as one count of ns, held at the limits
    // of qint64 where it would not fit.
    static qint64 nanoseconds(qint64 sec, qint64 nsec);

    // Status of name relative to an open folder (dirfd may be AT_FDCWD).
    static ItemStatus at(int dirfd, const char *name);
    static ItemStatus ofPath(const QByteArray &path);
    // Status of an open item itself.
    static ItemStatus ofOpen(int fd);
    // Status of what path names, a symbolic link followed.
    static ItemStatus ofTarget(const QByteArray &path);
};

} // namespace tarnwick
