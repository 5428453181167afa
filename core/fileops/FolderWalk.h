#pragma once

#include "fileops/ItemIdentity.h"

#include <QByteArray>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace tarnwick {

// Walks the folders of one tree depth first on a stack of its own: no
// recursion, memory linear in the depth, and at most kOpenLevels levels open at
// a time; a level closed to keep that bound is reached again from its child
// through "..", and only if it is the very folder it was (else the walk ends
// with ESTALE). Every folder is opened relative to its parent, never through a
// link and never on another file system (another device or the root of a
// mount): such a folder is handed to the visitor as one that cannot be opened.
// Can keep a second tree in step, the copy being made of the first. What
// happens in each folder is the visitor's. Owned by the file operation that
// runs it, on that operation's thread.
class FolderWalk
{
public:
    enum class Step { Continue, Skip, Stop };

    // What is done in each folder; the walk only moves between folders.
    class Visitor
    {
    public:
        virtual ~Visitor() = default;
        // The current folder was just opened: handle what in it is not a
        // folder and hand the folders to walk into to addFolder(). Skip leaves
        // it at once, without leave(); Stop ends the walk.
        virtual Step enter(FolderWalk &walk) = 0;
        // A folder given to addFolder() in the current folder could not be
        // opened: EXDEV for a mount or another device, ELOOP or ENOTDIR when
        // it is no longer a folder, else the errno.
        virtual Step cannotOpen(FolderWalk &walk, const char *name, int error) = 0;
        // Everything below the current folder is done; its parent is open.
        virtual Step leave(FolderWalk &walk) = 0;
    };

    static constexpr std::size_t kOpenLevels = 32;

    // Walks the open folder fd, whose identity is given, named name inside
    // parentFd; path names it in messages. parentCopyFd is the folder the copy
    // of fd is made in when a copy is kept in step (the visitor makes each
    // copy and hands it over with setCopyFd()), else -1. The walk closes what
    // it opened and nothing of the caller's. Answers 0 when the walk went
    // through, ECANCELED when a visitor or isStop ended it, ESTALE when a
    // closed level was no longer the same folder, else the errno of reaching
    // a closed level again; failedPath() then names the level.
    int run(const QByteArray &path, int parentFd, const char *name, int fd, const ItemIdentity &identity,
            Visitor &visitor, int parentCopyFd = -1, const std::atomic<bool> *isStop = nullptr);

    // About the current folder, for the visitor.
    int fd() const { return m_frames.back().fd; }
    int parentFd() const;
    int copyFd() const { return m_frames.back().copyFd; }
    int parentCopyFd() const;
    const char *name() const;
    quint64 device() const { return m_device; }
    quint64 inode() const { return m_frames.back().inode; }
    std::size_t depth() const { return m_frames.size() - 1; }
    // From leave(): closes the current folder early, so a folder about to be
    // removed is no longer held open (the kernel frees it at the removal);
    // level 0 is the caller's and stays open.
    void closeCurrent();
    // Takes over the copy made of the current folder.
    void setCopyFd(int copyFd);
    void addFolder(const char *name);
    // The path of the current folder, or of child inside it, for messages.
    QByteArray pathOf(const char *child = nullptr) const;
    const QByteArray &failedPath() const { return m_failedPath; }

private:
    struct Frame
    {
        int fd = -1; // -1 while closed to keep the bound
        int copyFd = -1;
        quint64 inode = 0;
        quint64 copyInode = 0;
        std::size_t namesSize = 0;  // m_names before this folder's children
        std::size_t firstChild = 0; // its children in m_offsets
        std::size_t nextChild = 0;
        std::size_t endChild = 0;
    };

    const char *nameAt(std::size_t index) const { return m_names.data() + m_offsets[index]; }
    void push(int fd, quint64 inode);
    void keepBound();
    int reopenParent();
    void pop();
    void closeAll();

    std::vector<Frame> m_frames;
    // Names of the folders still to walk, of every level on the stack, each
    // level's after its parent's; one buffer for the whole walk.
    std::string m_names;
    std::vector<std::size_t> m_offsets;
    std::size_t m_firstOpen = 1; // levels 1 .. m_firstOpen - 1 are closed
    QByteArray m_path;
    QByteArray m_topName;
    int m_parentFd = -1;
    int m_parentCopyFd = -1;
    quint64 m_device = 0;
    quint64 m_copyDevice = 0;
    QByteArray m_failedPath;
};

} // namespace tarnwick
