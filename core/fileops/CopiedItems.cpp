/*
 * Records the items a move copied, keyed by inode, and checks current items against that record.
 * An item counts as copied only when its inode is recorded and the recorded identity still
 * matches.
 */
#include "fileops/CopiedItems.h"

namespace tarnwick {

void CopiedItems::addLinkedName(const ItemIdentity &item, const QByteArray &relativePath)
{
    // operator[] makes an empty list for the first name of an inode, so repeated calls gather
    // every name of one file under that inode.
    m_linkedNames[item.inode].append(relativePath);
}

bool CopiedItems::unchanged(const ItemIdentity &now) const
{
    const auto it = m_items.find(now.inode);
    return it != m_items.end() && now.unchangedSince(it->second);
}

bool CopiedItems::copiedFolder(const ItemIdentity &now) const
{
    const auto it = m_items.find(now.inode);
    // A failed status, a non-folder, an unrecorded inode or a recorded non-folder each make the
    // answer false.
    return now.ok() && now.isFolder() && it != m_items.end() && now.sameItem(it->second) && it->second.isFolder();
}

const ItemIdentity *CopiedItems::find(quint64 inode) const
{
    const auto it = m_items.find(inode);
    return it == m_items.end() ? nullptr : &it->second;
}

} // namespace tarnwick
