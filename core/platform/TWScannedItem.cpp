#include "platform/TWScannedItem.h"

#include "platform/ItemStatus.h"
#include "platform/PathNames.h"
#include "platform/TWItemIdentity.h"

QByteArray TWScannedItem::path() const
{
    return relativePath.isEmpty() ? root : PathNames::joined(root, relativePath);
}

TWScannedItem TWScannedItem::ofPath(const QByteArray &path)
{
    TWScannedItem item;
    const QByteArray trimmed = PathNames::withoutTrailingSlashes(path);
    item.root = PathNames::parentOf(trimmed);
    item.relativePath = PathNames::baseNameOf(trimmed);
    const ItemStatus status = ItemStatus::ofPath(trimmed);
    if (status.ok()) {
        item.device = status.device;
        item.inode = status.inode;
    }
    return item;
}

bool TWScannedItem::sameAs(const TWItemIdentity &now) const
{
    if (!now.sameItem(device, inode))
        return false;
    return !birthMs || !now.hasBirthTime || now.btimeMs == *birthMs;
}
