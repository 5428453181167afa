#pragma once

#include "fileops/ItemStatus.h"

#include <QDateTime>

#include <optional>

namespace tarnwick {

// The three dates Linux can tell about an item: "date added" is the birth time
// where the file system reports one, "last used" the access time and "content
// created" the modification time. A date is missing only when the status did
// not tell it; a time of 0 is the epoch like any other. Any thread.
struct ItemDates
{
    std::optional<qint64> addedMs;
    std::optional<qint64> lastUsedMs;
    std::optional<qint64> contentCreatedMs;

    static ItemDates fromStatus(const ItemStatus &status);

    // Date added, else content created; now when neither is known.
    QDateTime first(const QDateTime &now) const;
    // Date added, else last used; now when neither is known.
    QDateTime second(const QDateTime &now) const;
};

} // namespace tarnwick
