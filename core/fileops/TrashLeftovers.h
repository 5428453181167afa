#pragma once

#include "fileops/SweepLock.h"

#include <QByteArray>

#include <ctime>
#include <utility>
#include <vector>

namespace tarnwick {

// The records a batch of trashing may leave in a Trash when its process dies
// after flushing them and before moving their items: records of items that
// never left, which some file managers list as trashed. Before a batch's
// records are flushed, their names and inodes are noted in a file of ours in
// the Trash folder (.tarnwick-batch- and a random part), flushed with them,
// and the note goes once the items moved. While it lives this holds the
// Trash folder's lock shared (SweepLock), as every batch into that Trash
// does; on the way in, if it can take the lock alone, it sweeps the notes of
// killed batches: a noted record goes only while it is still the file noted
// (same inode), this user's, older than kSettledSeconds, and files/ holds
// nothing under its name. A record another program may be writing right now
// (they too write the record before the move) is never one of ours, and a
// record whose item is in the Trash always stays. A note goes when none of
// its records is left undecided. Made by a Trash batch, on its thread.
class TrashLeftovers
{
public:
    // How old a noted record must be to be swept: no batch takes that long
    // between its records and its moves.
    static constexpr std::time_t kSettledSeconds = 10 * 60;

    // trashFd is the Trash folder, holding files/ and info/; it stays open
    // while this lives.
    explicit TrashLeftovers(int trashFd);

    // Notes records (names in info/ with their inodes) before they are
    // flushed, replacing any earlier note of this batch; without the lock
    // nothing is noted, so nothing of them is ever swept.
    void note(const std::vector<std::pair<QByteArray, quint64>> &records);
    // The noted records are settled: their items moved, or they went.
    void settled();

private:
    static void sweep(int trashFd);

    int m_trashFd;
    SweepLock m_lock;
    QByteArray m_note; // its name; empty when none is written
};

} // namespace tarnwick
