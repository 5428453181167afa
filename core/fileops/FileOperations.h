#pragma once

#include "fileops/FileOpResult.h"
#include "fileops/ScannedItem.h"
#include "fileops/UniqueFd.h"

#include <QByteArray>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tarnwick {

class Exclusions;
class MountTable;
class MoveLeftovers;

// The two clean-up operations on the file system, and the rename that never
// replaces, which they and the defaults file share. Removal and move act on an
// item as the scan saw it: reached from its scan root one name at a time,
// never through a symbolic link and never into another mount, and only while
// it has the device and inode the scan recorded; otherwise nothing is touched
// and the answer is "changed since the scan" (FileOpFailure::kChangedSinceScan).
// Paths are raw bytes of any length; messages show them shortened in the
// middle, results keep them whole. They run on whatever thread calls them and
// block until done.
namespace FileOperations {

// Renames from (in the folder fromDir) to to (in toDir) without ever
// replacing an item already at to; the folders may be AT_FDCWD. 0, or the
// errno: EEXIST when the name is taken, EXDEV across file systems. Where the
// file system lacks RENAME_NOREPLACE it goes on as renameNoReplaceWithoutFlag.
int renameNoReplace(int fromDir, const char *from, int toDir, const char *to);
// The same without the flag: a hard link and the removal of the old name;
// where no hard link can be made (a folder, or a file system without them)
// it claims the name with an empty item of the same kind, failing if
// anything is there, and renames over that claim. On failure the item stays
// at from. Reachable on its own so that it can be tried where the flag works.
int renameNoReplaceWithoutFlag(int fromDir, const char *from, int toDir, const char *to);

// Removes the item permanently, a folder with everything inside it. A symbolic
// link is removed as a link; nothing it points to is ever touched, also not for
// links inside a folder being removed. Another file system mounted inside is
// never entered: it stays, with the folders that lead to it, and is reported
// (FileOpFailure::kMountedHere); the rest goes. Any depth, without recursion
// and with a bounded number of open descriptors. An item that is no longer
// there counts as removed, and says it was already gone. On failure it goes on
// with the rest and reports the first item it could not remove. Inside a
// folder, what changed at or after the scan's start (item.scanStartNs) stays
// with the folders above it (FileOpFailure::kNewerContentKept): the scan
// cannot have shown it. The result tells the bytes the removal released
// (FileOpResult::freedBytes). With exclusions, an item they exclude
// (ExcludedInside::excludesItem) is refused untouched, and what they exclude
// inside a folder stays with the folders above it, which answers
// FileOpFailure::kNewerContentKept as well.
FileOpResult removePath(const ScannedItem &item, const Exclusions *exclusions = nullptr);
// The item at path as it is now (ScannedItem::ofPath()), for callers that
// have no scan: tests and benchmarks.
FileOpResult removePath(const QByteArray &path);

// Moves the item into destinationFolder (the folder as the user chose it,
// links followed) under its own name, never replacing an existing name nor
// moving a folder into itself (told by device and inode, also through a bind
// mount of a folder inside it). Within a file system it is one rename,
// refused for a folder with another file system mounted anywhere inside it,
// which the rename would carry along. Across file systems it is refused
// before anything is copied when the source could not be removed afterwards
// (write permission, the sticky-bit rule, a mount inside); then it is copied,
// with its extended attributes, ACLs, mode, times, owner where this user may
// give it, and hard links inside it as links, under a temporary name (.tarnwick-move-*),
// flushed, renamed into place, and only then removed from the source, and of
// the source only what was copied and has not changed since (same device,
// inode, size and change time): anything new stays there and the move answers
// partial, not OK. A failure, or isStop raised during the copy (read between
// items and between chunks of a file), leaves the source whole and removes
// the temporary copy; what a killed move left is swept by the next move that
// copies into that folder. A full disk is reported against the source.
FileOpResult movePath(const ScannedItem &source, const QByteArray &destinationFolder);
FileOpResult movePath(const ScannedItem &source, const QByteArray &destinationFolder,
                      const std::atomic<bool> &isStop);

// Many moves into one folder, each as movePath, but across file systems the
// copies are made durable together: nothing is flushed per file, and flush()
// syncs the destination's file system once before it removes the sources of
// every item copied since the last flush. Until then an item is both in place
// and at its source, so a crash in between leaves two copies, never none.
// The leftovers of killed moves are swept once, not per item. Results come
// out in the order of the moves, each once it is settled. One thread.
class MoveBatch
{
public:
    MoveBatch(const QByteArray &destinationFolder, const std::atomic<bool> &isStop);
    // Into a folder opened already (destinationFd), named destinationFolder in
    // results and messages.
    MoveBatch(UniqueFd destinationFd, const QByteArray &destinationFolder, const std::atomic<bool> &isStop);
    // Flushes what is pending.
    ~MoveBatch();
    MoveBatch(const MoveBatch &) = delete;
    MoveBatch &operator=(const MoveBatch &) = delete;

    // With exclusions (not owned, kept alive by the caller), an item they
    // exclude, or a folder holding anything they exclude, is refused before
    // anything is touched: a move would carry a download in progress away.
    void setExclusions(const Exclusions *exclusions) { m_exclusions = exclusions; }
    void move(const ScannedItem &source);
    void flush();
    // Items copied whose sources wait for the next flush. Each holds its
    // source's folder open, so move() flushes by itself before they take more
    // than a share of the descriptors the process may open.
    std::size_t pendingCount() const;
    // The results settled since the last call, in order; an item waiting for
    // a flush holds back the ones after it.
    std::vector<FileOpResult> takeResults();

private:
    struct Pending;
    struct Entry;
    FileOpResult moveOne(const ScannedItem &source, std::unique_ptr<Pending> &pending);

    QByteArray m_destinationFolder;
    const std::atomic<bool> &m_isStop;
    UniqueFd m_destinationFd;
    // The scan root of the last item, open: items of one root share it.
    QByteArray m_rootPath;
    UniqueFd m_rootFd;
    std::unique_ptr<MoveLeftovers> m_leftovers;
    std::unique_ptr<MountTable> m_mounts;
    const Exclusions *m_exclusions = nullptr;
    std::deque<Entry> m_entries;
    std::size_t m_pendingCount = 0;
    std::size_t m_pendingLimit = 0;
};

// For tests only: hook runs wherever a move across file systems reads its
// stop flag, and once between its copy and the removal of the source, so a
// test can stop a move or change the source at those points. Set it before
// the move and clear it after; not for concurrent moves.
enum class MoveHookPoint { StopCheck, BeforeSourceRemoval };
void setMoveHookForTests(std::function<void(MoveHookPoint)> hook);

} // namespace FileOperations

} // namespace tarnwick
