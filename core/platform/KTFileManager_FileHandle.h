#pragma once

#include "platform/FileOpResult.h"

#include <QByteArray>

// The two clean-up operations on the file system. Paths are raw bytes. They run
// on whatever thread calls them and block until done.
namespace KTFileManager_FileHandle {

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
