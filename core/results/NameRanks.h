#pragma once

#include "scan/CategoryTable.h"

#include <QLocale>

#include <span>
#include <vector>

namespace tarnwick {

// Natural name order through numbers. Names are compared as people read them
// and as the desktop's file managers list them: numbers by their value
// (Invoice-2 before Invoice-10), case aside, accents by the rules of the
// locale. Each name is turned into a collation key once, the keys are sorted
// once, and each record keeps its place in its sortRank: every later sort of
// a list is by numbers, which keeps a keystroke fast however long the names.
// Distinct names never tie (names alike to the collation go by their bytes),
// and equal names go by their order in the table, so the order is total.
// Runs on whichever thread owns the table: the scan's worker before the
// hand-over, the UI thread afterwards; a large ranking shares its work with a
// helper thread.
class NameRanks
{
public:
    // The locale whose rules order the names: locale itself, or English when
    // it is C or POSIX, whose collation would ignore numbers and compare
    // bytes.
    static QLocale collationLocale(const QLocale &locale);
    // The positions of records in natural order: entry i is the position of
    // the record that comes i-th. Equal names keep their order.
    static std::vector<quint32> naturalOrder(std::span<const FileRecordPtr> records,
                                             const QLocale &locale = QLocale());
    // Ranks every record the table lists or hides, from 1, in natural order.
    static void rankTable(const CategoryTable &table, const QLocale &locale = QLocale());
    // Whether every record of list has a rank.
    static bool isRanked(const std::vector<FileRecordPtr> &list);
};

} // namespace tarnwick
