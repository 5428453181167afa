#include "results/CheckedItems.h"

#include "cleanup/CleanupJob.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tarnwick {

namespace CheckedItems {

namespace {

// Bytes of records, each byte once, by the records' path nodes alone: the
// records of one scan share their folders' nodes, so a record inside a
// checked folder is found by climbing, each folder node once in all. No path
// is made and nothing is sorted: the selection bar counts after every check
// and every batch of a clean-up.
qint64 bytesOnce(const std::vector<const FileRecord *> &records)
{
    std::unordered_set<const PathNode *> checked;
    checked.reserve(records.size());
    for (const FileRecord *record : records)
        if (record->pathNode())
            checked.insert(record->pathNode());
    std::unordered_map<const PathNode *, bool> below;
    std::vector<const PathNode *> climb;
    qint64 total = 0;
    for (const FileRecord *record : records) {
        bool inside = false;
        climb.clear();
        for (const PathNode *at = record->pathNode(); at && at->folder();) {
            const PathNode *folder = at->folder();
            if (checked.count(folder)) {
                inside = true;
                break;
            }
            if (const auto known = below.find(folder); known != below.end()) {
                inside = known->second;
                break;
            }
            climb.push_back(folder);
            at = folder;
        }
        for (const PathNode *climbed : climb)
            below.emplace(climbed, inside);
        if (!inside)
            total += std::max<qint64>(0, record->fileSize());
    }
    return total;
}

} // namespace

Summary summarize(const Category &shown, qint64 checkedInTable)
{
    Summary summary;
    std::vector<const FileRecord *> checked;
    for (const FileRecordPtr &record : shown.contents())
        if (record->isChecked() == 1)
            checked.push_back(record.get());
    summary.count = qint64(checked.size());
    summary.bytes = bytesOnce(checked);
    // Every record of the list is one of the table's, counted there once.
    summary.elsewhere = std::max<qint64>(0, checkedInTable - summary.count);
    return summary;
}

// Every record sits in exactly one file-type list, shown or hidden by a
// search: those lists hold each record of the table once.
template <typename Visit>
void forEachRecord(const CategoryTable &table, Visit &&visit)
{
    for (qint64 type = CategoryTable::Images; type <= CategoryTable::Other; ++type) {
        const Category &category = table.at(type);
        for (const auto *list : {&category.contents(), &category.tempContents()})
            visit(*list);
    }
}

qint64 checkedInTable(const CategoryTable &table)
{
    qint64 checked = 0;
    forEachRecord(table, [&checked](const std::vector<FileRecordPtr> &list) {
        for (const FileRecordPtr &record : list)
            checked += record->isChecked() == 1 ? 1 : 0;
    });
    return checked;
}

std::size_t recordCount(const CategoryTable &table)
{
    std::size_t count = 0;
    forEachRecord(table, [&count](const std::vector<FileRecordPtr> &list) { count += list.size(); });
    return count;
}

std::array<qint64, CategoryTable::Count> countsByCategory(const CategoryTable &table)
{
    std::array<qint64, CategoryTable::Count> counts{};
    for (qint64 type = 0; type < CategoryTable::Count; ++type) {
        const std::vector<FileRecordPtr> &list = table.at(type).contents();
        counts[std::size_t(type)] = qint64(std::count_if(list.begin(), list.end(), [](const FileRecordPtr &record) {
            return record->isChecked() == 1;
        }));
    }
    return counts;
}

std::vector<FileRecordPtr> checkedOf(const std::vector<FileRecordPtr> &list)
{
    std::vector<FileRecordPtr> checked;
    for (const FileRecordPtr &record : list)
        if (record->isChecked() == 1)
            checked.push_back(record);
    return checked;
}

qint64 bytesToFree(const std::vector<FileRecordPtr> &records, qint64 *itemCount)
{
    const std::vector<std::size_t> outermost = CleanupJob::outermostRecords(records);
    if (itemCount)
        *itemCount = qint64(outermost.size());
    qint64 total = 0;
    for (const std::size_t i : outermost)
        total += std::max<qint64>(0, records[i]->fileSize());
    return total;
}

} // namespace CheckedItems

} // namespace tarnwick
