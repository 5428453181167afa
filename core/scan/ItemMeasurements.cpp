#include "scan/ItemMeasurements.h"

#include "desktop/FileTypes.h"
#include "fileops/DirectoryListing.h"
#include "fileops/ItemDates.h"

#include <cmath>
#include <cstring>
#include <deque>

namespace tarnwick {

namespace ItemMeasurements {

quint64 itemSizeAtPath(const QByteArray &path, bool allocated)
{
    quint64 total = 0;
    std::deque<QByteArray> work{path};
    while (!work.empty()) {
        const QByteArray current = std::move(work.front());
        work.pop_front();
        const ItemStatus status = ItemStatus::ofPath(current);
        if (!status.ok())
            continue;
        if (status.isFolder()) {
            const DirectoryListing listing = DirectoryListing::ofPath(current);
            // Entries go to the front, depth first, so the list stays as short as the tree is deep.
            for (auto it = listing.names.rbegin(); it != listing.names.rend(); ++it)
                work.push_front(current + '/' + *it);
        } else {
            total += allocated ? status.allocatedBytes() : status.size;
        }
    }
    return total;
}

QByteArray fileTypeAtPath(const QByteArray &path, const ItemStatus &status)
{
    if (status.isFolder())
        return QByteArray::fromRawData(FileTypes::kFolderType, sizeof FileTypes::kFolderType - 1);
    // The name is looked at in place, found with memrchr: a copy and
    // QByteArray's slower one-byte search would cost a scan that much per item.
    const void *slash = ::memrchr(path.constData(), '/', static_cast<std::size_t>(path.size()));
    const qsizetype nameStart = slash ? static_cast<const char *>(slash) - path.constData() + 1 : 0;
    return FileTypes::typeForFileName(QByteArray::fromRawData(path.constData() + nameStart, path.size() - nameStart));
}

std::pair<QDateTime, QDateTime> datesInfoAddFor(const ItemStatus &status, const QDateTime &now)
{
    const ItemDates dates = ItemDates::fromStatus(status);
    return {dates.first(now), dates.second(now)};
}

qint64 daysOf(const QDateTime &date, const QDateTime &now)
{
    const double seconds = static_cast<double>(date.toMSecsSinceEpoch() - now.toMSecsSinceEpoch()) / 1000.0;
    return -static_cast<qint64>(std::trunc(seconds / 86400.0));
}

bool isEmptyFolderAtPath(const QByteArray &path)
{
    return DirectoryListing::isEmptyFolder(path);
}

} // namespace ItemMeasurements

} // namespace tarnwick
