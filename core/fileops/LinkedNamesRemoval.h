#pragma once

#include "fileops/CopiedItems.h"
#include "fileops/FileOpResult.h"
#include "fileops/ItemIdentity.h"

#include <QByteArray>

namespace tarnwick {

// Takes from the source of a move the names of every file that had several
// names inside the moved folder, before the rest of the source goes: all names
// of a file are checked unchanged since the copy first, then all go, since
// removing one changes the file's change time and a check name by name would
// call the others changed. A name reached through a folder that was not
// copied, or of a file that changed, stays for the removal of the rest to
// report. Stateless; runs on the move's thread.
namespace LinkedNamesRemoval {

// The moved folder is name in the open folder parentFd, verified to be item;
// path names it in messages. OK, or the first name that could not be removed.
FileOpResult remove(int parentFd, const char *name, const ItemIdentity &item, const CopiedItems &copied,
                    const QByteArray &path);

} // namespace LinkedNamesRemoval

} // namespace tarnwick
