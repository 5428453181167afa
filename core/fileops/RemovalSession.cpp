#include "fileops/RemovalSession.h"

#include "fileops/ComponentWalk.h"
#include "fileops/ExcludedInside.h"
#include "fileops/FileOperations.h"
#include "fileops/ItemIdentity.h"
#include "fileops/TreeRemoval.h"
#include "support/Translations.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tarnwick {

namespace FileOperations {

namespace {

// Held folders: each an O_PATH descriptor, and each folder on their ways a
// watch; past these the least recently used goes, or, for watches, all.
constexpr std::size_t kHeldFolders = 64;
constexpr std::size_t kWatches = 1024;

// What a folder on the way to held folders must not do unseen: be renamed
// or moved (its path would lead elsewhere), be removed, or change its mode,
// owner or ACL (the walk may no longer pass it); its file system going away
// ends the watch, which says so as well.
constexpr uint32_t kWatchedEvents = IN_MOVE_SELF | IN_DELETE_SELF | IN_ATTRIB | IN_UNMOUNT | IN_ONLYDIR;

// Whether every change to the file system of folderFd passes through this
// kernel, where inotify sees it: not so on a network or FUSE file system,
// where another machine may rename a folder unseen, nor on an overlay,
// whose layers change beneath it.
bool changesSeenHere(int folderFd)
{
    struct statfs fs;
    if (::fstatfs(folderFd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

bool sameFolder(int a, int b)
{
    const ItemIdentity first = ItemIdentity::ofOpen(a);
    return first.ok() && ItemIdentity::ofOpen(b).sameItem(first);
}

} // namespace

RemovalSession::RemovalSession(const Exclusions *exclusions)
    : m_exclusions(exclusions)
{
}

RemovalSession::~RemovalSession() = default;

FileOpResult RemovalSession::remove(const ScannedItem &item)
{
    if (!m_watchable || !ComponentWalk::namesOf(item.relativePath, m_names)
        || std::find(m_unwatchedRoots.begin(), m_unwatchedRoots.end(), item.root) != m_unwatchedRoots.end())
        return removePath(item, m_exclusions);
    if (m_exclusions && ExcludedInside::excludesItem(*m_exclusions, item))
        return ExcludedInside::refusal(item.path(), Translations::localized("Could not remove"));
    if (changedSinceHeld())
        dropHeld();
    const int parentFd = parentOf(item);
    if (parentFd < 0)
        return removePath(item, m_exclusions);
    const char *name = m_names.last().constData();
    const ItemIdentity now = ItemIdentity::at(parentFd, name);
    // Gone, replaced, or in a folder removed since it was reached: reached
    // anew from its root, the item gets the answer it always got.
    if (!now.ok() || !item.sameAs(now))
        return removePath(item, m_exclusions);
    return TreeRemoval::removeScanned(item, parentFd, name, now, m_exclusions, item.path());
}

bool RemovalSession::changedSinceHeld() const
{
    if (!m_notify.valid())
        return false;
    // The mount table's file always reads as ready; only its priority flag
    // tells a change.
    pollfd fds[2] = {{m_notify.get(), POLLIN, 0}, {m_mounts.get(), POLLPRI, 0}};
    if (::poll(fds, 2, 0) < 0)
        return true;
    return fds[0].revents != 0 || (fds[1].revents & (POLLPRI | POLLERR | POLLNVAL)) != 0;
}

void RemovalSession::dropHeld()
{
    m_held.clear();
    m_lastHit = 0;
    // Closing the instance ends its watches and drops the events queued.
    m_notify.reset();
    m_mounts.reset();
    m_watches.clear();
}

bool RemovalSession::startWatching()
{
    if (m_notify.valid())
        return true;
    m_notify = UniqueFd::fromCall(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    m_mounts = UniqueFd::fromCall(::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC));
    if (m_notify.valid() && m_mounts.valid())
        return true;
    dropHeld();
    m_watchable = false;
    return false;
}

bool RemovalSession::watch(int folderFd)
{
    if (m_watches.size() >= kWatches || !startWatching())
        return false;
    // Through /proc the watch is on the very folder held, whatever its path
    // leads to now.
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folderFd);
    const int wd = ::inotify_add_watch(m_notify.get(), link, kWatchedEvents);
    if (wd < 0)
        return false;
    m_watches.insert(wd);
    return true;
}

int RemovalSession::heldFolder(const QByteArray &key)
{
    if (m_lastHit < m_held.size() && m_held[m_lastHit].key == key) {
        m_held[m_lastHit].lastUse = ++m_useCount;
        return m_held[m_lastHit].fd.get();
    }
    for (std::size_t i = 0; i < m_held.size(); ++i) {
        if (m_held[i].key == key) {
            m_lastHit = i;
            m_held[i].lastUse = ++m_useCount;
            return m_held[i].fd.get();
        }
    }
    return -1;
}

int RemovalSession::hold(QByteArray key, UniqueFd fd)
{
    std::size_t slot = m_held.size();
    if (m_held.size() >= kHeldFolders) {
        slot = 0;
        for (std::size_t i = 1; i < m_held.size(); ++i)
            if (m_held[i].lastUse < m_held[slot].lastUse)
                slot = i;
    } else {
        m_held.emplace_back();
    }
    HeldFolder &held = m_held[slot];
    held.key = std::move(key);
    held.fd = std::move(fd);
    held.lastUse = ++m_useCount;
    m_lastHit = slot;
    return held.fd.get();
}

int RemovalSession::rootOf(const QByteArray &root)
{
    QByteArray key = root;
    key += '\0';
    if (const int fd = heldFolder(key); fd >= 0)
        return fd;
    if (m_watches.size() >= kWatches)
        dropHeld();
    // Watched first, then checked to be what the path still opens: a rename
    // between the open and the watch is caught either way.
    UniqueFd fd = ComponentWalk::openPath(root, O_PATH);
    if (!fd.valid())
        return -1;
    if (!changesSeenHere(fd.get())) {
        m_unwatchedRoots.push_back(root);
        return -1;
    }
    if (!watch(fd.get()))
        return -1;
    const UniqueFd again = ComponentWalk::openPath(root, O_PATH);
    if (!again.valid() || !sameFolder(fd.get(), again.get()))
        return -1;
    return hold(std::move(key), std::move(fd));
}

int RemovalSession::parentOf(const ScannedItem &item)
{
    const qsizetype depth = m_names.size() - 1;
    if (depth == 0)
        return rootOf(item.root);
    QByteArray key = item.root;
    key += '\0';
    for (qsizetype i = 0; i < depth; ++i) {
        if (i > 0)
            key += '/';
        key += m_names[i];
    }
    if (const int fd = heldFolder(key); fd >= 0)
        return fd;
    // Watches are released all at once, before a walk needs them all.
    if (m_watches.size() + std::size_t(depth) + 1 > kWatches)
        dropHeld();
    const int rootFd = rootOf(item.root);
    if (rootFd < 0)
        return -1;
    // One name at a time, each folder watched before anything below it is
    // opened, so a change anywhere on the way after its watch is seen.
    UniqueFd folder;
    int at = rootFd;
    for (qsizetype i = 0; i < depth; ++i) {
        folder = ComponentWalk::openBeneath(at, QByteArrayList{m_names[i]}, 1);
        if (!folder.valid() || !watch(folder.get()))
            return -1;
        at = folder.get();
    }
    // What a walk from the root finds now must be the folder watched, or a
    // change came before a watch was in place.
    const UniqueFd walked = ComponentWalk::openBeneath(rootFd, m_names, depth);
    if (!walked.valid() || !sameFolder(folder.get(), walked.get()))
        return -1;
    return hold(std::move(key), std::move(folder));
}

} // namespace FileOperations

} // namespace tarnwick
