/*
 * Holds the finished content groups, orders them for display and maps each record to its group.
 * The constructor sorts the copies in each group, drops groups of fewer than two copies, orders
 * the groups and then builds the map in reindex(). forget() and keepStillListed() later shrink the
 * groups and rebuild the map the same way. keptCopy() picks the copy a one-click choice keeps,
 * using the same ordering by age, and guardFor() packs a group's copies into the CopyGuard that a
 * clean-up checks before it acts.
 */
#include "duplicates/DuplicateGroups.h"

#include "scan/CategoryTable.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace tarnwick {

namespace {

// Date added as the lists show it, ms; a record without one counts as oldest.
qint64 addedMs(const DuplicateCopy &copy)
{
    const QDateTime &added = copy.record->createTime();
    // An invalid date becomes the smallest qint64, so a record without one sorts before every
    // dated record.
    return added.isValid() ? added.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// Oldest first, by date added, then modification time, then path bytes, so
// every choice is the same from one run to the next.
bool olderThan(const DuplicateCopy &a, const DuplicateCopy &b)
{
    const qint64 aAdded = addedMs(a), bAdded = addedMs(b);
    if (aAdded != bAdded)
        return aAdded < bAdded;
    if (a.modifiedNs != b.modifiedNs)
        return a.modifiedNs < b.modifiedNs;
    return a.record->filePath() < b.record->filePath();
}

// Characters of a name as shown, for "the shortest name".
qsizetype shownLength(const DuplicateCopy &copy)
{
    return copy.record->displayName().size();
}

} // namespace

DuplicateGroups::DuplicateGroups(std::vector<DuplicateGroup> groups)
    : m_groups(std::move(groups))
{
    // The comparator swaps the arguments of olderThan, which puts the newest copy first.
    for (DuplicateGroup &group : m_groups)
        std::sort(group.copies.begin(), group.copies.end(),
                  [](const DuplicateCopy &a, const DuplicateCopy &b) { return olderThan(b, a); });
    // A group of fewer than two copies frees nothing and is not a duplicate.
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(),
                                  [](const DuplicateGroup &group) { return group.copies.size() < 2; }),
                   m_groups.end());
    std::sort(m_groups.begin(), m_groups.end(), [](const DuplicateGroup &a, const DuplicateGroup &b) {
        // Reclaimable bytes and size are compared with a and b swapped, so both sort descending,
        // while the digest sorts ascending. Example: four copies of 100 bytes and two copies of
        // 300 bytes both free 300, and the 300-byte group comes first.
        return std::make_tuple(b.reclaimable(), b.size, a.digest) < std::make_tuple(a.reclaimable(), a.size, b.digest);
    });
    reindex();
}

void DuplicateGroups::reindex()
{
    m_groupOf.clear();
    // The indices are positions in m_groups, so the map must be rebuilt after any erase; emplace
    // keeps the first group for a record met twice.
    for (std::size_t g = 0; g < m_groups.size(); ++g)
        for (const DuplicateCopy &copy : m_groups[g].copies)
            m_groupOf.emplace(copy.record.get(), g);
}

std::size_t DuplicateGroups::copyCount() const
{
    std::size_t count = 0;
    for (const DuplicateGroup &group : m_groups)
        count += group.copies.size();
    return count;
}

qint64 DuplicateGroups::reclaimableBytes() const
{
    qint64 bytes = 0;
    for (const DuplicateGroup &group : m_groups)
        bytes += group.reclaimable();
    return bytes;
}

const DuplicateGroup *DuplicateGroups::groupOf(const FileRecord *record) const
{
    const auto found = m_groupOf.find(record);
    // The pointer is into m_groups, which forget() erases from.
    return found == m_groupOf.end() ? nullptr : &m_groups[found->second];
}

qint64 DuplicateGroups::groupIndexOf(const FileRecord *record) const
{
    const auto found = m_groupOf.find(record);
    return found == m_groupOf.end() ? -1 : qint64(found->second);
}

std::size_t DuplicateGroups::keptCopy(const DuplicateGroup &group, Keep choice)
{
    std::size_t kept = 0;
    // Starts at copy 0 and moves only to a strictly better candidate, so on a full tie the earlier
    // copy, the one shown higher, is kept.
    for (std::size_t i = 1; i < group.copies.size(); ++i) {
        const DuplicateCopy &candidate = group.copies[i];
        const DuplicateCopy &best = group.copies[kept];
        bool better = false;
        switch (choice) {
        case Keep::Newest:
            better = olderThan(best, candidate);
            break;
        case Keep::Oldest:
            better = olderThan(candidate, best);
            break;
        case Keep::ShortestName: {
            const qsizetype a = shownLength(candidate), b = shownLength(best);
            // Example: "report.pdf" (10 characters) beats "report (1).pdf" (14); names of equal
            // length fall back to the older copy.
            better = a != b ? a < b : olderThan(candidate, best);
            break;
        }
        }
        if (better)
            kept = i;
    }
    return kept;
}

bool DuplicateGroups::forget(const std::unordered_set<const FileRecord *> &gone)
{
    bool changed = false;
    for (DuplicateGroup &group : m_groups) {
        const auto end = std::remove_if(group.copies.begin(), group.copies.end(),
                                        [&](const DuplicateCopy &copy) { return gone.count(copy.record.get()) != 0; });
        // Once any group has lost a copy, changed stays true; the erase still runs for every
        // group.
        changed = changed || end != group.copies.end();
        group.copies.erase(end, group.copies.end());
    }
    if (!changed)
        return false;
    // A content left with one copy has no duplicate any more; the order of
    // the rest stays, though their reclaimable bytes may have fallen.
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(),
                                  [](const DuplicateGroup &group) { return group.copies.size() < 2; }),
                   m_groups.end());
    reindex();
    return true;
}

void DuplicateGroups::keepStillListed()
{
    std::unordered_set<const FileRecord *> gone;
    // Collected first, because forget() rebuilds m_groupOf, the map this loop walks.
    for (const auto &[record, group] : m_groupOf)
        if (record->hasLeftTheResults())
            gone.insert(record);
    if (!gone.empty())
        forget(gone);
}

void DuplicateGroups::fillCategory(CategoryTable &table) const
{
    Category &list = table.at(CategoryTable::Duplicates);
    // The old contents go first; reserving copyCount() spares regrowth while filling.
    list.reSet();
    list.contents().reserve(copyCount());
    for (const DuplicateGroup &group : m_groups)
        for (const DuplicateCopy &copy : group.copies)
            list.contents().push_back(copy.record);
}

std::optional<CopyGuard> DuplicateGroups::guardFor(const FileRecord &record) const
{
    const DuplicateGroup *group = groupOf(&record);
    if (!group)
        return std::nullopt;
    const auto compared = [&](const DuplicateCopy &copy) {
        // Built from the status the content was read at: the group's length and the copy's
        // modification time, with path, device and inode taken from the record.
        return ComparedCopy { copy.record->filePath(), copy.record->device(), copy.record->inode(), group->size,
                              copy.modifiedNs };
    };
    CopyGuard guard;
    for (const DuplicateCopy &copy : group->copies) {
        // Matched by address: the record must be the very object held in the group.
        if (copy.record.get() == &record)
            guard.self = compared(copy);
        else
            guard.others.push_back(compared(copy));
    }
    return guard;
}

std::unordered_map<const FileRecord *, CopyGuard> DuplicateGroups::guardsFor(
    const std::vector<FileRecordPtr> &records) const
{
    std::unordered_map<const FileRecord *, CopyGuard> guards;
    for (const FileRecordPtr &record : records)
        if (std::optional<CopyGuard> guard = guardFor(*record))
            guards.emplace(record.get(), std::move(*guard));
    return guards;
}

} // namespace tarnwick
