#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace tarnwick {

// One copy of a content as a content search compared it: its path, device
// and inode, and the size and modification time (ns) its content was read
// at. A plain value; any thread.
struct ComparedCopy
{
    QByteArray path;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    // 0 while the copy stands as it was compared: a regular file of the same
    // device, inode, size and modification time at its path (a link is not
    // followed; one on the way may be, since device and inode name the file
    // whichever way it is reached); ENOENT when nothing is there,
    // FileOpFailure::kChangedSinceScan when something else or a changed file
    // is, else the errno of its status. Reads only.
    int verify() const;
};

// What keeps a duplicate's removal from costing its content: the duplicate
// as compared, and the other copies of its content. A clean-up takes the
// item only while it is unchanged since the comparison and another copy still
// stands as compared; so the last copy of a content is never removed, even
// when every copy was checked or another one went meanwhile. A plain value;
// any thread.
struct CopyGuard
{
    ComparedCopy self;
    std::vector<ComparedCopy> others;

    // 0 when the item may go; else the failure the clean-up reports:
    // FileOpFailure::kChangedSinceScan (the item changed since it was
    // compared) or FileOpFailure::kLastCopyKept (no other copy stands).
    int check() const;
};

} // namespace tarnwick
