#pragma once

#include "platform/ItemStatus.h"

#include <QDateTime>

// The three dates Linux can tell about an item: "date added" is the birth time
// where the file system reports one, "last used" the access time and "content
// created" the modification time. A value of 0 counts as not reported. Any thread.
struct ItemDates
{
    qint64 addedMs = 0;
    qint64 lastUsedMs = 0;
    qint64 contentCreatedMs = 0;

    static ItemDates fromStatus(const ItemStatus &status);

    // Date added, else content created; now when neither is known.
    QDateTime first(const QDateTime &now) const;
    // Date added, else last used; now when neither is known.
    QDateTime second(const QDateTime &now) const;
};
