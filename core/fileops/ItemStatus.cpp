/*
 * Takes one status of an item through statx, falling back to fstatat once the kernel answers
 * ENOSYS, and converts the times to the units the rest compares: ms for shown dates, ns for
 * identity checks. Every public entry goes through statusAt with its own flags. A shared atomic
 * remembers the missing statx for all threads, so later calls go straight to fstatat.
 */
#include "fileops/ItemStatus.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tarnwick {

namespace {

ItemStatus::Kind kindOfMode(unsigned mode)
{
    if (S_ISREG(mode))
        return ItemStatus::Kind::Regular;
    if (S_ISDIR(mode))
        return ItemStatus::Kind::Directory;
    if (S_ISLNK(mode))
        return ItemStatus::Kind::Symlink;
    return ItemStatus::Kind::Other;
}

qint64 toMs(qint64 sec, qint64 nsec)
{
    // Truncates toward zero in nsec alone, which is never negative: sec -1 with nsec 500000000
    // gives -1000 + 500 = -500 ms.
    return sec * 1000 + nsec / 1000000;
}

// Relaxed order is enough: the flag only picks a path, and a thread that still reads false just
// calls statx and sees ENOSYS itself.
std::atomic<bool> g_statxMissing{false};

ItemStatus fromFstatat(int dirfd, const char *name, int flags)
{
    ItemStatus st;
    struct stat sb;
    if (::fstatat(dirfd, name, &sb, flags) != 0) {
        st.error = errno ? errno : EIO;
        return st;
    }
    // The fallback fills neither birth time nor mount root, so hasBirthTime and isMountRoot stay
    // false on this path.
    st.kind = kindOfMode(sb.st_mode);
    st.size = static_cast<quint64>(sb.st_size);
    st.blocks = static_cast<quint64>(sb.st_blocks);
    st.atimeMs = toMs(sb.st_atim.tv_sec, sb.st_atim.tv_nsec);
    st.mtimeMs = toMs(sb.st_mtim.tv_sec, sb.st_mtim.tv_nsec);
    st.ctimeNs = ItemStatus::nanoseconds(sb.st_ctim.tv_sec, sb.st_ctim.tv_nsec);
    st.device = sb.st_dev;
    st.inode = sb.st_ino;
    return st;
}

ItemStatus statusAt(int dirfd, const char *name, int flags)
{
    if (g_statxMissing.load(std::memory_order_relaxed))
        return fromFstatat(dirfd, name, flags & ~AT_NO_AUTOMOUNT);

    struct statx sx;
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_ATIME
                          | STATX_MTIME | STATX_CTIME | STATX_BTIME | STATX_INO;
    if (::statx(dirfd, name, flags, mask, &sx) != 0) {
        if (errno == ENOSYS) {
            g_statxMissing.store(true, std::memory_order_relaxed);
            return fromFstatat(dirfd, name, flags & ~AT_NO_AUTOMOUNT);
        }
        ItemStatus st;
        st.error = errno ? errno : EIO;
        return st;
    }
    ItemStatus st;
    st.kind = kindOfMode(sx.stx_mode);
    st.size = sx.stx_size;
    st.blocks = sx.stx_blocks;
    st.atimeMs = toMs(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    st.mtimeMs = toMs(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    st.ctimeNs = ItemStatus::nanoseconds(sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec);
    // stx_mask tells what the file system actually filled: BTIME was asked for but may be absent.
    st.hasBirthTime = (sx.stx_mask & STATX_BTIME) != 0;
    if (st.hasBirthTime) {
        st.btimeMs = toMs(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
        st.btimeNs = ItemStatus::nanoseconds(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    }
    st.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.inode = sx.stx_ino;
    st.isMountRoot = (sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return st;
}

} // namespace

qint64 ItemStatus::nanoseconds(qint64 sec, qint64 nsec)
{
    // Past the year 2262 a count of ns no longer fits: such a date (a broken
    // clock, a crafted image) is held at the limit rather than wrapped.
    qint64 ns = 0;
    // Example: sec 1700000000, nsec 5 gives 1700000000000000005; sec 10000000000 overflows the
    // multiply and gives the qint64 maximum.
    if (__builtin_mul_overflow(sec, qint64(1000000000), &ns) || __builtin_add_overflow(ns, nsec, &ns))
        return sec < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return ns;
}

ItemStatus ItemStatus::at(int dirfd, const char *name)
{
    return statusAt(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
}

ItemStatus ItemStatus::ofPath(const QByteArray &path)
{
    return at(AT_FDCWD, path.constData());
}

ItemStatus ItemStatus::ofOpen(int fd)
{
    return statusAt(fd, "", AT_EMPTY_PATH | AT_NO_AUTOMOUNT);
}

ItemStatus ItemStatus::ofTarget(const QByteArray &path)
{
    // Without AT_SYMLINK_NOFOLLOW a link is followed to what it points at.
    return statusAt(AT_FDCWD, path.constData(), AT_NO_AUTOMOUNT);
}

} // namespace tarnwick
