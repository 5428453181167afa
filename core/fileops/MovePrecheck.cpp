/*
 * Checks before a move that the item, and for a folder everything beneath it, can be taken from
 * where it is: each holding folder writable and searchable, sticky folders allowing this user, and
 * no socket or device. check tests the item itself, then hands a folder to FolderWalk, which calls
 * enter, cannotOpen and leave on this object. The first refusal is kept in m_result and stops the
 * walk.
 */
#include "fileops/MovePrecheck.h"

#include "fileops/ComponentWalk.h"
#include "fileops/ExcludedInside.h"
#include "fileops/FileOpFailure.h"
#include "fileops/UniqueFd.h"
#include "support/Translations.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarnwick {

using Step = FolderWalk::Step;

namespace {

bool hasFownerCapability()
{
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return ::geteuid() == 0;
    // CAP_FOWNER lets a process remove entries of others in a sticky folder.
    return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

bool isSpecial(unsigned mode)
{
    return S_ISSOCK(mode) || S_ISCHR(mode) || S_ISBLK(mode);
}

// Write and search in a folder are what removing an entry from it takes.
int writableFolder(int fd)
{
    // AT_EACCESS tests with the effective ids.
    return ::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

} // namespace

bool MovePrecheck::stickyAllows(const ItemIdentity &folder, const ItemIdentity &item)
{
    // Example: in a folder of mode 1777, an item of another user is refused unless the folder is
    // ours or CAP_FOWNER is held.
    if (!(folder.mode & S_ISVTX))
        return true;
    const uid_t me = ::geteuid();
    return item.uid == me || folder.uid == me || hasFownerCapability();
}

FileOpResult MovePrecheck::check(int parentFd, const char *name, const ItemIdentity &item, const QByteArray &path)
{
    m_result = FileOpResult::success();
    m_path = path;
    const ItemIdentity parent = ItemIdentity::ofOpen(parentFd);
    if (!parent.ok()) {
        refuse(parent.error, path);
        return m_result;
    }
    if (const int error = writableFolder(parentFd)) {
        refuse(error, path);
        return m_result;
    }
    if (!stickyAllows(parent, item)) {
        refuse(EPERM, path);
        return m_result;
    }
    if (isSpecial(item.mode)) {
        refuse(EOPNOTSUPP, path);
        return m_result;
    }
    if (!item.isFolder())
        return m_result;

    ItemIdentity opened;
    UniqueFd fd = ComponentWalk::openChildFolder(parentFd, name, parent.device, &opened);
    if (!fd.valid()) {
        // EXDEV keeps its own errno rather than being read as a changed path.
        refuse(ComponentWalk::isChangedPath(fd.error()) && fd.error() != EXDEV ? FileOpFailure::kChangedSinceScan
                                                                                  : fd.error(),
               path);
        return m_result;
    }
    if (!opened.sameItem(item)) {
        refuse(FileOpFailure::kChangedSinceScan, path);
        return m_result;
    }
    const int outcome = m_walk.run(path, parentFd, name, fd.get(), opened, *this, -1, &m_isStop);
    // The walk stopped with no refusal kept is reported as kStopped; after a refusal, that refusal
    // stands.
    if (outcome == ECANCELED && m_result.ok())
        refuse(FileOpFailure::kStopped, path);
    else if (outcome != 0 && outcome != ECANCELED)
        refuse(outcome, m_walk.failedPath());
    return m_result;
}

FileOpResult MovePrecheck::insideItself(const QByteArray &path)
{
    return FileOpFailure::of(EINVAL, path, Translations::localized("Could not move"),
                             Translations::localized("it cannot go inside itself"));
}

Step MovePrecheck::enter(FolderWalk &walk)
{
    if (m_destination && m_destination->contains(walk.device(), walk.inode())) {
        if (m_result.ok())
            m_result = insideItself(m_path);
        return Step::Stop;
    }
    if (const int error = DirectoryListing::readEntries(walk.fd(), m_entries))
        return refuse(error, walk.pathOf());
    if (m_entries.size() == 0)
        return Step::Continue; // an empty folder goes with its parent's permission alone
    // Checked only for a folder with entries, since each entry is unlinked from it.
    if (const int error = writableFolder(walk.fd()))
        return refuse(error, walk.pathOf());
    const ItemIdentity self = ItemIdentity::ofOpen(walk.fd());
    if (!self.ok())
        return refuse(self.error, walk.pathOf());
    const bool sticky = (self.mode & S_ISVTX) != 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const char *name = m_entries.name(i);
        const unsigned char type = m_entries.type(i);
        // An entry with a known type is tested for exclusion before any status; DT_UNKNOWN waits
        // for the status to tell whether it is a folder.
        if (type != DT_UNKNOWN && holdsExcluded(walk, name, type == DT_DIR))
            return Step::Stop;
        // Outside a sticky folder a subfolder needs no status here: the walk opens it and checks
        // it in its own enter.
        if (type == DT_DIR && !sticky) {
            walk.addFolder(name);
            continue;
        }
        // Outside a sticky folder an ordinary known type needs no status; sockets, devices,
        // unknown types and every entry of a sticky folder do.
        if (type != DT_UNKNOWN && type != DT_SOCK && type != DT_CHR && type != DT_BLK && !sticky)
            continue;
        const ItemIdentity entry = ItemIdentity::at(walk.fd(), name);
        if (!entry.ok()) {
            // An entry gone since the listing needs no check.
            if (entry.error == ENOENT)
                continue;
            return refuse(entry.error, walk.pathOf(name));
        }
        if (type == DT_UNKNOWN && holdsExcluded(walk, name, entry.isFolder()))
            return Step::Stop;
        if (isSpecial(entry.mode))
            return refuse(EOPNOTSUPP, walk.pathOf(name));
        if (!stickyAllows(self, entry))
            return refuse(EPERM, walk.pathOf(name));
        // Folders found by status, in a sticky folder or of unknown type, are queued here.
        if (entry.isFolder())
            walk.addFolder(name);
    }
    return Step::Continue;
}

Step MovePrecheck::cannotOpen(FolderWalk &walk, const char *name, int error)
{
    // A folder gone since the listing is skipped; a link or non-folder in its place is a changed
    // path.
    if (error == ENOENT)
        return Step::Continue;
    return refuse(error == ELOOP || error == ENOTDIR ? FileOpFailure::kChangedSinceScan : error, walk.pathOf(name));
}

Step MovePrecheck::leave(FolderWalk &)
{
    return Step::Continue;
}

bool MovePrecheck::holdsExcluded(FolderWalk &walk, const char *name, bool isFolder)
{
    if (!m_exclusions || !ExcludedInside::excludesEntry(*m_exclusions, walk, name, isFolder))
        return false;
    if (m_result.ok())
        m_result = ExcludedInside::holderRefusal(m_path, Translations::localized("Could not move"));
    return true;
}

Step MovePrecheck::refuse(int error, const QByteArray &path)
{
    // Every refusal keeps only the first failure and stops the walk, as insideItself and
    // holdsExcluded do.
    if (m_result.ok())
        m_result = FileOpFailure::of(error, path, Translations::localized("Could not move"));
    return Step::Stop;
}

} // namespace tarnwick
