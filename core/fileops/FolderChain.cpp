/*
 * Opens a chain of names below dirFd one at a time, creating each missing folder first and never
 * following a link, and stops at the first name that fails.
 */
#include "fileops/FolderChain.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace FolderChain {

UniqueFd openMaking(int dirFd, const QByteArrayList &names, qsizetype *failedAt)
{
    // Works on a duplicate, so replacing current never closes the caller's dirFd; with no names,
    // the duplicate itself is returned.
    UniqueFd current = UniqueFd::fromCall(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    for (qsizetype i = 0; i < names.size() && current.valid(); ++i) {
        const char *name = names[i].constData();
        if (names[i].isEmpty() || names[i] == "." || names[i] == ".." || names[i].contains('/')) {
            current = UniqueFd::failed(EINVAL);
        } else {
            // Made first, so a folder another process makes meanwhile is
            // taken as found; what is there is then opened as it is.
            if (::mkdirat(current.get(), name, 0777) != 0 && errno != EEXIST) {
                current = UniqueFd::failed(errno);
            } else {
                UniqueFd next = UniqueFd::fromCall(
                    ::openat(current.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                // A link opened with O_NOFOLLOW and O_DIRECTORY can answer ENOTDIR; a check
                // without following tells it apart and reports ELOOP.
                if (!next.valid() && next.error() == ENOTDIR) {
                    struct stat sb;
                    if (::fstatat(current.get(), name, &sb, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(sb.st_mode))
                        next = UniqueFd::failed(ELOOP);
                }
                current = std::move(next);
            }
        }
        // A failure ends the loop, so failedAt keeps this index; for names a, b where a is a plain
        // file, it is 0.
        if (!current.valid() && failedAt)
            *failedAt = i;
    }
    return current;
}

} // namespace FolderChain

} // namespace tarnwick
