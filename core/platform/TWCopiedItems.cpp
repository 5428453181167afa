/*
 * Lookups into the copied-items table, keyed by inode alone because every copied item is on one
 * file system; unchanged compares against the state recorded at copy time, while copiedFolder
 * compares only identity and kind.
 */
#include "platform/TWCopiedItems.h"

void TWCopiedItems::addLinkedName(const TWItemIdentity &item, const QByteArray &relativePath)
{
    m_linkedNames[item.inode].append(relativePath);
}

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

const TWItemIdentity *TWCopiedItems::find(quint64 inode) const
{
    const auto it = m_items.find(inode);
    return it == m_items.end() ? nullptr : &it->second;
}
