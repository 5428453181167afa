#include "results/NameRanks.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace tarnwick {

namespace {

std::string_view nameOf(const FileRecord &record)
{
    const QByteArrayView name = record.fileName();
    return std::string_view(name.data(), static_cast<std::size_t>(name.size()));
}

// Ranks records that are in name order: from 1, equal names sharing a rank.
template <typename Records>
void rankInOrder(const Records &ordered)
{
    quint32 rank = 0;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (i == 0 || nameOf(*ordered[i]) != nameOf(*ordered[i - 1]))
            ++rank;
        ordered[i]->setSortRank(rank);
    }
}

template <typename Visit>
void forEachListed(const CategoryTable &table, qint64 firstType, qint64 lastType, Visit &&visit)
{
    for (qint64 type = firstType; type <= lastType; ++type)
        for (const auto *list : {&table.at(type).contents(), &table.at(type).tempContents()})
            for (const FileRecordPtr &record : *list)
                visit(record);
}

// The table's records in the order of the ranks the name sort after its scan
// gave them: one rank per record of the file-type lists, which hold every
// record of the table. Empty when the ranks are not such, or do not agree
// with the names.
std::vector<FileRecord *> scanOrder(const CategoryTable &table)
{
    std::size_t placed = 0;
    forEachListed(table, CategoryTable::Images, CategoryTable::Other, [&placed](const FileRecordPtr &) {
        ++placed;
    });
    std::vector<FileRecord *> byRank(placed, nullptr);
    bool valid = true;
    forEachListed(table, CategoryTable::Images, CategoryTable::Other, [&](const FileRecordPtr &record) {
        const quint32 rank = record->sortRank();
        if (rank >= placed || byRank[rank])
            valid = false;
        else
            byRank[rank] = record.get();
    });
    forEachListed(table, CategoryTable::Recent, CategoryTable::Count - 1, [&](const FileRecordPtr &record) {
        const quint32 rank = record->sortRank();
        valid = valid && rank < placed && byRank[rank] == record.get();
    });
    for (std::size_t i = 1; valid && i < byRank.size(); ++i)
        valid = nameOf(*byRank[i - 1]) <= nameOf(*byRank[i]);
    if (!valid)
        byRank.clear();
    return byRank;
}

} // namespace

void NameRanks::rankTable(const CategoryTable &table)
{
    if (const std::vector<FileRecord *> ordered = scanOrder(table); !ordered.empty()) {
        rankInOrder(ordered);
        return;
    }
    // Each record once, though several lists may hold it.
    constexpr quint32 kUnseen = std::numeric_limits<quint32>::max();
    const qint64 last = CategoryTable::Count - 1;
    forEachListed(table, 0, last, [](const FileRecordPtr &record) { record->setSortRank(kUnseen); });
    std::vector<FileRecordPtr> all;
    forEachListed(table, 0, last, [&all](const FileRecordPtr &record) {
        if (record->sortRank() == kUnseen) {
            record->setSortRank(0);
            all.push_back(record);
        }
    });
    CategoryTable::sortBy(all, 0);
    rankInOrder(all);
}

bool NameRanks::sortByName(std::vector<FileRecordPtr> &list)
{
    // Rank above, position below: one number per entry orders both.
    std::vector<quint64> keys(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const quint32 rank = list[i]->sortRank();
        if (rank == 0)
            return false;
        keys[i] = (quint64(rank) << 32) | i;
    }
    std::sort(keys.begin(), keys.end());
    std::vector<FileRecordPtr> sorted;
    sorted.reserve(list.size());
    for (const quint64 key : keys)
        sorted.push_back(std::move(list[static_cast<std::size_t>(key & 0xffffffffu)]));
    list = std::move(sorted);
    return true;
}

} // namespace tarnwick
