#pragma once

#include "platform/FileOpResult.h"

#include <QByteArray>

// The two clean-up operations on the file system, and the rename that never
// replaces, which they and the defaults file share. Paths are raw bytes. They
// run on whatever thread calls them and block until done.
namespace KTFileManager_FileHandle {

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

// Removes the item at path permanently, a folder with everything inside it. A
// symbolic link is removed as a link; nothing it points to is ever touched, also
// not for links inside a folder being removed. Nothing at path counts as removed.
// On failure it goes on with the rest and reports the first item it could not
// remove.
FileOpResult removePath(const QByteArray &path);

// Moves the item at source into destinationFolder under its own name. Never
// replaces an existing name. Across file systems the item is copied under a
// temporary name, flushed to disk, renamed into place and only then removed
// from its source. On failure the source is whole and nothing partial is left
// in the destination.
FileOpResult movePath(const QByteArray &source, const QByteArray &destinationFolder);

} // namespace KTFileManager_FileHandle
