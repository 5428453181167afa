#pragma once

#include "model/PathNode.h"

#include <QByteArray>
#include <QSet>

#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick {

// A set of folders, given by path, that answers whether an item lies in one
// of them by climbing the item's path nodes rather than making its path. What
// it learns of each node is kept, so the records of one folder cost one look-up
// each, and a tree of any depth is climbed once in all. Made for one pass over
// the lists (ResultList::removeRecords) and dropped after it; one thread.
class EnclosingFolders
{
public:
    // A folder matches a path exactly, byte for byte.
    explicit EnclosingFolders(const QSet<QByteArray> &folders);

    bool isEmpty() const { return m_folders.empty(); }
    // Whether node is one of the folders or lies inside one; false for none.
    bool contains(const PathNode *node);

private:
    struct Known
    {
        qsizetype pathSize = 0;
        bool inside = false;
    };

    bool isOneOf(const PathNode &node, qsizetype pathSize) const;
    bool holdsWholePath(QByteArrayView path) const;

    std::vector<QByteArray> m_folders;
    std::unordered_multimap<std::string_view, std::size_t> m_byLastName;
    std::unordered_map<std::string_view, std::size_t> m_byPath;
    std::unordered_map<const PathNode *, Known> m_known;
    std::vector<const PathNode *> m_climb;
};

} // namespace tarnwick
