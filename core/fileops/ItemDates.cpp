/*
 * Fills the three optional dates from one status and picks a date from them in a fixed order, with
 * a caller-given now as the last resort.
 */
#include "fileops/ItemDates.h"

namespace tarnwick {

ItemDates ItemDates::fromStatus(const ItemStatus &status)
{
    ItemDates dates;
    // A failed status leaves every date empty, so both first and second then return now.
    if (!status.ok())
        return dates;
    if (status.hasBirthTime)
        dates.addedMs = status.btimeMs;
    dates.lastUsedMs = status.atimeMs;
    dates.contentCreatedMs = status.mtimeMs;
    return dates;
}

namespace {

QDateTime pick(std::optional<qint64> preferredMs, std::optional<qint64> fallbackMs, const QDateTime &now)
{
    // The stored milliseconds are read as UTC since the epoch.
    if (preferredMs)
        return QDateTime::fromMSecsSinceEpoch(*preferredMs, Qt::UTC);
    if (fallbackMs)
        return QDateTime::fromMSecsSinceEpoch(*fallbackMs, Qt::UTC);
    return now;
}

} // namespace

QDateTime ItemDates::first(const QDateTime &now) const
{
    return pick(addedMs, contentCreatedMs, now);
}

QDateTime ItemDates::second(const QDateTime &now) const
{
    return pick(addedMs, lastUsedMs, now);
}

} // namespace tarnwick
