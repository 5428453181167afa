#pragma once

#include "fileops/DirectoryListing.h"
#include "fileops/FileOpResult.h"
#include "fileops/FolderWalk.h"
#include "fileops/ItemIdentity.h"
#include "fileops/ScannedItem.h"
#include "model/Exclusions.h"

#include <QByteArray>

#include <optional>

namespace tarnwick {

class CopiedItems;

// Removes one item for good, a folder with everything inside it, starting from
// its open parent folder and only if the item is still the one expected. Never
// follows a symbolic link (a link is removed as a link) and never enters
// another file system: a mount point is left untouched with all it holds and
// is reported, the rest goes. A folder this user may not remove from its
// parent (write and search there, the sticky-bit rule) is not emptied either.
// Can keep what is newer than a scan inside the tree (setKeepNewerThan()).
// Measures what it releases as it goes. Walks with FolderWalk, so depth
// costs neither call stack nor descriptors. On a failure it goes on with the
// rest and reports the first. Made by the file operation that runs it, on its
// thread.
class TreeRemoval : private FolderWalk::Visitor
{
public:
    // Remove only what was copied and has not changed since (the source of a
    // move); anything else stays, and the removal reports it as changed.
    void setOnlyCopied(const CopiedItems *copied) { m_onlyCopied = copied; }
    // The tree is our own temporary copy: each folder is made writable before
    // it is emptied, as a copy may carry read-only folders.
    void setOwnTree(bool own) { m_ownTree = own; }
    // Keep every entry inside the tree changed after startNs (ns since the
    // epoch; the start of the scan that showed the tree): the scan cannot
    // have shown it. A kept entry keeps the folders above it, and the
    // removal reports FileOpFailure::kNewerContentKept.
    void setKeepNewerThan(std::optional<qint64> startNs) { m_keepFrom = startNs; }
    // Keep every entry inside the tree that exclusions exclude (by name, a
    // folder also by path), with the folders above it; the removal then
    // reports the folder as not wholly removed. Not owned; null keeps
    // nothing for this reason.
    void setKeepExcluded(const Exclusions *exclusions) { m_exclusions = exclusions; }

    // Removes name in the open folder parentFd if it still has expected's
    // device and inode; path names it in messages. Nothing there counts as
    // removed, and already gone. The result carries the bytes released, also
    // when a part could not be removed.
    FileOpResult remove(int parentFd, const char *name, const ItemIdentity &expected, const QByteArray &path);
    // The same with the status of name just taken (now), so a file costs no
    // second one.
    FileOpResult removeFound(int parentFd, const char *name, const ItemIdentity &now, const ItemIdentity &expected,
                             const QByteArray &path);
    // Removes a scanned item reached at name in parentFd, where now was just
    // found, as every removal of a scanned item does: only while now is the
    // item the scan saw, keeping what inside came later than the scan or is
    // excluded (exclusions may be null).
    static FileOpResult removeScanned(const ScannedItem &item, int parentFd, const char *name, const ItemIdentity &now,
                                      const Exclusions *exclusions, const QByteArray &path);

private:
    FolderWalk::Step enter(FolderWalk &walk) override;
    FolderWalk::Step cannotOpen(FolderWalk &walk, const char *name, int error) override;
    FolderWalk::Step leave(FolderWalk &walk) override;
    void removeEntry(FolderWalk &walk, const char *name, unsigned char type);
    bool mayRemoveCurrent(FolderWalk &walk, const ItemIdentity &self);
    bool keeps(std::optional<qint64> changeNs);
    void credit(quint64 bytes);
    void fail(int error, const QByteArray &path);

    const CopiedItems *m_onlyCopied = nullptr;
    bool m_ownTree = false;
    std::optional<qint64> m_keepFrom;
    bool m_keptNewer = false;
    const Exclusions *m_exclusions = nullptr;
    bool m_keptExcluded = false;
    ItemIdentity m_expected;
    FileOpResult m_result;
    quint64 m_freed = 0;
    DirectoryListing::Entries m_entries;
    FolderWalk m_walk;
};

} // namespace tarnwick
