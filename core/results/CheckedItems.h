#pragma once

#include "scan/CategoryTable.h"

#include <array>
#include <vector>

namespace tarnwick {

// What the user has checked, counted for the selection bar and the
// confirmations: in the list shown, elsewhere in the table, and per category.
// A record listed by several categories is one item wherever it is counted.
// Reads the records' check states in place; UI thread, like the table.
namespace CheckedItems {

struct Summary
{
    // Checked records the shown list holds, and the bytes removing them
    // frees, each byte once (a record inside a checked folder adds none; told
    // by the scan's shared folder nodes, so for the records of a scan this is
    // what a confirmation says, without making a path).
    qint64 count = 0;
    qint64 bytes = 0;
    // Checked records the shown list does not hold (other categories, or
    // hidden by its search): an action on the list leaves them alone.
    qint64 elsewhere = 0;
};

// shown is the category whose listed records an action takes; checkedInTable
// is what checkedInTable() answers for the table it belongs to.
Summary summarize(const Category &shown, qint64 checkedInTable);

// The checked records of the whole table, each once: a pass over every
// record, so worth keeping while no check state changes.
qint64 checkedInTable(const CategoryTable &table);

// The records of the table, listed or hidden by a search: changes when
// records leave it, not when a search moves them.
std::size_t recordCount(const CategoryTable &table);

// The checked records of each category's list, by its type.
std::array<qint64, CategoryTable::Count> countsByCategory(const CategoryTable &table);

// The checked records of a list, in list order.
std::vector<FileRecordPtr> checkedOf(const std::vector<FileRecordPtr> &list);

} // namespace CheckedItems

} // namespace tarnwick
