#pragma once

#include "fileops/CopiedItems.h"
#include "fileops/DirectoryListing.h"
#include "fileops/ExtendedAttributes.h"
#include "fileops/FileOpResult.h"
#include "fileops/FolderWalk.h"
#include "fileops/ItemIdentity.h"
#include "fileops/UniqueFd.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace tarnwick {

// Copies one item into a folder of another file system under a new name: a
// folder with everything inside it, links as links, FIFOs as FIFOs, a file
// with several names inside the folder once, under all of them as hard links;
// mode, times, extended attributes and ACLs exactly the source's, and the
// owner where this user may give it (root: always, or the copy fails), holes
// of sparse files kept, every file and folder flushed to disk. Reads the
// source only relative to open folders, never through a link and never into
// another file system, and records each item it copied as it was then
// (copied()). A file that changes while it is copied fails the copy. The stop
// flag is read between items and between chunks of a file. What was made
// before a failure stays for the caller to remove. Walks with FolderWalk.
// Made by the move, on its thread.
class TreeCopy : private FolderWalk::Visitor
{
public:
    // atStopCheck runs wherever isStop is read (tests hook in there).
    TreeCopy(const std::atomic<bool> &isStop, std::function<void()> atStopCheck)
        : m_isStop(isStop)
        , m_atStopCheck(std::move(atStopCheck))
    {
    }

    // Copies name in the open folder parentFd, verified to be item, to
    // copyName in destinationFd; path names the item in messages. A failure
    // reading the source names the source item it concerns; any other (a full
    // disk) names the item being moved.
    FileOpResult copy(int parentFd, const char *name, const ItemIdentity &item, const QByteArray &path,
                      int destinationFd, const char *copyName);

    const CopiedItems &copied() const { return m_copied; }
    // Off: nothing is flushed here; the caller makes the copy durable (one
    // syncfs for many items) before it removes any source.
    void setFlushEachItem(bool on) { m_flushEachItem = on; }

private:
    FolderWalk::Step enter(FolderWalk &walk) override;
    FolderWalk::Step cannotOpen(FolderWalk &walk, const char *name, int error) override;
    FolderWalk::Step leave(FolderWalk &walk) override;

    int copyEntry(int sourceFd, const char *name, unsigned mode, int copyFd, const char *copyName,
                  const ItemIdentity *expected);
    int copyFile(int sourceFd, const char *name, int copyFd, const char *copyName, const ItemIdentity *expected);
    int copyData(int in, int out, const struct stat &source);
    int copyLink(int sourceFd, const char *name, int copyFd, const char *copyName, const ItemIdentity *expected);
    int copyFifo(int sourceFd, const char *name, int copyFd, const char *copyName, const ItemIdentity *expected);
    int linkToFirstCopy(const QByteArray &firstCopy, int copyFd, const char *copyName);
    int keepMetadata(const struct stat &source, const ExtendedAttributes::Item &from, const ExtendedAttributes::Item &to);
    int keepOwner(const struct stat &source, const ExtendedAttributes::Item &copy);
    int fromSource(int error);
    bool stopped();
    FolderWalk::Step fail(int error, const QByteArray &sourcePath);

    const std::atomic<bool> &m_isStop;
    std::function<void()> m_atStopCheck;
    QByteArray m_path;
    QByteArray m_copyName;
    bool m_onSource = false; // the last error came from reading the source
    bool m_flushEachItem = true;
    // The attribute the copy could not carry, named in the failure.
    QByteArray m_failedAttribute;
    // The copy of the moved folder, below which the names of a file with
    // several are linked to its first copy (m_copied's linked names).
    UniqueFd m_copyTop;
    FileOpResult m_result;
    CopiedItems m_copied;
    DirectoryListing::Entries m_entries;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_bufferBytes = 0;
    FolderWalk m_walk;
};

} // namespace tarnwick
