#pragma once

#include "fileops/ItemIdentity.h"
#include "fileops/UniqueFd.h"

#include <QByteArray>
#include <QByteArrayList>

namespace tarnwick {

// How the file operations reach folders: a root or a destination the way the
// kernel resolves a path (links followed), and everything below a root one name
// at a time relative to an open folder, never following a symbolic link and
// never entering another mount, so no path length limit applies and nothing
// can lead the operation out of the tree it was given. Below a root it uses
// openat2 with RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV where the kernel has it,
// else openat with O_NOFOLLOW per name and a check of each folder's mount;
// both give the same answers. Stateless but for the process-wide note of
// whether openat2 exists; any thread.
class ComponentWalk
{
public:
    // The names of a path below a root: empty names (doubled or trailing
    // slashes) dropped. False when a name is "." or ".." or none is left.
    static bool namesOf(const QByteArray &relativePath, QByteArrayList &names);

    // path opened as the kernel resolves it, links followed, with flags
    // (O_DIRECTORY | O_CLOEXEC are added), in pieces shorter than PATH_MAX,
    // so a path of any length opens.
    static UniqueFd openPath(const QByteArray &path, int flags);

    // The folder reached from dirFd through the first count of names, as an
    // O_PATH descriptor. ELOOP or ENOTDIR when a name is a link or not a folder,
    // EXDEV when it is on another mount than dirFd; count 0 gives dirFd again.
    static UniqueFd openBeneath(int dirFd, const QByteArrayList &names, qsizetype count);

    // The folder name inside dirFd, opened for listing: ELOOP or ENOTDIR when
    // it is a link or not a folder, EXDEV when it is the root of a mount or
    // not on treeDevice. Its identity goes to *opened.
    static UniqueFd openChildFolder(int dirFd, const char *name, quint64 treeDevice, ItemIdentity *opened);

    // The answers of openBeneath() that mean the path no longer leads where
    // the scan went.
    static bool isChangedPath(int error);

    // For tests: false makes openBeneath() take the openat path even where
    // openat2 exists.
    static void setKernelResolveAllowed(bool allowed);
};

} // namespace tarnwick
