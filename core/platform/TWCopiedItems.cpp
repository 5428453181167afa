#include "platform/TWCopiedItems.h"

bool TWCopiedItems::unchanged(const TWItemIdentity &now) const
{
    const auto it = m_items.find(now.inode);
    return it != m_items.end() && now.unchangedSince(it->second);
}

bool TWCopiedItems::copiedFolder(const TWItemIdentity &now) const
{
    const auto it = m_items.find(now.inode);
    return now.ok() && now.isFolder() && it != m_items.end() && now.sameItem(it->second) && it->second.isFolder();
}
