#pragma once

#include "platform/DirectoryListing.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FileOpResult.h"
#include "platform/TWCopiedItems.h"
#include "platform/TWFolderWalk.h"
#include "platform/TWItemIdentity.h"
#include "platform/TWUniqueFd.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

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
// before a failure stays for the caller to remove. Walks with TWFolderWalk.
// Made by the move, on its thread.
class TWTreeCopy : private TWFolderWalk::Visitor
{
public:
    // atStopCheck runs wherever isStop is read (tests hook in there).
    TWTreeCopy(const std::atomic<bool> &isStop, std::function<void()> atStopCheck)
        : m_isStop(isStop)
        , m_atStopCheck(std::move(atStopCheck))
    {
    }

    // Copies name in the open folder parentFd, verified to be item, to
    // copyName in destinationFd; path names the item in messages. A failure
    // reading the source names the source item it concerns; any other (a full
    // disk) names the item being moved.
    FileOpResult copy(int parentFd, const char *name, const TWItemIdentity &item, const QByteArray &path,
                      int destinationFd, const char *copyName);

    const TWCopiedItems &copied() const { return m_copied; }
    // Off: nothing is flushed here; the caller makes the copy durable (one
    // syncfs for many items) before it removes any source.
    void setFlushEachItem(bool on) { m_flushEachItem = on; }

private:
    TWFolderWalk::Step enter(TWFolderWalk &walk) override;
    TWFolderWalk::Step cannotOpen(TWFolderWalk &walk, const char *name, int error) override;
    TWFolderWalk::Step leave(TWFolderWalk &walk) override;

    int copyEntry(int sourceFd, const char *name, unsigned mode, int copyFd, const char *copyName,
                  const TWItemIdentity *expected);
    int copyFile(int sourceFd, const char *name, int copyFd, const char *copyName, const TWItemIdentity *expected);
    int copyData(int in, int out, const struct stat &source);
    int copyLink(int sourceFd, const char *name, int copyFd, const char *copyName, const TWItemIdentity *expected);
    int copyFifo(int sourceFd, const char *name, int copyFd, const char *copyName, const TWItemIdentity *expected);
    int linkToFirstCopy(const QByteArray &firstCopy, int copyFd, const char *copyName);
    int keepMetadata(const struct stat &source, const ExtendedAttributes::Item &from, const ExtendedAttributes::Item &to);
    int keepOwner(const struct stat &source, const ExtendedAttributes::Item &copy);
    int fromSource(int error);
    bool stopped();
    TWFolderWalk::Step fail(int error, const QByteArray &sourcePath);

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
    TWUniqueFd m_copyTop;
    FileOpResult m_result;
    TWCopiedItems m_copied;
    DirectoryListing::Entries m_entries;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_bufferBytes = 0;
    TWFolderWalk m_walk;
};
