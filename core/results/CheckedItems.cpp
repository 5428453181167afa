#include "results/CheckedItems.h"

#include "model/NodesBelow.h"

#include <algorithm>

namespace tarnwick {

namespace CheckedItems {

namespace {

// Bytes of records, each byte once, by the records' path nodes alone: no
// path is made and nothing is sorted, as the selection bar counts after every
// check and every batch of a clean-up.
qint64 bytesOnce(const std::vector<const FileRecord *> &records)
{
    NodesBelow checked;
    checked.reserve(records.size());
    for (const FileRecord *record : records)
        if (record->pathNode())
            checked.add(record->pathNode());
    qint64 total = 0;
    for (const FileRecord *record : records)
        if (!checked.isBelowOne(record->pathNode()))
            total += std::max<qint64>(0, record->fileSize());
    return total;
}

} // namespace

Summary summarize(const Category &shown, qint64 checkedInTable)
{
    Summary summary;
    // Nothing checked anywhere: a long list need not be read.
    if (checkedInTable == 0)
        return summary;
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

qint64 checkedInTable(const CategoryTable &table)
{
    qint64 checked = 0;
    table.forEachRecord([&checked](const FileRecordPtr &record) { checked += record->isChecked() == 1 ? 1 : 0; });
    return checked;
}

std::size_t recordCount(const CategoryTable &table)
{
    std::size_t count = 0;
    for (qint64 type = CategoryTable::Images; type <= CategoryTable::Other; ++type)
        count += table.at(type).contents().size() + table.at(type).tempContents().size();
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

} // namespace CheckedItems

} // namespace tarnwick
