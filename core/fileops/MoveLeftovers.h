#pragma once

#include "fileops/SweepLock.h"

#include <QByteArray>

namespace tarnwick {

// The temporary items of moves across file systems in one destination folder.
// While it lives, this holds the folder's lock shared (SweepLock), as every
// move into the folder does while it has a temporary item there; on the way
// in, if it can take the lock alone (no other move into that folder is
// running, in this process or another), it first removes the temporary items
// a killed move left behind: only names of ours (.tarnwick-move- and the
// random part), only items this user owns. Made by the move, on its thread.
class MoveLeftovers
{
public:
    explicit MoveLeftovers(int destinationFd);

    // A fresh temporary name of ours.
    static QByteArray temporaryName();
    static bool isTemporaryName(const char *name);

private:
    static void sweep(int folderFd);

    SweepLock m_lock;
};

} // namespace tarnwick
