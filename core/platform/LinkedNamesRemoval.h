#pragma once

#include "platform/FileOpResult.h"
#include "platform/TWCopiedItems.h"
#include "platform/TWItemIdentity.h"

#include <QByteArray>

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
FileOpResult remove(int parentFd, const char *name, const TWItemIdentity &item, const TWCopiedItems &copied,
                    const QByteArray &path);

} // namespace LinkedNamesRemoval
