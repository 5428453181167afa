#pragma once

#include "cleanup/CleanupRun.h"
#include "fileops/CopyGuard.h"
#include "fileops/FileOpResult.h"
#include "fileops/ScannedItem.h"
#include "model/Exclusions.h"
#include "model/FileTypeTable.h"

#include <QByteArray>

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarnwick {

class FileRecord;
class ScanRoots;

// One item to delete or move, as a scan saw it, with what the tally needs.
struct CleanupItem
{
    ScannedItem item;
    qint64 size = 0; // the scan's: for the question before, never for the tally
    // The file-type category (0 to 6) its freed bytes are credited to.
    qint64 fileType = 6;
    bool isFolder = false;
    // Its date added (birth time, else modification time), ms since the
    // epoch: where a move sorted into months puts it.
    std::optional<qint64> dateAddedMs;
    // A copy of a content found elsewhere too: deleted or trashed only while
    // it is unchanged since the comparison and another copy still stands.
    // A move keeps the content, and needs no guard.
    std::optional<CopyGuard> copyGuard;
};

// Deletes, trashes or moves a list of scanned items, one after the other, on the
// thread that calls run(); the application runs it as a pool task, the
// command-line tool in its main thread. Every item is acted on only while it
// is still the item the scan saw (the file operations check that), a failure
// is kept with its reason and never counted as done, and a raised stop flag
// ends the run after the item in hand. What is finished can be taken from any
// thread while the run goes on, so the UI applies it in batches.
class CleanupJob
{
public:
    // Trash moves each item to the desktop's Trash (Trash), from where the
    // user can still put it back.
    enum class Action { Delete, Move, Trash };

    struct Outcome
    {
        std::size_t index = 0; // into the items given
        FileOpResult result;
    };

    // The items in the order they are to be handled; an item inside a folder
    // that is also listed must have been left out (outermost()).
    CleanupJob(Action action, std::vector<CleanupItem> items, QByteArray destinationFolder = {});
    // The items of scan records, found below roots: worked out by run() on
    // its own thread (a folder's records inside it left out, each item made
    // from its record), so a large selection costs the UI thread nothing.
    CleanupJob(Action action, std::vector<std::shared_ptr<FileRecord>> records, std::vector<QByteArray> roots,
               QByteArray destinationFolder = {});

    Action action() const { return m_action; }
    // Complete once run() has begun handling items: read it for the index of
    // an outcome taken from takeFinished(), never before.
    const std::vector<CleanupItem> &items() const { return m_items; }
    // The record of an item made from records; the same rule as items().
    const std::shared_ptr<FileRecord> &recordOf(std::size_t index) const { return m_records[index]; }
    const QByteArray &destinationFolder() const { return m_destination; }

    // When the scan of the records began (ScanResult::startedAtNs): each
    // item made from them carries it, so a folder's removal keeps what came
    // into it later. Set before run().
    void setScanStartNs(qint64 startNs) { m_scanStartNs = startNs; }
    // What is never touched: an excluded item is refused, a folder's removal
    // leaves what is excluded inside it, and a folder holding anything
    // excluded is neither trashed nor moved. Files still downloading are
    // excluded even when this is never called. Set before run().
    void setExclusions(const Exclusions &exclusions) { m_exclusions = exclusions; }
    // For a job made from records: the guards of those records that are
    // copies of a content (DuplicateGroups::guardsFor), made on the thread
    // that owns the groups. Set before run().
    void setCopyGuards(std::unordered_map<const FileRecord *, CopyGuard> guards) { m_copyGuards = std::move(guards); }

    // A move puts each item into DESTINATION/YYYY/MM/ by its date added in
    // local time (CleanupItem::dateAddedMs; the item's status now when the
    // scan told none), those folders made as needed and never through a
    // link: an item whose YYYY or MM is a link or a file stays, with a
    // failure that says so. Set before run().
    void setSortIntoMonths(bool sort) { m_sortIntoMonths = sort; }
    // What the record of a trash or a move names besides its items: whether
    // a timer started it, the lists it took and the folders scanned. Set
    // before run().
    void setRunDetails(bool automatic, QStringList lists, std::vector<QByteArray> scannedFolders);
    // The record of a trash or a move: every outcome so far, with where each
    // item went or why it failed; its id and start time set when run()
    // began. Read it once run() has returned, on that thread or after
    // joining it.
    const CleanupRun &runRecord() const { return m_run; }
    // The folder below a move's destination an item of that date goes to
    // with setSortIntoMonths: "YYYY/MM" in local time.
    static QByteArray monthFolderOf(qint64 dateMs);

    // Called on the running thread after each item, with its outcome.
    void setItemHandler(std::function<void(const Outcome &)> handler) { m_handler = std::move(handler); }

    // Handles the items in order until all are done or isStop is raised (read
    // after each item, and by a move across file systems between its chunks).
    // Moves across file systems are settled in batches (their copies flushed
    // to disk together before their sources go), so their outcomes arrive a
    // batch at a time, still in order.
    void run(const std::atomic<bool> &isStop);

    // The outcomes finished since the last call, in order. Any thread.
    std::vector<Outcome> takeFinished();
    // Items handled so far (done or failed). Any thread.
    std::size_t handledCount() const { return m_handled.load(std::memory_order_acquire); }
    // The number of items; for a job made from records, 0 until run() has
    // worked them out. Any thread.
    std::size_t count() const { return m_count.load(std::memory_order_acquire); }

    // The bytes a deletion of these outcomes freed, per file type of the
    // items: what each removal measured it released (FileOpResult::
    // freedBytes), nothing for an item already gone; each sum held at the
    // largest qint64. A move frees nothing, and neither does the Trash until
    // it is emptied.
    using FreedBytes = std::array<qint64, FileTypeTable::kFileTypeCount>;
    FreedBytes freedBytes(const std::vector<Outcome> &outcomes) const;

    // Of paths, the indices of those not inside another of them (nor equal to
    // an earlier one), in their order: removing or moving a folder takes what
    // is inside it, which must neither be handled nor counted a second time.
    // One sort of the paths: near-linear in their number and length.
    static std::vector<std::size_t> outermost(const std::vector<QByteArray> &paths);
    // outermost() of the records' paths. Scan records share their folders'
    // path nodes, so a record inside another checked one is first left out
    // by climbing nodes: a selection down a deep folder chain never makes
    // the path of every record it holds.
    static std::vector<std::size_t> outermostRecords(const std::vector<std::shared_ptr<FileRecord>> &records);
    // Of items, the indices of those to handle, in their order: outermost()
    // of their paths, and a folder listed again under another path (same
    // device and inode) once.
    static std::vector<std::size_t> handledOnce(const std::vector<CleanupItem> &items);

    // The clean-up item of a scan record, reached from the scan root that
    // holds it, with the identity the scan recorded. A record under none of
    // the roots is taken from its own folder.
    static CleanupItem itemOf(const FileRecord &record, const ScanRoots &roots);

private:
    void prepare();
    void runMoves(const std::atomic<bool> &isStop);
    void runDeletes(const std::atomic<bool> &isStop);
    void recordOutcome(std::size_t index, const FileOpResult &result);
    void finish(std::size_t index, FileOpResult result);
    void runTrash(const std::atomic<bool> &isStop);
    // The refusal of an item whose copy guard holds it back, if any.
    std::optional<FileOpResult> guardRefusal(const CleanupItem &item) const;

    Action m_action;
    std::vector<CleanupItem> m_items;
    std::vector<std::shared_ptr<FileRecord>> m_records; // parallel to m_items once prepared
    std::vector<QByteArray> m_roots;
    bool m_fromRecords = false;
    std::optional<qint64> m_scanStartNs;
    Exclusions m_exclusions;
    std::unordered_map<const FileRecord *, CopyGuard> m_copyGuards;
    std::atomic<std::size_t> m_count{0};
    QByteArray m_destination;
    std::function<void(const Outcome &)> m_handler;
    bool m_sortIntoMonths = false;
    CleanupRun m_run;

    std::mutex m_mutex;
    std::vector<Outcome> m_finished;
    std::atomic<std::size_t> m_handled{0};
};

} // namespace tarnwick
