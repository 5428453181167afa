#pragma once

#include "fileops/CopyGuard.h"
#include "model/FileRecord.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarnwick {

class CategoryTable;

// One copy in a group: the scan's record, and the status its content was
// read at (ns since the epoch), which a clean-up checks again before it acts.
struct DuplicateCopy
{
    FileRecordPtr record;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
};

// Files of one content: two or more copies of size bytes each, every copy
// another file (hard links of one inode are one copy), in the order the list
// shows them: newest first (date added, then modification time, then path).
struct DuplicateGroup
{
    qint64 size = 0;
    QByteArray digest; // SHA-256 of the content, 32 bytes
    std::vector<DuplicateCopy> copies;

    // What removing all but one copy frees.
    qint64 reclaimable() const { return size * qint64(copies.empty() ? 0 : copies.size() - 1); }
};

// What a content search found: the groups, most reclaimable bytes first
// (ties by size, then by digest), and which group each record is in. Made by
// DuplicateSearch on its thread; handed over whole, and from then on used
// by one thread at a time (the UI thread, or a tool's main thread).
class DuplicateGroups
{
public:
    // Which copy of each group the one-click choices keep.
    enum class Keep {
        Newest, // latest date added (then modification time)
        Oldest, // earliest date added (then modification time)
        ShortestName, // fewest characters in its name ("report.pdf" over "report (1).pdf"), then oldest
    };

    DuplicateGroups() = default;
    explicit DuplicateGroups(std::vector<DuplicateGroup> groups);

    const std::vector<DuplicateGroup> &groups() const { return m_groups; }
    bool isEmpty() const { return m_groups.empty(); }
    // Copies in all groups.
    std::size_t copyCount() const;
    qint64 reclaimableBytes() const;

    // The group a record is a copy in, or null.
    const DuplicateGroup *groupOf(const FileRecord *record) const;
    // Its index in groups(), or -1.
    qint64 groupIndexOf(const FileRecord *record) const;

    // The index into group.copies of the copy that choice keeps.
    static std::size_t keptCopy(const DuplicateGroup &group, Keep choice);

    // Takes the records out of their groups; a group left with one copy is
    // no group any more and goes. Answers whether anything changed.
    bool forget(const std::unordered_set<const FileRecord *> &gone);
    // Keeps only the records still in the result lists (a clean-up may have
    // taken some while the search ran): a look at each copy, not at every
    // record of the table.
    void keepStillListed();

    // Puts every copy into the table's Duplicates list, group after group in
    // groups() order, each group's copies in their order; what the list held
    // before goes.
    void fillCategory(CategoryTable &table) const;

    // What a clean-up needs to take record as a duplicate: none when the
    // record is in no group.
    std::optional<CopyGuard> guardFor(const FileRecord &record) const;
    // guardFor() of each of records that is in a group.
    std::unordered_map<const FileRecord *, CopyGuard> guardsFor(const std::vector<FileRecordPtr> &records) const;

private:
    void reindex();

    std::vector<DuplicateGroup> m_groups;
    std::unordered_map<const FileRecord *, std::size_t> m_groupOf;
};

} // namespace tarnwick
