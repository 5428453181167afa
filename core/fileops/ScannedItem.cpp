/*
 * Builds, rebuilds and checks a scanned item's identity. ofPath fills one from the item's current
 * status, sameAs compares a fresh identity with the stored one, and verify reaches the item again
 * through its parent and applies sameAs.
 */
#include "fileops/ScannedItem.h"

#include "fileops/FileOpFailure.h"
#include "fileops/ItemIdentity.h"
#include "fileops/ItemParent.h"
#include "fileops/ItemStatus.h"
#include "fileops/PathNames.h"

#include <cerrno>

namespace tarnwick {

QByteArray ScannedItem::path() const
{
    // An empty relativePath means the root itself is the item.
    return relativePath.isEmpty() ? root : PathNames::joined(root, relativePath);
}

ScannedItem ScannedItem::ofPath(const QByteArray &path)
{
    ScannedItem item;
    // Trailing slashes are dropped first, so the last name is split off.
    const QByteArray trimmed = PathNames::withoutTrailingSlashes(path);
    item.root = PathNames::parentOf(trimmed);
    item.relativePath = PathNames::baseNameOf(trimmed);
    const ItemStatus status = ItemStatus::ofPath(trimmed);
    // When the status fails, device and inode stay 0 and no times are kept.
    if (status.ok()) {
        item.device = status.device;
        item.inode = status.inode;
        if (status.hasBirthTime)
            item.birthNs = status.btimeNs;
        item.changeNs = status.ctimeNs;
    }
    return item;
}

bool ScannedItem::sameAs(const ItemIdentity &now) const
{
    if (!now.sameItem(device, inode))
        return false;
    // Birth time decides only when both sides have one.
    if (birthNs && now.hasBirthTime)
        return now.btimeNs == *birthNs;
    // With no stored change time, device and inode alone decide.
    return !changeNs || now.ctimeNs() == *changeNs;
}

int ScannedItem::verify() const
{
    const ItemParent parent = ItemParent::reach(*this);
    if (parent.error)
        return parent.error;
    const ItemIdentity now = ItemIdentity::at(parent.fd.get(), parent.name());
    if (!now.ok())
        return now.error;
    return sameAs(now) ? 0 : FileOpFailure::kChangedSinceScan;
}

} // namespace tarnwick
