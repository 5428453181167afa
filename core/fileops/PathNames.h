#pragma once

#include <QByteArray>

#include <optional>

namespace tarnwick {

// Small helpers on raw path bytes: the parent, the last name, joining, the
// nearest folder that exists, the path of an open item or with its links
// resolved, and making folders. Lexical apart from nearestExistingFolder(),
// ofOpen(), linkTarget(), resolved() and makeFolders(), which use the file system; "."
// and ".." are never resolved. Any thread.
namespace PathNames {

// The path without trailing slashes; "/" (and "//") stays "/".
QByteArray withoutTrailingSlashes(QByteArray path);

// The folder that holds path: "/a/b/" gives "/a", "/a" gives "/", "/" gives
// "/", and a name without a slash ("a", or "") is in the current folder, ".".
QByteArray parentOf(const QByteArray &path);

// The last name of path, trailing slashes ignored: "/a/b/" gives "b"; "/"
// has none and gives "".
QByteArray baseNameOf(const QByteArray &path);

// folder + "/" + name, without doubling a slash folder already ends with.
QByteArray joined(const QByteArray &folder, const QByteArray &name);

// path itself when it is a folder (links followed), else its nearest
// ancestor that is one: "/" at worst for an absolute path, "." for a
// relative one. What tells the file system of an item that may not exist yet.
QByteArray nearestExistingFolder(const QByteArray &path);

// The path of the open item fd as the kernel names it now, links resolved;
// empty when it has none it can give (longer than PATH_MAX, or no path such
// as an unlinked item's).
QByteArray ofOpen(int fd);

// What the symbolic link at path holds, as it holds it (readlink: maybe
// relative, never resolved); empty when path is no link or cannot be read.
QByteArray linkTarget(const QByteArray &path);

// path with every link and "." and ".." resolved (realpath), or nothing when
// it cannot be, with errno telling why.
std::optional<QByteArray> resolved(const QByteArray &path);

// Makes path and every missing folder above it, each new one readable by its
// owner only ("mkdir -p" with mode 0700); links on the way are followed.
// Answers 0, or the errno of the step that failed (ENOTDIR where a name on
// the way is not a folder), and then failedAt, when given, takes its path.
int makeFolders(const QByteArray &path, QByteArray *failedAt = nullptr);

} // namespace PathNames

} // namespace tarnwick
