#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

struct TWItemIdentity;

// An item as the scan saw it: the root the scan started from, as it was given
// (a root that is a symbolic link is followed, the root only), the item's
// path below that root as raw bytes, and the device and inode of its status.
// Removal and move reach the item from the root one name at a time and act
// only on this device and inode. A plain value; any thread.
struct TWScannedItem
{
    QByteArray root;
    QByteArray relativePath; // names below root joined by '/'; never "." or ".."
    quint64 device = 0;
    quint64 inode = 0;
    // When the item the scan saw came into being (ms), where its file system
    // keeps birth times. A file deleted and another made under its name may
    // get the same inode number; its birth time tells them apart.
    std::optional<qint64> birthMs;

    // Whether now is the item the scan saw: the same device and inode and,
    // where both are known, the same birth time.
    bool sameAs(const TWItemIdentity &now) const;

    // root and relativePath joined, for messages.
    QByteArray path() const;

    // The item at path as it is now, its parent folder taken as the root: for
    // callers that have no scan (tests, benchmarks). Nothing at path gives
    // device and inode 0, which no item has.
    static TWScannedItem ofPath(const QByteArray &path);
};
