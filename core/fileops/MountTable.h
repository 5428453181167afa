#pragma once

#include "fileops/FileOpResult.h"
#include "fileops/ItemIdentity.h"
#include "fileops/UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace tarnwick {

// The mount points this process sees (/proc/self/mountinfo), to tell whether
// another file system is mounted anywhere beneath a folder: a rename carries
// such a mount along with the folder, into a Trash or another folder. The
// table is read at the first question and again only after the kernel
// reports a change (the file polls POLLPRI on every mount and unmount), so
// many questions cost one read. Made by one operation or batch, on its thread.
class MountTable
{
public:
    // Whether anything is mounted beneath name, a folder in the open folder
    // parentFd verified to be item: 0 when nothing is,
    // FileOpFailure::kMountedHere when something is, or the errno that kept
    // it from telling (FileOpFailure::kChangedSinceScan when name is no longer
    // item).
    int mountedBeneath(int parentFd, const char *name, const ItemIdentity &item);

    // The refusal of an item with something mounted beneath it.
    static FileOpResult mountedInside(const QByteArray &path, const QString &what);

private:
    int refresh();
    int read();

    UniqueFd m_file;
    std::vector<QByteArray> m_points;
};

} // namespace tarnwick
