#pragma once

#include "model/FileRecord.h"
#include "model/PathNode.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarnwick {

class CategoryTable;
class EnclosingFolders;
class ResultSearch;

// Keeps a category table's folders true to what a clean-up leaves in them.
// When records leave the lists, every folder record above them (listed or
// hidden by a search, in any list: the lists share the records) loses their
// bytes, each byte once; a folder they left empty on disk joins Empty
// Folders; and the bytes under the scanned folders are kept as a running
// total, so nothing walks every record per batch. A record's folders are
// found through the path nodes a scan shares between a folder's record and
// what is inside it, by an index from node to folder record made the first
// time records leave; records made from paths alone share no nodes and keep
// their sizes. Owned by ResultList, one per table and cleared with it; UI
// thread.
class FolderSizes
{
public:
    // Bytes under roots, each byte once: the sizes of the records of the
    // file-type lists, listed or hidden, directly inside a root (a folder's
    // size already holds what is below it).
    static qint64 bytesUnderRoots(const CategoryTable &table, const std::vector<QByteArray> &roots);

    // bytesUnderRoots of the table's scanned folders: counted the first time
    // it is asked for, then kept by recordsLeaving.
    qint64 total(const CategoryTable &table);
    // That total, known already (the scan counted it while placing): kept
    // from here on as if total() had counted it.
    void startTotal(qint64 bytes) { m_total = bytes; }

    // Called while gone, marked, and everything inside a folder that inside
    // holds are about to leave every list. A record inside a folder that
    // leaves too adds nothing: its bytes are in the folder's. keptUnderRoots:
    // the records went somewhere inside the scanned folders (a move), so the
    // total keeps their bytes; the folders they left lose them all the same,
    // since a deletion of those would not take what moved away. Answers
    // whether folders joined Empty Folders' list, at its end: the caller
    // puts that list back in its order.
    bool recordsLeaving(CategoryTable &table, const std::vector<FileRecord *> &gone, EnclosingFolders &inside,
                        ResultSearch &search, bool keptUnderRoots = false);

    // Forgets the table: the index and the total.
    void clear();

private:
    // What one batch learnt of a folder node above a record that went.
    struct Visit
    {
        qint64 bytesGone = 0; // of the records that went from inside it
        quint32 depth = 0; // nodes above it
        bool leaving = false; // it, or a folder above it, leaves the lists
        bool leftByOne = false; // a record directly inside it went
        qint8 isRoot = -1; // one of the scanned folders; -1: not asked yet
    };

    void indexFolders(const CategoryTable &table);
    Visit &visit(const PathNode *node, EnclosingFolders &inside);
    bool isRoot(const CategoryTable &table, const PathNode *node);
    FileRecord *folderAt(const PathNode *node) const;
    bool joinEmptyFolders(CategoryTable &table, ResultSearch &search);

    bool m_indexed = false;
    // Shared: the record of a folder that left inside another stays here,
    // and with it its node, so no key is ever a node freed and made again.
    std::unordered_map<const PathNode *, FileRecordPtr> m_folders;
    std::optional<qint64> m_total;
    // One batch's visits; kept between batches for their room only.
    std::unordered_map<const PathNode *, Visit> m_visits;
    std::vector<const PathNode *> m_climb;
    std::unordered_set<const FileRecord *> m_counted;
};

} // namespace tarnwick
