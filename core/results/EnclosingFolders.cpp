#include "results/EnclosingFolders.h"

namespace tarnwick {

namespace {

std::string_view viewOf(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), std::size_t(bytes.size()));
}

} // namespace

EnclosingFolders::EnclosingFolders(const QSet<QByteArray> &folders)
    : m_folders(folders.begin(), folders.end())
{
    // Views into m_folders, which no longer changes.
    for (std::size_t i = 0; i < m_folders.size(); ++i) {
        const QByteArray &folder = m_folders[i];
        m_byLastName.emplace(viewOf(QByteArrayView(folder).sliced(folder.lastIndexOf('/') + 1)), i);
        m_byPath.emplace(viewOf(folder), i);
    }
}

bool EnclosingFolders::contains(const PathNode *node)
{
    if (!node || m_folders.empty())
        return false;
    // Up to the first node already known, then down again, learning each.
    m_climb.clear();
    const PathNode *known = node;
    auto found = m_known.end();
    for (; known; known = known->folder()) {
        found = m_known.find(known);
        if (found != m_known.end())
            break;
        m_climb.push_back(known);
    }
    Known state = known ? found->second : Known{};
    for (auto it = m_climb.rbegin(); it != m_climb.rend(); ++it) {
        const PathNode &step = **it;
        if (!step.folder()) {
            state = {step.name().size(), holdsWholePath(step.name())};
        } else {
            state.pathSize += (step.folder()->needsSeparator() ? 1 : 0) + step.name().size();
            state.inside = state.inside || isOneOf(step, state.pathSize);
        }
        m_known.emplace(&step, state);
    }
    return state.inside;
}

bool EnclosingFolders::isOneOf(const PathNode &node, qsizetype pathSize) const
{
    // Only a folder of the same last name and length can be the node's path.
    const auto [first, last] = m_byLastName.equal_range(viewOf(node.name()));
    for (auto it = first; it != last; ++it) {
        const QByteArray &folder = m_folders[it->second];
        if (folder.size() == pathSize && node.hasPath(folder))
            return true;
    }
    return false;
}

bool EnclosingFolders::holdsWholePath(QByteArrayView path) const
{
    // A node that holds a whole path holds its folders too: each part up to
    // a slash, and the path itself.
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        if (m_byPath.count(viewOf(path.first(slash))))
            return true;
    return m_byPath.count(viewOf(path)) > 0;
}

} // namespace tarnwick
