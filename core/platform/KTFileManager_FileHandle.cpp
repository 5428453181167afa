#include "platform/KTFileManager_FileHandle.h"

#include "platform/FileOpFailure.h"
#include "platform/PathNames.h"
#include "platform/TWComponentWalk.h"
#include "platform/TWItemIdentity.h"
#include "platform/TWMoveLeftovers.h"
#include "platform/TWMovePrecheck.h"
#include "platform/TWTreeCopy.h"
#include "platform/TWTreeRemoval.h"
#include "platform/TWUniqueFd.h"
#include "support/TWMultilingualManager.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return TWMultilingualManager::LocalizedString(text);
}

std::function<void(KTFileManager_FileHandle::MoveHookPoint)> g_moveHook;

void reachedHook(KTFileManager_FileHandle::MoveHookPoint point)
{
    if (g_moveHook)
        g_moveHook(point);
}

// The folder that holds a scanned item, reached from its root: the root as
// given, then each name without following a link or entering another mount.
struct ItemParent
{
    TWUniqueFd fd;
    QByteArrayList names; // of the item below its root; the last is its own
    int error = 0;        // EINVAL for a path that names no item below the root

    const char *name() const { return names.last().constData(); }
};

ItemParent reachParent(const TWScannedItem &item)
{
    ItemParent parent;
    if (!TWComponentWalk::namesOf(item.relativePath, parent.names)) {
        parent.error = EINVAL;
        return parent;
    }
    const TWUniqueFd root = TWComponentWalk::openPath(item.root, O_PATH);
    if (!root.valid()) {
        parent.error = root.error() == ENOTDIR ? FileOpFailure::kChangedSinceScan : root.error();
        return parent;
    }
    parent.fd = TWComponentWalk::openBeneath(root.get(), parent.names, parent.names.size() - 1);
    if (!parent.fd.valid()) {
        const int error = parent.fd.error();
        parent.error = TWComponentWalk::isChangedPath(error) ? FileOpFailure::kChangedSinceScan : error;
    }
    return parent;
}

// Whether the folder destinationFd is item or lies inside it, told by device
// and inode on the way up through "..", so links and mounts on the way to the
// destination cannot hide it. 0, EINVAL when it does, or the errno that kept
// the walk up from answering.
int containment(int destinationFd, const TWItemIdentity &item)
{
    TWUniqueFd current = TWUniqueFd::fromCall(::openat(destinationFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    while (current.valid()) {
        const TWItemIdentity here = TWItemIdentity::ofOpen(current.get());
        if (!here.ok())
            return here.error;
        if (here.sameItem(item))
            return EINVAL;
        TWUniqueFd up = TWUniqueFd::fromCall(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!up.valid())
            return up.error();
        if (TWItemIdentity::ofOpen(up.get()).sameItem(here))
            return 0; // the top: ".." is itself
        current = std::move(up);
    }
    return current.error();
}

void removeTemporary(int destinationFd, const QByteArray &name, const QByteArray &path)
{
    const TWItemIdentity made = TWItemIdentity::at(destinationFd, name.constData());
    if (!made.ok())
        return;
    TWTreeRemoval removal;
    removal.setOwnTree(true);
    removal.remove(destinationFd, name.constData(), made, path);
}

// The part of a move that copies: everything is checked, then copied under a
// temporary name, put in place, and only then is what was copied removed.
FileOpResult moveAcross(int sourceFd, const char *name, const TWItemIdentity &item, const QByteArray &sourcePath,
                        int destinationFd, const QByteArray &destinationFolder, const std::atomic<bool> &isStop)
{
    const QString what = tr("Could not move");
    const QByteArray destination = PathNames::joined(destinationFolder, name);
    const FileOpResult allowed = TWMovePrecheck(isStop).check(sourceFd, name, item, sourcePath);
    if (!allowed.ok())
        return allowed;

    TWTreeCopy copy(isStop, [] { reachedHook(KTFileManager_FileHandle::MoveHookPoint::StopCheck); });
    {
        const TWMoveLeftovers leftovers(destinationFd);
        const QByteArray temporary = TWMoveLeftovers::temporaryName();
        const QByteArray temporaryPath = PathNames::joined(destinationFolder, temporary);
        const FileOpResult copied = copy.copy(sourceFd, name, item, sourcePath, destinationFd, temporary.constData());
        if (!copied.ok()) {
            removeTemporary(destinationFd, temporary, temporaryPath);
            return copied;
        }
        if (const int error = KTFileManager_FileHandle::renameNoReplace(destinationFd, temporary.constData(),
                                                                        destinationFd, name)) {
            removeTemporary(destinationFd, temporary, temporaryPath);
            return FileOpFailure::of(error, error == EEXIST ? destination : sourcePath, what);
        }
        ::fsync(destinationFd);
    }

    reachedHook(KTFileManager_FileHandle::MoveHookPoint::BeforeSourceRemoval);
    TWTreeRemoval removal;
    removal.setOnlyCopied(&copy.copied());
    FileOpResult removed = removal.remove(sourceFd, name, item, sourcePath);
    if (!removed.ok()) {
        // The copy is complete and stays; taking it back could lose the only whole copy.
        removed.message = tr("Moved, but the original could not be removed completely: %1").arg(removed.message);
    }
    return removed;
}

} // namespace

namespace KTFileManager_FileHandle {

int renameNoReplace(int fromDir, const char *from, int toDir, const char *to)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    return renameNoReplaceWithoutFlag(fromDir, from, toDir, to);
}

int renameNoReplaceWithoutFlag(int fromDir, const char *from, int toDir, const char *to)
{
    struct stat sb;
    if (::fstatat(fromDir, from, &sb, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(sb.st_mode)) {
        // A hard link never replaces anything, so no moment exists in which
        // another item at the name could be lost.
        if (::linkat(fromDir, from, toDir, to, 0) == 0) {
            if (::unlinkat(fromDir, from, 0) == 0)
                return 0;
            const int error = errno;
            struct stat placed;
            if (::fstatat(toDir, to, &placed, AT_SYMLINK_NOFOLLOW) == 0 && placed.st_dev == sb.st_dev
                && placed.st_ino == sb.st_ino)
                ::unlinkat(toDir, to, 0); // the item stays where it was, under one name
            return error;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
            return errno;
    }
    // No hard link here (a folder, or a file system without them): the name
    // is claimed with an empty item first, which fails if anything is there,
    // and only that claim is then renamed over.
    if (S_ISDIR(sb.st_mode)) {
        if (::mkdirat(toDir, to, S_IRWXU) != 0)
            return errno;
    } else {
        const int claim = ::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (claim < 0)
            return errno;
        ::close(claim);
    }
    if (::renameat(fromDir, from, toDir, to) == 0)
        return 0;
    const int error = errno;
    ::unlinkat(toDir, to, S_ISDIR(sb.st_mode) ? AT_REMOVEDIR : 0);
    return error;
}

FileOpResult removePath(const TWScannedItem &item)
{
    const QByteArray path = item.path();
    const ItemParent parent = reachParent(item);
    if (parent.error == ENOENT)
        return FileOpResult::success(); // nothing left on the way to it
    if (parent.error)
        return FileOpFailure::of(parent.error, path, tr("Could not remove"));
    TWItemIdentity expected;
    expected.device = item.device;
    expected.inode = item.inode;
    TWTreeRemoval removal;
    return removal.remove(parent.fd.get(), parent.name(), expected, path);
}

FileOpResult removePath(const QByteArray &path)
{
    return removePath(TWScannedItem::ofPath(path));
}

FileOpResult movePath(const TWScannedItem &source, const QByteArray &destinationFolder)
{
    const std::atomic<bool> never{false};
    return movePath(source, destinationFolder, never);
}

FileOpResult movePath(const TWScannedItem &source, const QByteArray &rawDestinationFolder,
                      const std::atomic<bool> &isStop)
{
    const QString what = tr("Could not move");
    const QByteArray sourcePath = source.path();
    const QByteArray destinationFolder = PathNames::withoutTrailingSlashes(rawDestinationFolder);
    const ItemParent parent = reachParent(source);
    if (parent.error)
        return FileOpFailure::of(parent.error, sourcePath, what);
    const char *name = parent.name();
    const TWItemIdentity item = TWItemIdentity::at(parent.fd.get(), name);
    if (!item.ok())
        return FileOpFailure::of(item.error, sourcePath, what);
    if (!item.sameItem(source.device, source.inode))
        return FileOpFailure::of(FileOpFailure::kChangedSinceScan, sourcePath, what);

    const TWUniqueFd destinationFd = TWComponentWalk::openPath(destinationFolder, O_RDONLY);
    if (!destinationFd.valid())
        return FileOpFailure::of(destinationFd.error(), destinationFolder, what);
    const QByteArray destination = PathNames::joined(destinationFolder, name);
    const TWItemIdentity taken = TWItemIdentity::at(destinationFd.get(), name);
    if (taken.ok())
        return FileOpFailure::of(EEXIST, destination, what);
    if (taken.error != ENOENT)
        return FileOpFailure::of(taken.error, destinationFolder, what);
    if (item.isFolder()) {
        if (const int error = containment(destinationFd.get(), item))
            return FileOpFailure::of(error, sourcePath, what); // EINVAL: a folder cannot go inside itself
    }

    const int renameError = renameNoReplace(parent.fd.get(), name, destinationFd.get(), name);
    if (renameError == 0) {
        // The name could have been given to another item after the check
        // above: that one goes back, and nothing counts as moved.
        if (TWItemIdentity::at(destinationFd.get(), name).sameItem(item))
            return FileOpResult::success();
        renameNoReplace(destinationFd.get(), name, parent.fd.get(), name);
        return FileOpFailure::of(FileOpFailure::kChangedSinceScan, sourcePath, what);
    }
    if (renameError != EXDEV)
        return FileOpFailure::of(renameError, renameError == EEXIST ? destination : sourcePath, what);
    return moveAcross(parent.fd.get(), name, item, sourcePath, destinationFd.get(), destinationFolder, isStop);
}

void setMoveHookForTests(std::function<void(MoveHookPoint)> hook)
{
    g_moveHook = std::move(hook);
}

} // namespace KTFileManager_FileHandle
