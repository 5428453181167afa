#pragma once

#include "fileops/ItemIdentity.h"

#include <QByteArrayList>

#include <unordered_map>

namespace tarnwick {

// What a move copied, each item as it was when copied (inode, kind, size,
// change time), so that afterwards only what was copied and is unchanged is
// removed from the source; and, for a file with more than one name inside the
// moved folder, every such name (below the folder), so that all of them can
// be checked together before any goes: removing one name changes the file's
// change time, which would make the others look changed. All of one file
// system: the copy never leaves it. Owned by the move that fills it, on its
// thread.
class CopiedItems
{
public:
    void add(const ItemIdentity &item) { m_items[item.inode] = item; }
    // One name of a file with several, relative to the moved folder.
    void addLinkedName(const ItemIdentity &item, const QByteArray &relativePath);
    // now is an item that was copied and has not changed since.
    bool unchanged(const ItemIdentity &now) const;
    // now is a folder that was copied (what is inside may have changed).
    bool copiedFolder(const ItemIdentity &now) const;
    // The copied item with this inode, or null.
    const ItemIdentity *find(quint64 inode) const;
    // Inode to the names it was copied under.
    const std::unordered_map<quint64, QByteArrayList> &linkedNames() const { return m_linkedNames; }

private:
    std::unordered_map<quint64, ItemIdentity> m_items;
    std::unordered_map<quint64, QByteArrayList> m_linkedNames;
};

} // namespace tarnwick
