#pragma once

#include "scan/CategoryTable.h"

#include <vector>

namespace tarnwick {

// Name order through numbers. Every record of a category table gets a rank in
// the order CategoryTable::sortBy gives by name, equal names sharing one,
// kept in the record's sortRank from 1 up (0: not ranked). A list sorted by
// rank, ties in their order, is in exactly sortBy's name order, but no name is
// read: names with long common beginnings ("IMG_2025...") make a name sort
// of a large list too slow for a keystroke. Used by ResultList, once per
// table; UI thread.
class NameRanks
{
public:
    // Ranks every record the table lists or hides. When the table still
    // carries the ranks of the name sort after its scan, and they agree with
    // the names, they are taken in order; otherwise the names are sorted once.
    static void rankTable(const CategoryTable &table);
    // Sorts list by rank, ties keeping their order. Answers false, leaving the
    // list as it was, when one of its records has no rank.
    static bool sortByName(std::vector<FileRecordPtr> &list);
};

} // namespace tarnwick
