/*
 * Opens folders by descriptor. openPath() resolves a full path as the kernel does, splitting it
 * into pieces shorter than PATH_MAX when it is too long. openBeneath() walks names below an open
 * folder and refuses links and other mounts. It tries openat2 with RESOLVE flags first and falls
 * back to a per-name openat walk with device and mount checks when that call is refused. Two
 * process-wide atomics hold the test switch and the note that openat2 answered ENOSYS, so later
 * calls skip it.
 */
#include "fileops/ComponentWalk.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// Cleared only through setKernelResolveAllowed(). A relaxed load is enough because the flag only
// picks which walk runs.
std::atomic<bool> g_kernelResolveAllowed{true};
// Set once openat2 answers ENOSYS and never cleared, so the process stops trying a call the kernel
// lacks.
std::atomic<bool> g_kernelResolveMissing{false};

// Longest piece handed to one open call; PATH_MAX counts the final NUL.
constexpr qsizetype kPieceBytes = PATH_MAX - 1;

// Calls open on pieces of names joined by '/', each piece shorter than
// PATH_MAX, each relative to the folder the one before opened.
template<typename OpenPiece>
UniqueFd openInPieces(int dirFd, const QByteArrayList &names, qsizetype count, OpenPiece openPiece)
{
    UniqueFd current;
    int at = dirFd;
    QByteArray piece;
    for (qsizetype i = 0; i < count;) {
        piece.clear();
        // Joins names greedily while the piece fits kPieceBytes, and always takes a piece's first
        // name, so each round makes progress. E.g. with a limit of 7, the names a, bb, ccc, dd
        // give a/bb (adding /ccc would make 8), then ccc/dd.
        while (i < count && (piece.isEmpty() || piece.size() + 1 + names[i].size() <= kPieceBytes)) {
            if (!piece.isEmpty())
                piece += '/';
            piece += names[i++];
        }
        UniqueFd next = openPiece(at, piece);
        // The failed descriptor is returned as it is, so the caller sees that piece's error.
        if (!next.valid())
            return next;
        current = std::move(next);
        // The next piece resolves relative to the folder this one reached; current keeps that
        // descriptor open until it is replaced.
        at = current.get();
    }
    return current;
}

UniqueFd reopen(int dirFd)
{
    // A new O_PATH descriptor to the same folder, so the caller owns what openBeneath() returns
    // even for count 0.
    return UniqueFd::fromCall(::openat(dirFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// -1 with errno ENOSYS where the kernel or a sandbox does not offer openat2.
int openat2Call(int dirFd, const char *path, const open_how &how)
{
#ifdef SYS_openat2
    return static_cast<int>(::syscall(SYS_openat2, dirFd, path, &how, sizeof how));
#else
    (void)dirFd, (void)path, (void)how;
    errno = ENOSYS;
    return -1;
#endif
}

UniqueFd openBeneathByKernel(int dirFd, const QByteArrayList &names, qsizetype count, bool &unavailable)
{
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    // Links, entering another mount, magic links and escaping dirFd are all refused by the kernel
    // during resolution rather than checked afterwards.
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
    return openInPieces(dirFd, names, count, [&](int at, const QByteArray &piece) {
        // Up to 8 retries, nine calls in all; after that EAGAIN is returned like any other error.
        for (int attempt = 0;; ++attempt) {
            const int fd = openat2Call(at, piece.constData(), how);
            if (fd >= 0)
                return UniqueFd(fd);
            // EAGAIN: a rename raced with the check that nothing escapes the folder; try again.
            if (errno == EAGAIN && attempt < 8)
                continue;
            // A sandbox may refuse the call itself with EPERM; path resolution never answers that for O_PATH.
            if (errno == ENOSYS || errno == EPERM || errno == E2BIG)
                unavailable = true;
            // fd is -1 here. The returned descriptor carries the error that openBeneath() reads to
            // decide on the fallback.
            return UniqueFd::fromCall(fd);
        }
    });
}

UniqueFd openBeneathByName(int dirFd, const QByteArrayList &names, qsizetype count)
{
    // Each folder reached is compared with dirFd's device, not with the previous folder's.
    const ItemIdentity top = ItemIdentity::ofOpen(dirFd);
    if (!top.ok())
        return UniqueFd::failed(top.error);
    UniqueFd current;
    int at = dirFd;
    for (qsizetype i = 0; i < count; ++i) {
        UniqueFd next = UniqueFd::fromCall(
            ::openat(at, names[i].constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid())
            return next;
        // What RESOLVE_NO_XDEV refuses: another device, or a mount of this one.
        const ItemIdentity id = ItemIdentity::ofOpen(next.get());
        if (!id.ok())
            return UniqueFd::failed(id.error);
        // mountRoot catches a mount on the same device, which comparing the device number alone
        // would not show.
        if (id.device != top.device || id.mountRoot)
            return UniqueFd::failed(EXDEV);
        current = std::move(next);
        at = current.get();
    }
    return current;
}

} // namespace

bool ComponentWalk::namesOf(const QByteArray &relativePath, QByteArrayList &names)
{
    names.clear();
    // E.g. "a//b/" gives a and b, while "a/../b" gives false.
    for (const QByteArray &name : relativePath.split('/')) {
        if (name.isEmpty())
            continue;
        if (name == "." || name == "..")
            return false;
        names.append(name);
    }
    return !names.isEmpty();
}

UniqueFd ComponentWalk::openPath(const QByteArray &path, int flags)
{
    if (path.isEmpty())
        return UniqueFd::failed(ENOENT);
    flags |= O_DIRECTORY | O_CLOEXEC;
    // A path that fits in one call is opened whole; only longer ones take the piecewise route
    // below.
    if (path.size() <= kPieceBytes)
        return UniqueFd::fromCall(::open(path.constData(), flags));
    // Longer than one call takes: the same resolution piece by piece, each
    // piece relative to the folder the one before reached.
    UniqueFd top;
    int start = AT_FDCWD;
    // An absolute path starts from an opened "/", a relative one from the current folder, as the
    // kernel would resolve them.
    if (path.startsWith('/')) {
        top = UniqueFd::fromCall(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!top.valid())
            return top;
        start = top.get();
    }
    QByteArrayList names = path.split('/');
    names.removeAll(QByteArray());
    // A path made only of slashes names the root.
    if (names.isEmpty())
        return UniqueFd::fromCall(::open("/", flags));
    // Intermediate folders are opened O_PATH without O_NOFOLLOW, so links are followed as a single
    // open would follow them; only the last name gets the caller's flags.
    UniqueFd folder = openInPieces(start, names, names.size() - 1, [](int at, const QByteArray &piece) {
        return UniqueFd::fromCall(::openat(at, piece.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    });
    // With a single name no folder was opened, so the last open uses start instead.
    if (names.size() > 1 && !folder.valid())
        return folder;
    return UniqueFd::fromCall(::openat(names.size() > 1 ? folder.get() : start, names.last().constData(), flags));
}

UniqueFd ComponentWalk::openBeneath(int dirFd, const QByteArrayList &names, qsizetype count)
{
    if (count <= 0)
        return reopen(dirFd);
    // EPERM and E2BIG do not set the note, so each later call tries openat2 again; only ENOSYS
    // stops it for good.
    if (g_kernelResolveAllowed.load(std::memory_order_relaxed)
        && !g_kernelResolveMissing.load(std::memory_order_relaxed)) {
        bool unavailable = false;
        UniqueFd fd = openBeneathByKernel(dirFd, names, count, unavailable);
        // Any answer other than a refusal of the call itself is final, including ELOOP, ENOTDIR
        // and EXDEV.
        if (!unavailable)
            return fd;
        if (fd.error() == ENOSYS)
            g_kernelResolveMissing.store(true, std::memory_order_relaxed);
    }
    return openBeneathByName(dirFd, names, count);
}

UniqueFd ComponentWalk::openChildFolder(int dirFd, const char *name, quint64 treeDevice, ItemIdentity *opened)
{
    // O_RDONLY rather than O_PATH, so the descriptor can be used to list the folder.
    UniqueFd fd = UniqueFd::fromCall(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return fd;
    const ItemIdentity id = ItemIdentity::ofOpen(fd.get());
    if (!id.ok())
        return UniqueFd::failed(id.error);
    // Compared with the caller's treeDevice rather than with dirFd, so every folder is held to the
    // tree's device.
    if (id.device != treeDevice || id.mountRoot)
        return UniqueFd::failed(EXDEV);
    // *opened is written only on success.
    if (opened)
        *opened = id;
    return fd;
}

bool ComponentWalk::isChangedPath(int error)
{
    // The errors the walks give for a name that has become a link, something other than a folder,
    // or another mount.
    return error == ELOOP || error == ENOTDIR || error == EXDEV;
}

void ComponentWalk::setKernelResolveAllowed(bool allowed)
{
    g_kernelResolveAllowed.store(allowed, std::memory_order_relaxed);
}

} // namespace tarnwick
