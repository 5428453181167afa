#pragma once

#include "fileops/FileOpResult.h"
#include "fileops/ScannedItem.h"

#include <QByteArray>

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

class Exclusions;

// Moves scanned items to the desktop's Trash, where the file managers list
// them and can put them back. An item on the file system of the home trash
// ($XDG_DATA_HOME/Trash) goes there; any other goes to the trash at the top of
// its own file system: $topdir/.Trash/$uid when $topdir/.Trash is a real
// folder with the sticky bit, else $topdir/.Trash-$uid. The record of where
// it came from (info/NAME.trashinfo) is written first, under a name no other
// item has, and only then is the item renamed into files/NAME without
// replacing anything; when that fails the record goes again and the item
// stays where it was. A folder with another file system mounted anywhere
// inside it is refused before anything is written: the rename would carry
// the mount into the Trash. Nothing is ever copied or removed for good: an item that
// cannot reach a trash of its own file system stays and is reported. Like the
// other file operations it acts only on the item the scan saw (reached from
// its root name by name, same device and inode). Runs on the calling thread.
namespace Trash {

// With exclusions, an item they exclude, or a folder holding anything they
// exclude, is refused before anything is written.
FileOpResult trashPath(const ScannedItem &item, const Exclusions *exclusions = nullptr);

// Moves many items to the Trash with one flush of their records: add()
// checks each item as trashPath does and writes its record; flush() makes
// every record written since durable at once (one sync of each Trash's file
// system; a lone record is flushed by itself) and only then renames the
// items, in the order added. So a record is on disk before its item moves,
// as for a single item, and a crash between the two leaves only records whose
// item never left. The Trash folders stay open across flushes. A record whose
// item cannot move is taken back; so are the records of items that never
// move because the caller stopped, or because the batch goes unflushed.
// Made and used on one thread, the one that trashes.
class Batch
{
public:
    // Asked right before the item moves: a result stops it there (the record
    // taken back) and is its outcome.
    using Check = std::function<std::optional<FileOpResult>()>;
    // Takes the outcome of the item added with tag; false ends the flush,
    // the items after it left where they are, with no outcome.
    using Take = std::function<bool(std::size_t tag, FileOpResult result)>;

    explicit Batch(const Exclusions *exclusions = nullptr);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    void add(std::size_t tag, const ScannedItem &item, Check beforeMove = {});
    // An item refused before it reached the Trash: its outcome keeps its
    // place among the others.
    void addSettled(std::size_t tag, FileOpResult result);
    // Items added since the last flush.
    std::size_t size() const;
    void flush(const Take &take);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// $XDG_DATA_HOME/Trash, the trash of the home's file system.
QByteArray homeTrash();

// A path as a trash record keeps it: every byte but the unreserved ones of
// URIs and '/' percent-encoded, so names that are not UTF-8 survive.
QByteArray encodedPath(const QByteArray &path);
// The whole record: the group, the encoded path and the local time of
// deletion as YYYY-MM-DDThh:mm:ss.
QByteArray infoText(const QByteArray &encodedOriginalPath, std::time_t deletedAt);
// The name an item takes in files/ at the given attempt (1 is its own name,
// then "name.2.ext", "name.3.ext", ...), short enough that its record's name
// still fits the file system.
QByteArray trashNameOf(const QByteArray &name, int attempt);

// Takes the line of trashName (a name in files/) out of the directorysizes
// file of the trash folder trashFd, rewritten whole; a missing file stays
// missing. For an item taken back out of the Trash.
void forgetFolderSize(int trashFd, const QByteArray &trashName);

} // namespace Trash

} // namespace tarnwick
