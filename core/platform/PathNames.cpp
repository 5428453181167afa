/*
 * Path arithmetic on '/'-separated byte strings, plus one walk up the real file system to the
 * nearest folder that exists. parentOf and baseNameOf both trim trailing slashes first, so "a/b/"
 * splits into "a" and "b", and a path without a slash has "." as its parent.
 */
#include "platform/PathNames.h"

#include <sys/stat.h>

namespace PathNames {

QByteArray withoutTrailingSlashes(QByteArray path)
{
    // Stops at one byte, so "/" and "//" both become "/" rather than empty.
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
    return trimmed == "/" ? QByteArray() : trimmed.mid(trimmed.lastIndexOf('/') + 1);
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QByteArray nearestExistingFolder(const QByteArray &path)
{
    QByteArray current = withoutTrailingSlashes(path);
    if (current.isEmpty())
        return ".";
    // For "/a/b/c" where only "/a" exists, the stat fails on "/a/b/c" and on "/a/b", and "/a" is
    // returned.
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

} // namespace PathNames
