/*
 * Records and checks the identity of a scanned item. ofPath takes the device, the inode, the birth
 * time where known, and the change time of whatever is at a path now. sameAs compares them with a
 * fresh status, and verify reaches the item again through TWItemParent and applies sameAs.
 */
#include "platform/TWScannedItem.h"

#include "platform/ItemStatus.h"
#include "platform/PathNames.h"
#include "platform/FileOpFailure.h"
#include "platform/TWItemIdentity.h"
#include "platform/TWItemParent.h"

#include <cerrno>

QByteArray TWScannedItem::path() const
{
    return relativePath.isEmpty() ? root : PathNames::joined(root, relativePath);
}

TWScannedItem TWScannedItem::ofPath(const QByteArray &path)
{
    TWScannedItem item;
    // For "/home/u/notes/" the root becomes "/home/u" and relativePath becomes "notes".
    const QByteArray trimmed = PathNames::withoutTrailingSlashes(path);
    item.root = PathNames::parentOf(trimmed);
    item.relativePath = PathNames::baseNameOf(trimmed);
    const ItemStatus status = ItemStatus::ofPath(trimmed);
    if (status.ok()) {
        item.device = status.device;
        item.inode = status.inode;
        if (status.hasBirthTime)
            item.birthNs = status.btimeNs;
        item.changeNs = status.ctimeNs;
    }
    return item;
}

bool TWScannedItem::sameAs(const TWItemIdentity &now) const
{
    if (!now.sameItem(device, inode))
        return false;
    // Birth time decides when both sides know it; otherwise a recorded change time must match, and
    // with neither known only device and inode count.
    if (birthNs && now.hasBirthTime)
        return now.btimeNs == *birthNs;
    return !changeNs || now.ctimeNs() == *changeNs;
}

int TWScannedItem::verify() const
{
    const TWItemParent parent = TWItemParent::reach(*this);
    if (parent.error)
        return parent.error;
    const TWItemIdentity now = TWItemIdentity::at(parent.fd.get(), parent.name());
    if (!now.ok())
        return now.error;
    return sameAs(now) ? 0 : FileOpFailure::kChangedSinceScan;
}
