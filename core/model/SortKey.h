#pragma once

#include "model/FileTypeTable.h"

#include <QtGlobal>

#include <array>

namespace tarnwick {

// The orders a category's list can be shown in. A key's number is its place
// in the results view's sort pop-up and what the settings file keeps for each
// category. Constant data; any thread.
namespace SortKey
{

enum Key : qint32 {
    Name = 0, // natural order of the names (Invoice-2 before Invoice-10)
    Size,      // largest first
    DateAdded, // oldest first: the job is finding what has been lying around
    LastUsed,  // oldest first
    Kind,      // by MIME type name
};

inline constexpr qint32 kCount = 5;

// One key per category, in the order of the file-type table.
using PerCategory = std::array<qint32, FileTypeTable::kRows.size()>;

// The key of a category nothing was stored for: Name, but for Duplicates,
// whose copies are worth seeing newest first (the one fetched again).
inline constexpr Key defaultFor(std::size_t category)
{
    return category == FileTypeTable::kRows.size() - 1 ? DateAdded : Name;
}

inline constexpr PerCategory defaults()
{
    PerCategory keys {};
    for (std::size_t type = 0; type < keys.size(); ++type)
        keys[type] = defaultFor(type);
    return keys;
}

// The key a number names; a number that names none (from a damaged file or
// an older program) is Name.
inline constexpr Key of(qint64 number)
{
    return number >= 0 && number < kCount ? Key(number) : Name;
}

} // namespace SortKey

} // namespace tarnwick
