#pragma once

#include "fileops/FileOpResult.h"
#include "fileops/ScannedItem.h"
#include "fileops/UniqueFd.h"

#include <QByteArray>
#include <QByteArrayList>

#include <cstdint>
#include <set>
#include <vector>

namespace tarnwick {

class Exclusions;

namespace FileOperations {

// Removes many scanned items, each with the answer removePath() gives it,
// for a clean-up of a long list: the scan roots and the folders that hold the
// items are reached once (as removePath() reaches them: the root as the kernel
// resolves it, every name below it without following a link or entering
// another mount) and held open, so an item in a held folder costs one status
// and one unlink. A held folder is trusted only while its way from the root
// is as it was: every folder on it, the root included, is watched with
// inotify for being renamed, removed or changed in its permissions, and the
// mount table for any change; any of those drops everything held, and the
// next item is reached anew. Folders are held only on local file systems,
// whose every change passes through this kernel. An item not found at its
// name as the scan saw it (gone, replaced, in a folder removed meanwhile),
// every item on another file system, and every item where inotify or /proc
// is not to be had, is removed by removePath() itself, so each refusal reads
// as it always did. Items may come in any order; folders of many are held,
// the least recently used let go. One thread.
class RemovalSession
{
public:
    // exclusions, not owned, outlive the session; null excludes nothing.
    explicit RemovalSession(const Exclusions *exclusions = nullptr);
    ~RemovalSession();
    RemovalSession(const RemovalSession &) = delete;
    RemovalSession &operator=(const RemovalSession &) = delete;

    FileOpResult remove(const ScannedItem &item);

private:
    struct HeldFolder
    {
        QByteArray key; // the root, a NUL, then the names below it joined by '/'
        UniqueFd fd;
        std::uint64_t lastUse = 0;
    };

    bool changedSinceHeld() const;
    void dropHeld();
    bool startWatching();
    bool watch(int folderFd);
    int heldFolder(const QByteArray &key);
    int hold(QByteArray key, UniqueFd fd);
    int rootOf(const QByteArray &root);
    int parentOf(const ScannedItem &item);

    const Exclusions *m_exclusions = nullptr;
    // False once inotify or /proc could not be had: every item is then
    // removed by removePath() alone.
    bool m_watchable = true;
    UniqueFd m_notify;
    UniqueFd m_mounts;
    std::set<int> m_watches;
    std::vector<HeldFolder> m_held;
    // Roots on file systems whose changes inotify may not see (network, FUSE,
    // overlay): their items are reached anew each time.
    std::vector<QByteArray> m_unwatchedRoots;
    std::size_t m_lastHit = 0;
    std::uint64_t m_useCount = 0;
    QByteArrayList m_names; // of the item in hand
};

} // namespace FileOperations

} // namespace tarnwick
