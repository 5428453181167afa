#include "fileops/TreeRemoval.h"

#include "fileops/ComponentWalk.h"
#include "fileops/CopiedItems.h"
#include "fileops/FileOpFailure.h"
#include "fileops/ItemStatus.h"
#include "fileops/MovePrecheck.h"
#include "fileops/UniqueFd.h"
#include "support/Saturating.h"
#include "support/Translations.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

using Step = FolderWalk::Step;

namespace {

QString whatFailed()
{
    return Translations::localized("Could not remove");
}

// What unlinking an item with this status releases: its blocks when the
// link goes is its last; a file with another name elsewhere keeps them.
quint64 releasedBy(const ItemIdentity &item)
{
    return item.ok() && !item.isFolder() && item.linkCount == 1 ? item.blocks * 512 : 0;
}

// What unlinking name in dirFd releases, and its change time, asking for no
// more than that takes: the removal of a large tree pays one small status
// per file. The change time is empty when no status could be taken.
struct LeafStatus
{
    quint64 released = 0;
    std::optional<qint64> changeNs;
    int error = 0;
};

LeafStatus leafStatus(int dirFd, const char *name)
{
    LeafStatus leaf;
    struct statx sx;
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                STATX_NLINK | STATX_BLOCKS | STATX_CTIME, &sx)
        != 0) {
        leaf.error = errno;
        return leaf;
    }
    if ((sx.stx_mask & STATX_NLINK) && (sx.stx_mask & STATX_BLOCKS) && sx.stx_nlink == 1)
        leaf.released = sx.stx_blocks * 512;
    if (sx.stx_mask & STATX_CTIME)
        leaf.changeNs = ItemStatus::nanoseconds(sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec);
    return leaf;
}

// Whether a change time is later than the start of a scan. A time of whole
// seconds comes from a file system that keeps no finer ones (ext4 with small
// inodes, ext3): a change in the second the scan started is as late.
bool changedAfter(qint64 changeNs, qint64 startNs)
{
    constexpr qint64 kSecond = 1000000000;
    if (changeNs % kSecond == 0)
        return changeNs >= startNs - startNs % kSecond;
    return changeNs > startNs;
}

// Whether this user may remove the folder item from the folder parentFd:
// write and search in the parent, and the sticky-bit rule. 0 or the errno
// the removal would meet.
int removability(int parentFd, const ItemIdentity &parent, const ItemIdentity &item)
{
    if (::faccessat(parentFd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    return MovePrecheck::stickyAllows(parent, item) ? 0 : EPERM;
}

} // namespace

FileOpResult TreeRemoval::removeScanned(const ScannedItem &item, int parentFd, const char *name,
                                        const ItemIdentity &now, const Exclusions *exclusions, const QByteArray &path)
{
    // Another item born at the name since the scan, with the inode number the
    // scanned one had, is not the one to remove. The removal checks device
    // and inode again as it opens the item.
    if (now.ok() && !item.sameAs(now))
        return FileOpFailure::of(FileOpFailure::kChangedSinceScan, path, whatFailed());
    ItemIdentity expected;
    expected.device = item.device;
    expected.inode = item.inode;
    TreeRemoval removal;
    removal.setKeepNewerThan(item.scanStartNs);
    removal.setKeepExcluded(exclusions);
    return removal.removeFound(parentFd, name, now, expected, path);
}

FileOpResult TreeRemoval::remove(int parentFd, const char *name, const ItemIdentity &expected,
                                 const QByteArray &path)
{
    return removeFound(parentFd, name, ItemIdentity::at(parentFd, name), expected, path);
}

FileOpResult TreeRemoval::removeFound(int parentFd, const char *name, const ItemIdentity &now,
                                      const ItemIdentity &expected, const QByteArray &path)
{
    m_result = FileOpResult::success();
    m_freed = 0;
    m_keptNewer = false;
    m_keptExcluded = false;
    m_expected = expected;
    if (!now.ok()) {
        if (now.error != ENOENT)
            fail(now.error, path);
        else
            m_result.alreadyGone = true;
        return m_result;
    }
    const bool same = m_onlyCopied ? (now.isFolder() ? m_onlyCopied->copiedFolder(now) : m_onlyCopied->unchanged(now))
                                   : now.sameItem(expected);
    if (!same) {
        fail(FileOpFailure::kChangedSinceScan, path);
        return m_result;
    }
    if (!now.isFolder()) {
        if (::unlinkat(parentFd, name, 0) == 0)
            m_result.freedBytes = releasedBy(now);
        else if (errno == ENOENT)
            m_result.alreadyGone = true;
        else
            fail(errno == EISDIR ? FileOpFailure::kChangedSinceScan : errno, path);
        return m_result;
    }

    const ItemIdentity parent = ItemIdentity::ofOpen(parentFd);
    if (!parent.ok()) {
        fail(parent.error, path);
        return m_result;
    }
    // A folder this user may not remove is left whole: emptying it first
    // would lose its content and still fail.
    if (const int error = removability(parentFd, parent, now)) {
        fail(error, path);
        return m_result;
    }
    ItemIdentity opened;
    UniqueFd fd = ComponentWalk::openChildFolder(parentFd, name, parent.device, &opened);
    if (!fd.valid()) {
        // Gone is removed; a link or a file now is not what was expected.
        if (fd.error() != ENOENT)
            fail(fd.error() == ELOOP || fd.error() == ENOTDIR ? FileOpFailure::kChangedSinceScan : fd.error(), path);
        return m_result;
    }
    if (!opened.sameItem(now)) {
        fail(FileOpFailure::kChangedSinceScan, path);
        return m_result;
    }
    const int outcome = m_walk.run(path, parentFd, name, fd.get(), opened, *this);
    if (outcome != 0 && outcome != ECANCELED)
        fail(outcome, m_walk.failedPath());
    if (m_keptNewer)
        fail(FileOpFailure::kNewerContentKept, path);
    if (m_keptExcluded && m_result.ok())
        m_result = FileOpFailure::of(FileOpFailure::kNewerContentKept, path, whatFailed(),
                                     Translations::localized("what is excluded from clean-ups inside was kept"));
    m_result.freedBytes = m_freed;
    return m_result;
}

bool TreeRemoval::mayRemoveCurrent(FolderWalk &walk, const ItemIdentity &self)
{
    UniqueFd reopened;
    int parentFd = walk.parentFd();
    if (parentFd < 0) {
        // The parent was closed to keep the walk's bound on descriptors.
        reopened = UniqueFd::fromCall(::openat(walk.fd(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        parentFd = reopened.get();
    }
    const ItemIdentity parent = ItemIdentity::ofOpen(parentFd);
    const int error = !parent.ok() ? parent.error : !self.ok() ? self.error : removability(parentFd, parent, self);
    if (error)
        fail(error, walk.pathOf());
    return error == 0;
}

bool TreeRemoval::keeps(std::optional<qint64> changeNs)
{
    // No time known is no proof of age.
    const bool keep = m_keepFrom && (!changeNs || changedAfter(*changeNs, *m_keepFrom));
    m_keptNewer = m_keptNewer || keep;
    return keep;
}

Step TreeRemoval::enter(FolderWalk &walk)
{
    // A folder inside the item, taken once for each question asked of it.
    const ItemIdentity self = walk.depth() > 0 ? ItemIdentity::ofOpen(walk.fd()) : ItemIdentity();
    if (m_keepFrom && walk.depth() > 0) {
        // A folder made, renamed in or changed inside since the scan began
        // stays whole: one renamed in keeps the old times of all it holds,
        // so only its own change time tells that it came later.
        if (keeps(self.ok() ? std::optional<qint64>(self.ctimeNs()) : std::nullopt))
            return Step::Skip;
    }
    // A folder is known by its path once it is entered, however it was found.
    if (m_exclusions && walk.depth() > 0 && !m_exclusions->folders().isEmpty()) {
        const QByteArray path = walk.pathOf();
        if (m_exclusions->excludesPath(std::string_view(path.constData(), std::size_t(path.size())))) {
            m_keptExcluded = true;
            return Step::Skip;
        }
    }
    if (m_onlyCopied && walk.depth() > 0 && !m_onlyCopied->copiedFolder(self)) {
        fail(FileOpFailure::kChangedSinceScan, walk.pathOf());
        return Step::Skip;
    }
    // The same rule as for the item itself, before anything inside goes.
    if (walk.depth() > 0 && !m_ownTree && !mayRemoveCurrent(walk, self))
        return Step::Skip;
    if (m_ownTree)
        ::fchmod(walk.fd(), S_IRWXU);
    if (const int error = DirectoryListing::readEntries(walk.fd(), m_entries))
        fail(error, walk.pathOf());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        removeEntry(walk, m_entries.name(i), m_entries.type(i));
    return Step::Continue;
}

void TreeRemoval::removeEntry(FolderWalk &walk, const char *name, unsigned char type)
{
    if (m_exclusions && m_exclusions->excludesName(name)) {
        m_keptExcluded = true;
        return;
    }
    std::optional<quint64> released; // known from a status already taken
    std::optional<qint64> changeNs;   // from the same status
    if (m_onlyCopied) {
        // Only what was copied and is as it was then: a file renamed in, or
        // written to, since the copy stays.
        const ItemIdentity now = ItemIdentity::at(walk.fd(), name);
        if (!now.ok()) {
            if (now.error != ENOENT)
                fail(now.error, walk.pathOf(name));
            return;
        }
        if (now.isFolder()) {
            if (m_onlyCopied->copiedFolder(now))
                walk.addFolder(name);
            else
                fail(FileOpFailure::kChangedSinceScan, walk.pathOf(name));
            return;
        }
        if (!m_onlyCopied->unchanged(now)) {
            fail(FileOpFailure::kChangedSinceScan, walk.pathOf(name));
            return;
        }
        released = releasedBy(now);
    } else if (type == DT_DIR) {
        walk.addFolder(name);
        return;
    } else if (type == DT_UNKNOWN) {
        const ItemIdentity now = ItemIdentity::at(walk.fd(), name);
        if (now.ok() && now.isFolder()) {
            walk.addFolder(name);
            return;
        }
        released = releasedBy(now);
        if (now.ok())
            changeNs = now.ctimeNs();
        else if (now.error == ENOENT)
            return;
    }
    if (!released) {
        const LeafStatus leaf = leafStatus(walk.fd(), name);
        if (leaf.error == ENOENT)
            return;
        released = leaf.released;
        changeNs = leaf.changeNs;
    }
    if (keeps(changeNs))
        return;
    if (::unlinkat(walk.fd(), name, 0) == 0) {
        credit(*released);
        return;
    }
    if (errno == ENOENT)
        return;
    if (errno == EISDIR && !m_onlyCopied)
        walk.addFolder(name); // a folder now: inside the tree being removed, so it goes too
    else if (errno == EBUSY)
        fail(FileOpFailure::kMountedHere, walk.pathOf(name)); // a file with something mounted on it
    else
        fail(errno == EISDIR ? FileOpFailure::kChangedSinceScan : errno, walk.pathOf(name));
}

Step TreeRemoval::cannotOpen(FolderWalk &walk, const char *name, int error)
{
    if (error == ENOENT)
        return Step::Continue;
    if ((error == ELOOP || error == ENOTDIR) && !m_onlyCopied) {
        // Swapped for a link or a file since the listing: remove that, never what it points to.
        const LeafStatus leaf = leafStatus(walk.fd(), name);
        if (leaf.error == ENOENT || keeps(leaf.changeNs))
            return Step::Continue;
        if (::unlinkat(walk.fd(), name, 0) == 0)
            credit(leaf.released);
        else if (errno != ENOENT)
            fail(errno, walk.pathOf(name));
        return Step::Continue;
    }
    fail(error == ELOOP || error == ENOTDIR ? FileOpFailure::kChangedSinceScan : error, walk.pathOf(name));
    return Step::Continue;
}

Step TreeRemoval::leave(FolderWalk &walk)
{
    if (walk.depth() == 0) {
        // The item's own name may have been given to another folder while its
        // content went: only the folder that was emptied goes.
        const ItemIdentity now = ItemIdentity::at(walk.parentFd(), walk.name());
        if (!now.ok() || !now.sameItem(walk.device(), walk.inode())) {
            if (!now.ok() && now.error != ENOENT)
                fail(now.error, walk.pathOf());
            else if (now.ok())
                fail(FileOpFailure::kChangedSinceScan, walk.pathOf());
            return Step::Continue;
        }
    }
    const ItemIdentity self = ItemIdentity::ofOpen(walk.fd());
    walk.closeCurrent();
    if (::unlinkat(walk.parentFd(), walk.name(), AT_REMOVEDIR) == 0)
        credit(self.ok() ? self.blocks * 512 : 0);
    else if (errno != ENOENT && !(errno == ENOTEMPTY && (m_keptNewer || m_keptExcluded)))
        fail(errno, walk.pathOf()); // a folder holding what was kept stays, as it should
    return Step::Continue;
}

void TreeRemoval::credit(quint64 bytes)
{
    m_freed = Saturating::add(m_freed, bytes);
}

void TreeRemoval::fail(int error, const QByteArray &path)
{
    if (m_result.ok())
        m_result = FileOpFailure::of(error, path, whatFailed());
}

} // namespace tarnwick
