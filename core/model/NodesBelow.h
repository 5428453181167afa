#pragma once

#include "model/PathNode.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarnwick {

// Whether path nodes lie below one of a set of nodes: the records checked
// for a clean-up, say, where a record inside a checked folder goes with the
// folder. The records of one scan share their folders' nodes, so this is a
// climb from a node to its folders; what a climb learns of each folder is
// kept, so the folders of many nodes are climbed once in all, and no path is
// made. Records made from paths one by one share no nodes: ask their paths.
// Made and asked on one thread.
class NodesBelow
{
public:
    void reserve(std::size_t count) { m_chosen.reserve(count); }
    void add(const PathNode *node) { m_chosen.insert(node); }

    // Whether a node strictly above node was added.
    bool isBelowOne(const PathNode *node)
    {
        m_climb.clear();
        bool answer = false;
        for (const PathNode *at = node; at && at->folder();) {
            m_climb.push_back(at);
            const PathNode *folder = at->folder();
            if (m_chosen.count(folder)) {
                answer = true;
                break;
            }
            if (const auto known = m_below.find(folder); known != m_below.end()) {
                answer = known->second;
                break;
            }
            at = folder;
        }
        for (const PathNode *climbed : m_climb)
            m_below.emplace(climbed, answer);
        return answer;
    }

private:
    std::unordered_set<const PathNode *> m_chosen;
    // What earlier climbs learnt: whether a node lies below a chosen one.
    std::unordered_map<const PathNode *, bool> m_below;
    std::vector<const PathNode *> m_climb;
};

} // namespace tarnwick
