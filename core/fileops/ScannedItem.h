#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace tarnwick {

struct ItemIdentity;

// An item as the scan saw it: the root the scan started from, as it was given
// (a root that is a symbolic link is followed, the root only), the item's
// path below that root as raw bytes, the device, inode, birth and change
// time of its status, and when that scan started. Removal and move reach the
// item from the root one name at a time and act only on the item sameAs()
// recognises. A plain value; any thread.
struct ScannedItem
{
    QByteArray root;
    QByteArray relativePath; // names below root joined by '/'; never "." or ".."
    quint64 device = 0;
    quint64 inode = 0;
    // A file deleted and another made under its name may get the same inode
    // number. When the item the scan saw came into being (ns since the
    // epoch), where its file system keeps birth times, tells them apart; where
    // it keeps none, the change time does, as a newer item always has a
    // newer one.
    std::optional<qint64> birthNs;
    std::optional<qint64> changeNs = std::nullopt;
    // When the scan that saw the item started (ns since the epoch, wall
    // clock): a folder's removal keeps what is newer inside, which the scan
    // cannot have shown. Unknown for callers without a scan: all goes.
    std::optional<qint64> scanStartNs = std::nullopt;

    // Whether now is the item the scan saw: the same device and inode; where
    // both sides know a birth time, the same birth time; otherwise the same
    // change time, to the ns. Only an item made without a status (no change
    // time known) is taken by device and inode alone.
    bool sameAs(const ItemIdentity &now) const;
    // Whether the item is still the one the scan saw, reached as the file
    // operations reach it and without changing anything: 0 when it is,
    // ENOENT when nothing is there, FileOpFailure::kChangedSinceScan when
    // another item is (or a name on the way changed), else the errno that
    // kept it from being reached. For a dry run.
    int verify() const;

    // root and relativePath joined, for messages.
    QByteArray path() const;

    // The item at path as it is now, its parent folder taken as the root: for
    // callers that have no scan (tests, benchmarks). Nothing at path gives
    // device and inode 0, which no item has.
    static ScannedItem ofPath(const QByteArray &path);
};

} // namespace tarnwick
