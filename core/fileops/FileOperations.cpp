#include "fileops/FileOperations.h"

#include "fileops/ComponentWalk.h"
#include "fileops/ExcludedInside.h"
#include "fileops/FileOpFailure.h"
#include "fileops/FolderAncestors.h"
#include "fileops/ItemIdentity.h"
#include "fileops/ItemParent.h"
#include "fileops/LinkedNamesRemoval.h"
#include "fileops/MountTable.h"
#include "fileops/MoveLeftovers.h"
#include "fileops/MovePrecheck.h"
#include "fileops/PathNames.h"
#include "fileops/TreeCopy.h"
#include "fileops/TreeRemoval.h"
#include "fileops/UniqueFd.h"
#include "support/Translations.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

QString tr(const char *text)
{
    return Translations::localized(text);
}

std::function<void(FileOperations::MoveHookPoint)> g_moveHook;

void reachedHook(FileOperations::MoveHookPoint point)
{
    if (g_moveHook)
        g_moveHook(point);
}

// A move that is done: where the item is now, and what is there.
FileOpResult placedResult(const QByteArray &placedAt, const ItemIdentity &placed)
{
    FileOpResult result = FileOpResult::success();
    result.placedAt = placedAt;
    result.placedDevice = placed.device;
    result.placedInode = placed.inode;
    if (placed.hasBirthTime)
        result.placedBirthNs = placed.btimeNs;
    return result;
}

void removeTemporary(int destinationFd, const QByteArray &name, const QByteArray &path)
{
    const ItemIdentity made = ItemIdentity::at(destinationFd, name.constData());
    if (!made.ok())
        return;
    TreeRemoval removal;
    removal.setOwnTree(true);
    removal.remove(destinationFd, name.constData(), made, path);
}

} // namespace

namespace FileOperations {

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

FileOpResult removePath(const ScannedItem &item, const Exclusions *exclusions)
{
    const QByteArray path = item.path();
    if (exclusions && ExcludedInside::excludesItem(*exclusions, item))
        return ExcludedInside::refusal(path, tr("Could not remove"));
    const ItemParent parent = ItemParent::reach(item);
    if (parent.error == ENOENT)
        return FileOpResult::gone(); // nothing left on the way to it
    if (parent.error)
        return FileOpFailure::of(parent.error, path, tr("Could not remove"));
    return TreeRemoval::removeScanned(item, parent.fd.get(), parent.name(),
                                      ItemIdentity::at(parent.fd.get(), parent.name()), exclusions, path);
}

FileOpResult removePath(const QByteArray &path)
{
    return removePath(ScannedItem::ofPath(path));
}

FileOpResult movePath(const ScannedItem &source, const QByteArray &destinationFolder)
{
    const std::atomic<bool> never{false};
    return movePath(source, destinationFolder, never);
}

FileOpResult movePath(const ScannedItem &source, const QByteArray &destinationFolder, const std::atomic<bool> &isStop)
{
    MoveBatch batch(destinationFolder, isStop);
    batch.move(source);
    batch.flush();
    std::vector<FileOpResult> results = batch.takeResults();
    return results.empty() ? FileOpFailure::of(ECANCELED, source.path(), tr("Could not move")) : results.front();
}

// An item copied across file systems and put in place, whose source goes
// once the copy is durable.
struct MoveBatch::Pending
{
    UniqueFd parentFd;
    QByteArray name;
    ItemIdentity item;
    QByteArray sourcePath;
    CopiedItems copied;
    FileOpResult placed; // what the move answers once the source is gone
};

struct MoveBatch::Entry
{
    FileOpResult result;
    std::unique_ptr<Pending> pending; // set until flush() settles it
};

MoveBatch::MoveBatch(const QByteArray &destinationFolder, const std::atomic<bool> &isStop)
    : MoveBatch(ComponentWalk::openPath(PathNames::withoutTrailingSlashes(destinationFolder), O_RDONLY),
                destinationFolder, isStop)
{
}

MoveBatch::MoveBatch(UniqueFd destinationFd, const QByteArray &destinationFolder, const std::atomic<bool> &isStop)
    : m_destinationFolder(PathNames::withoutTrailingSlashes(destinationFolder))
    , m_isStop(isStop)
    , m_destinationFd(std::move(destinationFd))
{
    // A quarter of the descriptors for the folders of pending sources: the
    // copies' own walks, the scan and the application need the rest.
    rlimit limit{};
    const rlim_t available = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
    m_pendingLimit = std::size_t(std::clamp<rlim_t>(available / 4, 8, 4096));
}

MoveBatch::~MoveBatch()
{
    flush();
}

std::size_t MoveBatch::pendingCount() const
{
    return m_pendingCount;
}

void MoveBatch::move(const ScannedItem &source)
{
    Entry entry;
    entry.result = moveOne(source, entry.pending);
    if (entry.pending)
        ++m_pendingCount;
    m_entries.push_back(std::move(entry));
    if (m_pendingCount >= m_pendingLimit)
        flush();
}

FileOpResult MoveBatch::moveOne(const ScannedItem &source, std::unique_ptr<Pending> &pending)
{
    const QString what = tr("Could not move");
    const QByteArray sourcePath = source.path();
    if (m_exclusions && ExcludedInside::excludesItem(*m_exclusions, source))
        return ExcludedInside::refusal(sourcePath, what);
    if (source.root != m_rootPath || !m_rootFd.valid()) {
        m_rootPath = source.root;
        m_rootFd = ComponentWalk::openPath(source.root, O_PATH);
    }
    if (!m_rootFd.valid()) {
        const int error = m_rootFd.error() == ENOTDIR ? FileOpFailure::kChangedSinceScan : m_rootFd.error();
        m_rootPath.clear();
        return FileOpFailure::of(error, sourcePath, what);
    }
    ItemParent parent = ItemParent::reach(source, m_rootFd.get());
    if (parent.error)
        return FileOpFailure::of(parent.error, sourcePath, what);
    const char *name = parent.name();
    const ItemIdentity item = ItemIdentity::at(parent.fd.get(), name);
    if (!item.ok())
        return FileOpFailure::of(item.error, sourcePath, what);
    if (!source.sameAs(item))
        return FileOpFailure::of(FileOpFailure::kChangedSinceScan, sourcePath, what);

    if (!m_destinationFd.valid())
        return FileOpFailure::of(m_destinationFd.error(), m_destinationFolder, what);
    const int destinationFd = m_destinationFd.get();
    const QByteArray destination = PathNames::joined(m_destinationFolder, name);
    const ItemIdentity taken = ItemIdentity::at(destinationFd, name);
    if (taken.ok())
        return FileOpFailure::of(EEXIST, destination, what);
    if (taken.error != ENOENT)
        return FileOpFailure::of(taken.error, m_destinationFolder, what);
    // A folder never goes inside itself: not into the destination nor any
    // folder above it, by device and inode, so links and mounts on the way
    // to the destination cannot hide it (the copy checks every folder inside).
    FolderAncestors destinationAncestors;
    bool insideChecked = false;
    if (item.isFolder()) {
        if (const int error = destinationAncestors.read(destinationFd))
            return FileOpFailure::of(error, sourcePath, what);
        if (destinationAncestors.contains(item))
            return MovePrecheck::insideItself(sourcePath);
        // A rename would carry whatever is mounted inside along with it.
        if (destinationAncestors.device() == item.device) {
            if (!m_mounts)
                m_mounts = std::make_unique<MountTable>();
            if (const int error = m_mounts->mountedBeneath(parent.fd.get(), name, item))
                return error == FileOpFailure::kMountedHere ? MountTable::mountedInside(sourcePath, what)
                                                            : FileOpFailure::of(error, sourcePath, what);
            // Across file systems the precheck's walk looks for it; a rename
            // is the last step, so it is looked for here first.
            if (m_exclusions) {
                ExcludedInside inside(*m_exclusions);
                if (FileOpResult held = inside.check(parent.fd.get(), name, item, sourcePath, what); !held.ok())
                    return held;
                insideChecked = true;
            }
        }
    }

    const int renameError = renameNoReplace(parent.fd.get(), name, destinationFd, name);
    if (renameError == 0) {
        // The name could have been given to another item after the check
        // above: that one goes back, and nothing counts as moved.
        if (ItemIdentity::at(destinationFd, name).sameItem(item))
            return placedResult(destination, item);
        renameNoReplace(destinationFd, name, parent.fd.get(), name);
        return FileOpFailure::of(FileOpFailure::kChangedSinceScan, sourcePath, what);
    }
    if (renameError != EXDEV)
        return FileOpFailure::of(renameError, renameError == EEXIST ? destination : sourcePath, what);

    // Across file systems: everything is checked, then copied under a
    // temporary name and put in place; the source goes at the next flush,
    // once the copies are on disk.
    MovePrecheck precheck(m_isStop);
    precheck.setDestination(item.isFolder() ? &destinationAncestors : nullptr);
    precheck.setExclusions(insideChecked ? nullptr : m_exclusions);
    const FileOpResult allowed = precheck.check(parent.fd.get(), name, item, sourcePath);
    if (!allowed.ok())
        return allowed;
    // Held from the first copy on: it sweeps what a killed move left, once,
    // and keeps other moves from sweeping our temporary items.
    if (!m_leftovers)
        m_leftovers = std::make_unique<MoveLeftovers>(destinationFd);
    TreeCopy copy(m_isStop, [] { reachedHook(FileOperations::MoveHookPoint::StopCheck); });
    copy.setFlushEachItem(false);
    const QByteArray temporary = MoveLeftovers::temporaryName();
    const QByteArray temporaryPath = PathNames::joined(m_destinationFolder, temporary);
    const FileOpResult copied = copy.copy(parent.fd.get(), name, item, sourcePath, destinationFd, temporary.constData());
    if (!copied.ok()) {
        removeTemporary(destinationFd, temporary, temporaryPath);
        return copied;
    }
    if (const int error = renameNoReplace(destinationFd, temporary.constData(), destinationFd, name)) {
        removeTemporary(destinationFd, temporary, temporaryPath);
        return FileOpFailure::of(error, error == EEXIST ? destination : sourcePath, what);
    }
    pending = std::make_unique<Pending>();
    pending->placed = placedResult(destination, ItemIdentity::at(destinationFd, name));
    pending->parentFd = std::move(parent.fd);
    pending->name = parent.names.last();
    pending->item = item;
    pending->sourcePath = sourcePath;
    pending->copied = copy.copied();
    return FileOpResult::success();
}

void MoveBatch::flush()
{
    if (m_pendingCount == 0)
        return;
    m_pendingCount = 0;
    // One flush of the destination's file system makes every copy of the
    // batch durable; only then does any source go. Should it fail, the
    // sources stay: the copies are in place, and nothing is lost either way.
    const int syncError = ::syncfs(m_destinationFd.get()) == 0 ? 0 : errno;
    for (Entry &entry : m_entries) {
        const std::unique_ptr<Pending> pending = std::move(entry.pending);
        if (!pending)
            continue;
        if (syncError) {
            entry.result = FileOpFailure::of(syncError, pending->sourcePath, tr("Could not move"));
            entry.result.message = tr("Copied, but the copy could not be flushed to disk, so the original stays: %1")
                                       .arg(entry.result.message);
            continue;
        }
        reachedHook(FileOperations::MoveHookPoint::BeforeSourceRemoval);
        // The names of a file with several go first, all checked before any.
        const FileOpResult linked = LinkedNamesRemoval::remove(pending->parentFd.get(), pending->name.constData(),
                                                               pending->item, pending->copied, pending->sourcePath);
        TreeRemoval removal;
        removal.setOnlyCopied(&pending->copied);
        FileOpResult removed = removal.remove(pending->parentFd.get(), pending->name.constData(), pending->item,
                                              pending->sourcePath);
        if (removed.ok() && !linked.ok())
            removed = linked;
        // A source gone by now still left its copy in place: moved, not gone.
        removed.alreadyGone = false;
        if (!removed.ok()) {
            // The copy is complete and stays; taking it back could lose the only whole copy.
            removed.message = tr("Moved, but the original could not be removed completely: %1").arg(removed.message);
            entry.result = std::move(removed);
        } else {
            entry.result = std::move(pending->placed);
        }
    }
}

std::vector<FileOpResult> MoveBatch::takeResults()
{
    std::vector<FileOpResult> results;
    while (!m_entries.empty() && !m_entries.front().pending) {
        results.push_back(std::move(m_entries.front().result));
        m_entries.pop_front();
    }
    return results;
}

void setMoveHookForTests(std::function<void(MoveHookPoint)> hook)
{
    g_moveHook = std::move(hook);
}

} // namespace FileOperations

} // namespace tarnwick
