#pragma once

#include "model/SortKey.h"
#include "scan/CategoryTable.h"

#include <QLocale>

#include <span>
#include <vector>

namespace tarnwick {

// The five orders of the results' lists (SortKey), all by numbers: a key of
// the record (none for Name; its size, a date, its type's place), then its
// name rank (NameRanks), so ties of every order are in natural name order.
// Stateless; runs on whichever thread owns the lists: the scan's worker
// before the hand-over, the UI thread afterwards.
class ListOrder
{
public:
    // What a scan does before it hands its table over: ranks the names and
    // sorts each category's list by its key, keys in table order.
    static void arrangeTable(CategoryTable &table, const SortKey::PerCategory &keys,
                             const QLocale &locale = QLocale());
    // The same for a table whose lists another thread may read meanwhile
    // but no one changes: the lists stay as they are, and their copies come
    // back arranged, in table order. Ranking writes the records' ranks: no
    // one may sort by them until this returns.
    static std::vector<std::vector<FileRecordPtr>> arrangedCopies(const CategoryTable &table,
                                                                  const SortKey::PerCategory &keys,
                                                                  const QLocale &locale = QLocale());
    // Sorts a list of ranked records (NameRanks::isRanked) by key. movedFrom,
    // when given, receives for each entry of the sorted list where it stood
    // before, so that arrays kept beside the list can follow.
    static void sortRanked(std::vector<FileRecordPtr> &list, qint64 key, std::vector<quint32> *movedFrom = nullptr);
    // The same in one pass over the records, for a list that may hold a
    // record without a rank: such a list is left as it is, and false is the
    // answer.
    static bool sortIfRanked(std::vector<FileRecordPtr> &list, qint64 key, std::vector<quint32> *movedFrom = nullptr);
    // Sorts list by key with nameRanks[i] as the rank of list[i]: ranks of
    // the caller's, which the records do not keep.
    static void sortByRanks(std::vector<FileRecordPtr> &list, qint64 key, std::span<const quint32> nameRanks);
};

} // namespace tarnwick
