#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace tarnwick {

// The path of a scanned item as a chain: each node holds one name and points
// to the node of the folder it is in; a node with no folder holds a whole path
// (a scan's root, or the folder part of a path given at once). The items of one
// folder share the folder's node, so a tree of any depth keeps each name once
// and a path is put together only when asked for. Immutable once made, so any
// thread may read it; reference counted, and released without recursion, so a
// chain as deep as a tree can be goes away on a small stack. Shared by the
// records that name it and the scan that makes it.
class PathNode
{
public:
    // A counted reference to a node; empty by default.
    class Ref
    {
    public:
        Ref() = default;
        Ref(const Ref &other)
            : m_node(other.m_node)
        {
            if (m_node)
                m_node->m_refs.fetch_add(1, std::memory_order_relaxed);
        }
        Ref(Ref &&other) noexcept
            : m_node(std::exchange(other.m_node, nullptr))
        {
        }
        Ref &operator=(Ref other) noexcept
        {
            std::swap(m_node, other.m_node);
            return *this;
        }
        ~Ref() { release(m_node); }

        const PathNode *get() const { return m_node; }
        const PathNode *operator->() const { return m_node; }
        const PathNode &operator*() const { return *m_node; }
        explicit operator bool() const { return m_node != nullptr; }

    private:
        friend class PathNode;
        explicit Ref(PathNode *adopted)
            : m_node(adopted)
        {
        }
        PathNode *m_node = nullptr;
    };

    PathNode(const PathNode &) = delete;
    PathNode &operator=(const PathNode &) = delete;

    // The node of name inside folder; with no folder, name is a whole path.
    static Ref make(const Ref &folder, QByteArrayView name);
    // The node of path, with the part before its last slash as its folder, so
    // that the node's name is the path's last component.
    static Ref ofPath(QByteArrayView path);

    const PathNode *folder() const { return m_folder; }
    QByteArrayView name() const { return QByteArrayView(bytes(), qsizetype(m_nameSize)); }
    // The last component: the name, or for a node with no folder the part of
    // it after the last slash.
    QByteArrayView lastName() const;

    // Length of the whole path, without making it.
    qsizetype pathSize() const;
    // The whole path, made on each call.
    QByteArray path() const;
    // Whether the whole path is path, compared from its end: costs at most
    // path's length, however deep the node.
    bool hasPath(QByteArrayView path) const;
    // Whether the whole path is one of paths (a scan's roots, say).
    bool hasOneOfPaths(const std::vector<QByteArray> &paths) const
    {
        return std::any_of(paths.begin(), paths.end(), [this](const QByteArray &path) { return hasPath(path); });
    }
    // Whether a slash goes between this node's path and a name inside it.
    bool needsSeparator() const { return m_nameSize == 0 || bytes()[m_nameSize - 1] != '/'; }

private:
    PathNode(PathNode *folder, quint32 nameSize)
        : m_nameSize(nameSize)
        , m_folder(folder)
    {
    }
    ~PathNode() = default;

    const char *bytes() const { return reinterpret_cast<const char *>(this + 1); }
    static void release(PathNode *node);

    std::atomic<quint32> m_refs{1};
    quint32 m_nameSize;
    PathNode *m_folder; // counted
    // The name's bytes follow the node, then a NUL.
};

} // namespace tarnwick
