/*
 * Decides whether a clean-up may touch an item under the settings' exclusions. Static helpers test
 * one item or one entry and word the refusals. check() opens the folder, confirms it is the
 * scanned item, and runs a FolderWalk with this object as visitor. enter() lists each folder,
 * tests every entry and hands subfolders to the walk. The first refusal is kept in m_result, stops
 * the walk, and is what check() returns.
 */
#include "fileops/ExcludedInside.h"

#include "fileops/ComponentWalk.h"
#include "fileops/FileOpFailure.h"
#include "fileops/UniqueFd.h"
#include "support/Translations.h"

#include <cerrno>
#include <dirent.h>
#include <string_view>

namespace tarnwick {

using Step = FolderWalk::Step;

namespace {

std::string_view viewOf(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

bool ExcludedInside::excludesItem(const Exclusions &exclusions, const ScannedItem &item)
{
    // The path is held in a local so the view made from it stays valid through the call.
    const QByteArray path = item.path();
    return exclusions.excludesItem(viewOf(item.root), viewOf(path));
}

FileOpResult ExcludedInside::refusal(const QByteArray &path, const QString &what)
{
    return FileOpFailure::of(FileOpFailure::kExcluded, path, what,
                             Translations::localized("excluded from clean-ups"));
}

FileOpResult ExcludedInside::holderRefusal(const QByteArray &path, const QString &what)
{
    return FileOpFailure::of(FileOpFailure::kExcluded, path, what,
                             Translations::localized("something inside is excluded from clean-ups"));
}

bool ExcludedInside::excludesEntry(const Exclusions &exclusions, FolderWalk &walk, const char *name, bool isFolder)
{
    if (exclusions.excludesName(name))
        return true;
    // Only folders are tested by path, and their path is built only when some folder exclusion
    // exists.
    return isFolder && !exclusions.folders().isEmpty() && exclusions.excludesPath(viewOf(walk.pathOf(name)));
}

FileOpResult ExcludedInside::check(int parentFd, const char *name, const ItemIdentity &item, const QByteArray &path,
                                   const QString &what)
{
    // Reset so a second check() on the same object does not return the previous refusal, since
    // refuse() keeps only the first one.
    m_result = FileOpResult::success();
    m_path = path;
    m_what = what;
    ItemIdentity opened;
    UniqueFd fd = ComponentWalk::openChildFolder(parentFd, name, item.device, &opened);
    if (!fd.valid()) {
        const int error = fd.error();
        // Errors isChangedPath accepts become kChangedSinceScan, except EXDEV, which is passed on
        // and so worded as a mount.
        return FileOpFailure::of(ComponentWalk::isChangedPath(error) && error != EXDEV
                                     ? FileOpFailure::kChangedSinceScan
                                     : error,
                                 path, what);
    }
    // The name may now lead to another item than the scan saw; comparing with item catches that
    // before anything is walked.
    if (!opened.sameItem(item))
        return FileOpFailure::of(FileOpFailure::kChangedSinceScan, path, what);
    const int outcome = m_walk.run(path, parentFd, name, fd.get(), opened, *this);
    // ECANCELED and a failure already recorded are left as they are; any other nonzero outcome is
    // reported at the walk's failedPath().
    if (outcome != 0 && outcome != ECANCELED && m_result.ok())
        m_result = FileOpFailure::of(outcome, m_walk.failedPath(), what);
    return m_result;
}

Step ExcludedInside::enter(FolderWalk &walk)
{
    if (const int error = DirectoryListing::readEntries(walk.fd(), m_entries))
        return refuse(FileOpFailure::of(error, walk.pathOf(), m_what));
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const char *name = m_entries.name(i);
        bool isFolder = m_entries.type(i) == DT_DIR;
        // Only when the listing gives no type is a status taken; an entry gone meanwhile counts as
        // no folder rather than a failure.
        if (m_entries.type(i) == DT_UNKNOWN) {
            const ItemIdentity entry = ItemIdentity::at(walk.fd(), name);
            if (!entry.ok() && entry.error != ENOENT)
                return refuse(FileOpFailure::of(entry.error, walk.pathOf(name), m_what));
            isFolder = entry.ok() && entry.isFolder();
        }
        if (excludesEntry(m_exclusions, walk, name, isFolder))
            return refuse(holderRefusal(m_path, m_what));
        if (isFolder)
            walk.addFolder(name);
    }
    return Step::Continue;
}

Step ExcludedInside::cannotOpen(FolderWalk &walk, const char *name, int error)
{
    // Gone is nothing inside; a mount is the mount check's to refuse. Any
    // other folder that cannot be looked into may hold anything.
    if (error == ENOENT || error == EXDEV)
        return Step::Continue;
    // ELOOP or ENOTDIR mean the name is now a link or no folder, so it reads as changed since the
    // scan.
    return refuse(FileOpFailure::of(error == ELOOP || error == ENOTDIR ? FileOpFailure::kChangedSinceScan : error,
                                    walk.pathOf(name), m_what));
}

Step ExcludedInside::leave(FolderWalk &)
{
    return Step::Continue;
}

Step ExcludedInside::refuse(FileOpResult result)
{
    // Only the first refusal is kept; Stop ends the walk.
    if (m_result.ok())
        m_result = std::move(result);
    return Step::Stop;
}

} // namespace tarnwick
