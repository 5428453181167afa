/*
 * make puts a node and its name in one allocation and takes a count on the folder; ofPath splits a
 * path at its last slash. pathSize, path and hasPath walk up through the folders, adding a slash
 * only where a folder's name lacks one. release frees nodes up the chain as their counts reach
 * zero.
 */
#include "model/PathNode.h"

#include <cstring>
#include <new>

namespace tarnwick {

PathNode::Ref PathNode::make(const Ref &folder, QByteArrayView name)
{
    // The name's bytes and a NUL follow the node in the same block, which is where bytes() reads
    // them.
    void *memory = ::operator new(sizeof(PathNode) + std::size_t(name.size()) + 1);
    auto *node = new (memory) PathNode(folder.m_node, quint32(name.size()));
    // The child holds a count on its folder, which release gives back; its own count starts at 1,
    // taken over by the returned Ref.
    if (folder.m_node)
        folder.m_node->m_refs.fetch_add(1, std::memory_order_relaxed);
    char *bytes = reinterpret_cast<char *>(node + 1);
    if (!name.isEmpty())
        std::memcpy(bytes, name.data(), std::size_t(name.size()));
    bytes[name.size()] = '\0';
    return Ref(node);
}

PathNode::Ref PathNode::ofPath(QByteArrayView path)
{
    const void *found = path.isEmpty() ? nullptr : ::memrchr(path.data(), '/', std::size_t(path.size()));
    if (!found)
        return make(Ref(), path);
    const qsizetype slash = static_cast<const char *>(found) - path.data();
    // "/a/b" gives folder "/a", a whole path, and name "b"; a path with no slash is a single node
    // with no folder.
    if (slash == 0 && path.size() == 1)
        return make(Ref(), path); // "/" itself
    // "/name" lives in "/", keeping its slash; "a/b" in "a".
    return make(make(Ref(), path.first(slash == 0 ? 1 : slash)), path.sliced(slash + 1));
}

QByteArrayView PathNode::lastName() const
{
    const QByteArrayView all = name();
    if (m_folder)
        return all;
    // For instance "/a/b" gives "b", and "/" gives an empty name.
    const void *found = all.isEmpty() ? nullptr : ::memrchr(all.data(), '/', std::size_t(all.size()));
    return found ? all.sliced(static_cast<const char *>(found) - all.data() + 1) : all;
}

qsizetype PathNode::pathSize() const
{
    qsizetype size = 0;
    // For b in a in "/", this counts 1 + 1 for b and its slash, 1 for a (no slash, as "/" ends in
    // one) and 1 for "/", so 4.
    for (const PathNode *node = this; node; node = node->m_folder)
        size += qsizetype(node->m_nameSize) + (node->m_folder && node->m_folder->needsSeparator() ? 1 : 0);
    return size;
}

QByteArray PathNode::path() const
{
    // Filled back to front, because the walk goes from the last name up to the root.
    QByteArray out(pathSize(), Qt::Uninitialized);
    char *end = out.data() + out.size();
    for (const PathNode *node = this; node; node = node->m_folder) {
        end -= node->m_nameSize;
        if (node->m_nameSize)
            std::memcpy(end, node->bytes(), node->m_nameSize);
        if (node->m_folder && node->m_folder->needsSeparator())
            *--end = '/';
    }
    return out;
}

bool PathNode::hasPath(QByteArrayView path) const
{
    qsizetype end = path.size();
    for (const PathNode *node = this; node; node = node->m_folder) {
        const qsizetype size = qsizetype(node->m_nameSize);
        if (end < size || (size && std::memcmp(path.data() + end - size, node->bytes(), std::size_t(size)) != 0))
            return false;
        end -= size;
        if (node->m_folder && node->m_folder->needsSeparator()) {
            if (end == 0 || path[end - 1] != '/')
                return false;
            --end;
        }
    }
    // Bytes left over before the root's name would mean path has a longer prefix.
    return end == 0;
}

void PathNode::release(PathNode *node)
{
    // Each node gives up its folder after itself: a loop, not a chain of
    // destructors as deep as the tree.
    while (node && node->m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        PathNode *folder = node->m_folder;
        node->~PathNode();
        ::operator delete(node);
        node = folder;
    }
}

} // namespace tarnwick
