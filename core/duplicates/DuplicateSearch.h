#pragma once

#include "duplicates/ContentDigest.h"
#include "duplicates/DuplicateGroups.h"
#include "model/FileRecord.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstddef>
#include <vector>

namespace tarnwick {

class CategoryTable;

// Finds the files of a scan whose content equals another's, reading no more
// than it must: files are grouped by length first (one status call each, no
// open: the scan's size is the blocks a file takes, which a sparse file and
// its dense copy do not share), and a file of a length no other file has is
// never opened; then by a digest of its first and last 4 KiB; only the files
// still alike are read whole, side by side: the first hashed (SHA-256), the
// others compared with it byte for byte, so a copy costs no digest of its
// own; each file read once, in order, in large reads. Two files are one
// content only when length and full digest agree.
// Hard links of one inode are one file. Full digests are kept in a cache
// (HashCache) keyed by device, inode, length and modification and change
// times, so a search of files that did not change since the last one reads
// nothing.
//
// Made on the thread that owns the table (it copies what it needs of the
// records there: identity and path node; and never touches the records
// again but to hand them back in the result); run() works on any one thread and hashes on a few threads
// of its own (the work waits on the disk, not the processor). Progress may
// be read from any thread while it runs.
class DuplicateSearch
{
public:
    // Every regular file of the table's file-type lists (links, folders and
    // empty files never are duplicates), listed or hidden by a search.
    // cacheFile: where digests are kept between searches; empty keeps none.
    explicit DuplicateSearch(const CategoryTable &table, QString cacheFile = defaultCacheFile());
    // The same over records of the caller's (tests, benchmarks), which carry
    // the device and inode of their files as a scan's do.
    explicit DuplicateSearch(std::vector<FileRecordPtr> records, QString cacheFile = defaultCacheFile());
    ~DuplicateSearch();

    DuplicateSearch(const DuplicateSearch &) = delete;
    DuplicateSearch &operator=(const DuplicateSearch &) = delete;

    // $XDG_CACHE_HOME/tarnwick/content-digests (~/.cache when unset).
    static QString defaultCacheFile();

    // When the search starts, ns since the epoch, for the rule that keeps
    // no digest of a file changed shortly before (the clock when unset);
    // tests set a later one.
    void setNow(qint64 nowNs) { m_nowNs = nowNs; }

    // The whole search; once isStop is raised it ends soon (within a read)
    // and answers no groups. Call once.
    DuplicateGroups run(const std::atomic<bool> &isStop);

    // Bytes that must be read, as far as known so far, and bytes read: the
    // progress "x of y". Any thread.
    quint64 bytesToRead() const { return m_bytesToRead.load(std::memory_order_relaxed); }
    quint64 bytesRead() const { return m_bytesRead.load(std::memory_order_relaxed); }
    // True once since the last call when the progress moved. Any thread.
    bool takeProgressChange() { return m_changed.exchange(false, std::memory_order_acquire); }

    // Files this search opened to read: what tells a test that a search
    // answered from its cache. After run().
    std::size_t filesOpened() const { return m_filesOpened.load(std::memory_order_relaxed); }

private:
    // A file as the worker needs it, copied on the owning thread: the record
    // only to be handed back; its path node, which is immutable and so read
    // on any thread (a path of its own per file would cost a scan of many
    // small files more than the search's other data together).
    struct File
    {
        FileRecordPtr record;
        PathNode::Ref path;
    };
    struct Work;

    void addRecord(const FileRecordPtr &record);
    // Sets the size and times of the file's key from its status now, or a
    // size of 0 when the file is gone, is another one or no regular file.
    void readStatus(std::size_t file);
    void addBytesToRead(qint64 bytes);
    void addBytesRead(qint64 bytes);

    std::vector<File> m_files;
    // One per file: the device and inode the scan saw, the rest once read.
    std::vector<ContentKey> m_keys;
    QString m_cacheFile;
    qint64 m_nowNs = 0;
    std::atomic<quint64> m_bytesToRead { 0 };
    std::atomic<quint64> m_bytesRead { 0 };
    std::atomic<bool> m_changed { false };
    std::atomic<std::size_t> m_filesOpened { 0 };
};

} // namespace tarnwick
