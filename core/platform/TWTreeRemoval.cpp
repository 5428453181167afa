/*
 * Removes one item from an open parent folder, a folder with everything inside it, acting only
 * through open folder descriptors. remove checks the top item, then either unlinks it or opens it
 * and runs TWFolderWalk with this object as visitor. enter lists each folder, unlinks what is not
 * a folder and hands subfolders back to the walk; leave removes a folder once it is empty. With
 * m_onlyCopied set, only recorded, unchanged items go, and fail keeps the first error while
 * removal continues.
 */
#include "platform/TWTreeRemoval.h"

#include "platform/FileOpFailure.h"
#include "platform/TWComponentWalk.h"
#include "platform/TWCopiedItems.h"
#include "platform/TWUniqueFd.h"
#include "support/TWMultilingualManager.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Step = TWFolderWalk::Step;

namespace {

QString whatFailed()
{
    return TWMultilingualManager::LocalizedString("Could not remove");
}

} // namespace

FileOpResult TWTreeRemoval::remove(int parentFd, const char *name, const TWItemIdentity &expected,
                                   const QByteArray &path)
{
    m_result = FileOpResult::success();
    m_expected = expected;
    const TWItemIdentity now = TWItemIdentity::at(parentFd, name);
    if (!now.ok()) {
        if (now.error != ENOENT)
            fail(now.error, path);
        return m_result;
    }
    // With m_onlyCopied, a folder need only be the copied one, since its content is checked item
    // by item later; anything else must also be unchanged since the copy.
    const bool same = m_onlyCopied ? (now.isFolder() ? m_onlyCopied->copiedFolder(now) : m_onlyCopied->unchanged(now))
                                   : now.sameItem(expected);
    if (!same) {
        fail(FileOpFailure::kChangedSinceScan, path);
        return m_result;
    }
    if (!now.isFolder()) {
        if (::unlinkat(parentFd, name, 0) != 0 && errno != ENOENT)
            fail(errno == EISDIR ? FileOpFailure::kChangedSinceScan : errno, path);
        return m_result;
    }

    const TWItemIdentity parent = TWItemIdentity::ofOpen(parentFd);
    if (!parent.ok()) {
        fail(parent.error, path);
        return m_result;
    }
    TWItemIdentity opened;
    TWUniqueFd fd = TWComponentWalk::openChildFolder(parentFd, name, parent.device, &opened);
    if (!fd.valid()) {
        // Gone is removed; a link or a file now is not what was expected.
        if (fd.error() != ENOENT)
            fail(fd.error() == ELOOP || fd.error() == ENOTDIR ? FileOpFailure::kChangedSinceScan : fd.error(), path);
        return m_result;
    }
    // The identity of what was actually opened, compared with now, catches a swap between the
    // status and the open.
    if (!opened.sameItem(now)) {
        fail(FileOpFailure::kChangedSinceScan, path);
        return m_result;
    }
    const int outcome = m_walk.run(path, parentFd, name, fd.get(), opened, *this);
    // ECANCELED is not recorded as a failure; any other code is recorded under the path where the
    // walk stopped.
    if (outcome != 0 && outcome != ECANCELED)
        fail(outcome, m_walk.failedPath());
    return m_result;
}

Step TWTreeRemoval::enter(TWFolderWalk &walk)
{
    // Depth 0 was already checked in remove; each deeper folder is checked again once open, since
    // it could have been swapped after its parent was listed.
    if (m_onlyCopied && walk.depth() > 0) {
        const TWItemIdentity self = TWItemIdentity::ofOpen(walk.fd());
        if (!m_onlyCopied->copiedFolder(self)) {
            fail(FileOpFailure::kChangedSinceScan, walk.pathOf());
            return Step::Skip;
        }
    }
    if (m_ownTree)
        ::fchmod(walk.fd(), S_IRWXU);
    if (const int error = DirectoryListing::readEntries(walk.fd(), m_entries))
        fail(error, walk.pathOf());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        removeEntry(walk, m_entries.name(i), m_entries.type(i));
    return Step::Continue;
}

void TWTreeRemoval::removeEntry(TWFolderWalk &walk, const char *name, unsigned char type)
{
    if (m_onlyCopied) {
        // Only what was copied and is as it was then: a file renamed in, or
        // written to, since the copy stays.
        const TWItemIdentity now = TWItemIdentity::at(walk.fd(), name);
        if (!now.ok()) {
            if (now.error != ENOENT)
                fail(now.error, walk.pathOf(name));
            return;
        }
        // A folder is handed to the walk, which enters it and removes it in leave once it is
        // empty.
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
    } else if (type == DT_DIR) {
        walk.addFolder(name);
        return;
    } else if (type == DT_UNKNOWN) {
        const TWItemIdentity now = TWItemIdentity::at(walk.fd(), name);
        if (now.ok() && now.isFolder()) {
            walk.addFolder(name);
            return;
        }
    }
    // unlinkat without AT_REMOVEDIR fails with EISDIR on a folder, so a name that became a folder
    // after the listing is caught here.
    if (::unlinkat(walk.fd(), name, 0) == 0 || errno == ENOENT)
        return;
    if (errno == EISDIR && !m_onlyCopied)
        walk.addFolder(name); // a folder now: inside the tree being removed, so it goes too
    else if (errno == EBUSY)
        fail(FileOpFailure::kMountedHere, walk.pathOf(name)); // a file with something mounted on it
    else
        fail(errno == EISDIR ? FileOpFailure::kChangedSinceScan : errno, walk.pathOf(name));
}

Step TWTreeRemoval::cannotOpen(TWFolderWalk &walk, const char *name, int error)
{
    if (error == ENOENT)
        return Step::Continue;
    if ((error == ELOOP || error == ENOTDIR) && !m_onlyCopied) {
        // Swapped for a link or a file since the listing: remove that, never what it points to.
        if (::unlinkat(walk.fd(), name, 0) != 0 && errno != ENOENT)
            fail(errno, walk.pathOf(name));
        return Step::Continue;
    }
    fail(error == ELOOP || error == ENOTDIR ? FileOpFailure::kChangedSinceScan : error, walk.pathOf(name));
    return Step::Continue;
}

Step TWTreeRemoval::leave(TWFolderWalk &walk)
{
    if (walk.depth() == 0) {
        // The item's own name may have been given to another folder while its
        // content went: only the folder that was emptied goes.
        const TWItemIdentity now = TWItemIdentity::at(walk.parentFd(), walk.name());
        // Gone is silent; another error or a different item is reported; in every case the name is
        // left in place.
        if (!now.ok() || !now.sameItem(walk.device(), walk.inode())) {
            if (!now.ok() && now.error != ENOENT)
                fail(now.error, walk.pathOf());
            else if (now.ok())
                fail(FileOpFailure::kChangedSinceScan, walk.pathOf());
            return Step::Continue;
        }
    }
    walk.closeCurrent();
    // A folder that kept an item which could not or must not go fails here with ENOTEMPTY, but
    // fail keeps the earlier error for that item.
    if (::unlinkat(walk.parentFd(), walk.name(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        fail(errno, walk.pathOf());
    return Step::Continue;
}

void TWTreeRemoval::fail(int error, const QByteArray &path)
{
    // Later failures are dropped, so the message names the first item that could not be removed.
    if (m_result.ok())
        m_result = FileOpFailure::of(error, path, whatFailed());
}
