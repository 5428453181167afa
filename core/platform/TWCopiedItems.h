#pragma once

#include "platform/TWItemIdentity.h"

#include <unordered_map>

// What a move copied, each item as it was when copied (inode, kind, size,
// change time), so that afterwards only what was copied and is unchanged is
// removed from the source. All of one file system: the copy never leaves it.
// Owned by the move that fills it, on its thread.
class TWCopiedItems
{
public:
    void add(const TWItemIdentity &item) { m_items[item.inode] = item; }
    // now is an item that was copied and has not changed since.
    bool unchanged(const TWItemIdentity &now) const;
    // now is a folder that was copied (what is inside may have changed).
    bool copiedFolder(const TWItemIdentity &now) const;

private:
    std::unordered_map<quint64, TWItemIdentity> m_items;
};
