#pragma once

#include "fileops/FileOpResult.h"

#include <QByteArray>

#include <atomic>
#include <optional>

namespace tarnwick {

// Puts an item a clean-up trashed or moved back where it came from, and only
// that item: what is at placedAt must still have the device and inode the
// clean-up recorded (and its birth time, where both sides know one: a later
// item may get the same inode number). Nothing is ever renamed over an existing item. The
// folders above the original path are made again where missing (mode 0777
// less the umask), one name at a time without following a link. The
// answers, besides success and the errno of a step that failed:
// ENOENT, nothing at placedAt (the Trash was emptied, the item moved on);
// FileOpFailure::kChangedSinceScan, another item is there, or the Trash's
// record of it names another place; EEXIST, something is at the original
// path now, and the item stays where it is. Runs on the calling thread.
namespace PutBack {

// What a clean-up placed, as its record keeps it.
struct Placed
{
    QByteArray path;
    quint64 device = 0;
    quint64 inode = 0;
    std::optional<qint64> birthNs;
};

// A trashed item: files/NAME renamed back, and only after that its record
// (infoPath) and its line in the trash's directorysizes removed. The record's
// Path must name original.
FileOpResult fromTrash(const Placed &placed, const QByteArray &infoPath, const QByteArray &original);
// A moved item: renamed back within a file system, else moved back as any
// move is (copied, flushed, and only then removed from placedAt).
FileOpResult fromFolder(const Placed &placed, const QByteArray &original, const std::atomic<bool> &isStop);

// The original path a trash record names: its Path decoded, made absolute
// against the top of the trash's file system for a trash of a volume.
// Empty when the record has none.
QByteArray originalInRecord(const QByteArray &infoText, const QByteArray &infoPath);

} // namespace PutBack

} // namespace tarnwick
