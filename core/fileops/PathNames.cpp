/*
 * Puts a trashed or moved item back at its original path, and first checks that the item at the
 * placed path is still the recorded one (reachPlaced, isPlaced). Both routes open the original's
 * folder from "/" through FolderChain, refuse when the name is already taken there, rename without
 * replacing, and then check the renamed item again, renaming it back if it does not match.
 * fromTrash also needs the trash record's Path to name the original, and removes that record only
 * once the item is back. fromFolder falls back to a MoveBatch when the rename crosses file
 * systems. failure() gives the common errors put-back wording.
 */
#include "fileops/PathNames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <sys/stat.h>

namespace tarnwick {

namespace PathNames {

QByteArray withoutTrailingSlashes(QByteArray path)
{
    // Stops at one byte, so "/" and "//" both end as "/"; an empty path stays empty.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

QByteArray parentOf(const QByteArray &path)
{
    const QByteArray trimmed = withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf('/');
    if (slash < 0)
        return ".";
    // "/a//b": the slashes before the name belong to no name.
    return slash == 0 ? QByteArray("/") : withoutTrailingSlashes(trimmed.left(slash));
}

QByteArray baseNameOf(const QByteArray &path)
{
    const QByteArray trimmed = withoutTrailingSlashes(path);
    // lastIndexOf gives -1 for a bare name, so mid(0) returns all of it: "a" gives "a".
    return trimmed == "/" ? QByteArray() : trimmed.mid(trimmed.lastIndexOf('/') + 1);
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    // An empty folder does not end with '/', so it gives "/" + name.
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QByteArray nearestExistingFolder(const QByteArray &path)
{
    QByteArray current = withoutTrailingSlashes(path);
    if (current.isEmpty())
        return ".";
    // Ends because each parentOf() step shortens the path until it reaches "/" or ".", whose
    // parent is itself.
    for (;;) {
        struct stat sb;
        if (::stat(current.constData(), &sb) == 0 && S_ISDIR(sb.st_mode))
            return current;
        const QByteArray parent = parentOf(current);
        // "/" or "." that is no folder (a vanished current folder): nothing above.
        if (parent == current)
            return current;
        current = parent;
    }
}

int makeFolders(const QByteArray &path, QByteArray *failedAt)
{
    const QByteArray whole = withoutTrailingSlashes(path);
    struct stat sb;
    // Most calls find the folder there already: one look, no mkdir.
    if (whole.isEmpty() || (::stat(whole.constData(), &sb) == 0 && S_ISDIR(sb.st_mode)))
        return 0;
    // The search starts at index 1 so that an absolute path's first step is "/a", not the empty
    // name before its leading slash: "/a/b" makes "/a", then "/a/b" once no slash is left.
    for (qsizetype slash = whole.indexOf('/', 1);; slash = whole.indexOf('/', slash + 1)) {
        const QByteArray step = slash < 0 ? whole : whole.left(slash);
        if (::mkdir(step.constData(), S_IRWXU) != 0) {
            int error = errno;
            // An existing name counts as made only when it is a folder: a file there gives
            // ENOTDIR, and a failed stat gives its own errno.
            if (error == EEXIST)
                error = ::stat(step.constData(), &sb) != 0 ? errno : S_ISDIR(sb.st_mode) ? 0 : ENOTDIR;
            if (error != 0) {
                if (failedAt)
                    *failedAt = step;
                return error;
            }
        }
        if (slash < 0)
            return 0;
    }
}

QByteArray ofOpen(int fd)
{
    char buffer[PATH_MAX + 1];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    // A length that fills the buffer may be cut short, and a target not starting with '/' names no
    // file (a pipe or socket is named like "pipe:[...]").
    if (n <= 0 || std::size_t(n) >= sizeof buffer || buffer[0] != '/')
        return {};
    return QByteArray(buffer, n);
}

QByteArray linkTarget(const QByteArray &path)
{
    // A link holds at most PATH_MAX bytes; one that fills the buffer may
    // hold more, so the buffer grows until the target fits.
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(path.constData(), target.data(), std::size_t(target.size()));
        if (length < 0)
            return {};
        if (length < target.size()) {
            target.truncate(qsizetype(length));
            return target;
        }
        // Doubling from PATH_MAX (4096 on Linux) stops once the buffer has reached 1 MiB, 256
        // times that, and gives empty.
        if (target.size() >= (1 << 20))
            return {};
        target.resize(target.size() * 2);
    }
}

std::optional<QByteArray> resolved(const QByteArray &path)
{
    char *real = ::realpath(path.constData(), nullptr);
    if (!real)
        return std::nullopt;
    QByteArray out(real);
    // Given no buffer, realpath allocates the result with malloc, so it is freed once copied.
    std::free(real);
    return out;
}

} // namespace PathNames

} // namespace tarnwick
