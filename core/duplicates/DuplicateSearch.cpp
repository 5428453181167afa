#include "duplicates/DuplicateSearch.h"

#include "desktop/FileTypes.h"
#include "desktop/UserFolders.h"
#include "duplicates/HashCache.h"
#include "fileops/ItemIdentity.h"
#include "scan/CategoryTable.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <thread>

namespace tarnwick {

namespace {

// Reading waits on the disk: a few threads keep it busy (and a solid-state
// disk's queue filled) without one thread per core.
constexpr std::size_t kThreads = 4;

// Files read side by side at most: each is open until the end.
constexpr std::size_t kReadTogether = 32;

// A thread's buffers for its reads.
struct Buffers
{
    QByteArray buffer;
    QByteArray spare;
};

// Calls work(index, buffers) for every index below count on up to kThreads
// threads, the calling one among them, and returns when all are done.
template <typename Work>
void forEachIndex(std::size_t count, const Work &work)
{
    std::atomic<std::size_t> next { 0 };
    const auto loop = [&] {
        Buffers buffers;
        for (std::size_t i = next++; i < count; i = next++)
            work(i, buffers);
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < std::min(kThreads, count); ++t)
        helpers.emplace_back(loop);
    loop();
    for (std::thread &helper : helpers)
        helper.join();
}

// Calls visit(begin, end) for each run of neighbours below count, in order:
// a run goes on while same(begin, next) holds.
template <typename Same, typename Visit>
void forEachRun(std::size_t count, const Same &same, const Visit &visit)
{
    for (std::size_t begin = 0, end = 0; begin < count; begin = end) {
        for (end = begin + 1; end < count && same(begin, end);)
            ++end;
        visit(begin, end);
    }
}

} // namespace

// A file that shares its length with another, through the stages.
struct DuplicateSearch::Work
{
    quint32 file = 0;
    bool hasEdges = false;
    bool hasWhole = false;
    bool isDropped = false; // gone, changed, unreadable or told apart
    bool isRead = false; // this run found a digest of it the cache lacks
    EdgeDigest edges {}; // the first look's
    Digest whole {}; // for a small file, the first look's whole
};

namespace {

// The scan's size is the blocks a file takes, not its length (a sparse file
// and its dense copy differ), so even a file of no blocks may hold a content:
// the length comes from the status read in run().
bool isCandidate(const FileRecordPtr &record)
{
    return record && record->pathNode() && !record->isLink() && !FileTypes::isFolderType(record->fileType());
}

} // namespace

DuplicateSearch::DuplicateSearch(const CategoryTable &table, QString cacheFile)
    : m_cacheFile(std::move(cacheFile))
{
    // Counted first: the copies are kept for the whole search, and a vector
    // grown by doubling would hold up to twice what they need.
    std::size_t count = 0;
    table.forEachRecord([&](const FileRecordPtr &record) { count += isCandidate(record) ? 1 : 0; });
    m_files.reserve(count);
    m_keys.reserve(count);
    table.forEachRecord([this](const FileRecordPtr &record) { addRecord(record); });
}

DuplicateSearch::DuplicateSearch(std::vector<FileRecordPtr> records, QString cacheFile)
    : m_cacheFile(std::move(cacheFile))
{
    for (const FileRecordPtr &record : records)
        addRecord(record);
}

DuplicateSearch::~DuplicateSearch() = default;

void DuplicateSearch::addRecord(const FileRecordPtr &record)
{
    if (!isCandidate(record))
        return;
    m_files.push_back({record, record->pathNodeRef()});
    ContentKey key;
    key.device = record->device();
    key.inode = record->inode();
    m_keys.push_back(key);
}

QString DuplicateSearch::defaultCacheFile()
{
    const QByteArray home = UserFolders::cacheHome();
    return home.isEmpty() ? QString() : QFile::decodeName(home + "/tarnwick/content-digests");
}

void DuplicateSearch::readStatus(std::size_t file)
{
    ContentKey &key = m_keys[file];
    const ItemIdentity now = ItemIdentity::at(AT_FDCWD, m_files[file].path->path().constData());
    const bool same = now.ok() && now.isRegularFile() && now.sameItem(key.device, key.inode);
    key.size = same ? qint64(now.size) : 0;
    key.modifiedNs = same ? now.mtimeNs : 0;
    key.changedNs = same ? now.ctimeNs() : 0;
}

void DuplicateSearch::addBytesToRead(qint64 bytes)
{
    m_bytesToRead.fetch_add(quint64(bytes), std::memory_order_relaxed);
    m_changed.store(true, std::memory_order_release);
}

void DuplicateSearch::addBytesRead(qint64 bytes)
{
    m_bytesRead.fetch_add(quint64(bytes), std::memory_order_relaxed);
    m_changed.store(true, std::memory_order_release);
}

DuplicateGroups DuplicateSearch::run(const std::atomic<bool> &isStop)
{
    // A file changed within a tick of the file system's clock before its
    // status was read may change again and keep the same times and length:
    // its digest is not kept for another search (this one reads it anyway).
    // Two seconds covers the coarsest clock (FAT's).
    constexpr qint64 kSettledNs = 2'000'000'000;
    const qint64 settledBefore = (m_nowNs ? m_nowNs : QDateTime::currentMSecsSinceEpoch() * 1'000'000) - kSettledNs;
    const auto isSettled = [&](const ContentKey &key) {
        return key.modifiedNs < settledBefore && key.changedNs < settledBefore;
    };

    // Lengths: one status each, no open.
    forEachIndex(m_files.size(), [&](std::size_t i, Buffers &) {
        if (!isStop.load(std::memory_order_relaxed))
            readStatus(i);
    });
    if (isStop.load())
        return {};

    // Files by length; a file of a length no other has is done. Hard links
    // of one inode are one file, the name met first.
    std::vector<quint32> order;
    for (std::size_t i = 0; i < m_files.size(); ++i)
        if (m_keys[i].size > 0)
            order.push_back(quint32(i));
    std::sort(order.begin(), order.end(), [this](quint32 a, quint32 b) {
        const ContentKey &ka = m_keys[a];
        const ContentKey &kb = m_keys[b];
        return std::tie(ka.size, ka.device, ka.inode, a) < std::tie(kb.size, kb.device, kb.inode, b);
    });
    order.erase(std::unique(order.begin(), order.end(),
                            [this](quint32 a, quint32 b) {
                                return m_keys[a].device == m_keys[b].device && m_keys[a].inode == m_keys[b].inode;
                            }),
                order.end());
    const auto sameLength = [&](std::size_t a, std::size_t b) { return m_keys[order[a]].size == m_keys[order[b]].size; };
    // Counted first: the works are kept for the whole search.
    std::size_t sharing = 0;
    forEachRun(order.size(), sameLength, [&](std::size_t begin, std::size_t end) {
        sharing += end - begin >= 2 ? end - begin : 0;
    });
    std::vector<Work> works;
    works.reserve(sharing);
    forEachRun(order.size(), sameLength, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; end - begin >= 2 && i < end; ++i)
            works.push_back({order[i]});
    });
    order = {};
    const auto sizeOf = [this](const Work &work) { return m_keys[work.file].size; };

    // Digests kept from earlier searches; then what the rest must read.
    HashCache cache(m_cacheFile);
    cache.load();
    const auto isSmall = [&](const Work &work) { return sizeOf(work) <= ContentDigest::kWholeAtFirstLook; };
    // What the stages still have to read of a file, as far as known.
    const auto stillToRead = [&](const Work &work) {
        qint64 bytes = work.hasEdges ? 0 : (isSmall(work) ? sizeOf(work) : 2 * ContentDigest::kEdgeBytes);
        if (!work.hasWhole && !isSmall(work))
            bytes += sizeOf(work);
        return bytes;
    };
    std::vector<std::size_t> firstLooks;
    for (std::size_t i = 0; i < works.size(); ++i) {
        Work &work = works[i];
        if (const std::optional<HashCache::Digests> kept = cache.find(m_keys[work.file])) {
            work.hasEdges = true;
            work.edges = kept->edges;
            work.hasWhole = kept->whole.has_value();
            work.whole = kept->whole.value_or(Digest {});
        }
        if (!work.hasEdges)
            firstLooks.push_back(i);
        addBytesToRead(stillToRead(work));
    }
    // Near each other on disk, most likely.
    const auto byInode = [&](std::size_t a, std::size_t b) {
        return m_keys[works[a].file].inode < m_keys[works[b].file].inode;
    };
    // What a dropped file would still have read goes from the bytes to read.
    const auto drop = [&](Work &work, qint64 readOfIt) {
        work.isDropped = true;
        m_bytesToRead.fetch_sub(quint64(stillToRead(work) - readOfIt), std::memory_order_relaxed);
        m_changed.store(true, std::memory_order_release);
    };

    std::atomic<bool> isStopped { false };
    const auto readingWith = [&](Buffers &buffers) {
        ContentDigest::Reading reading;
        reading.buffer = &buffers.buffer;
        reading.spare = &buffers.spare;
        reading.isStop = &isStop;
        reading.onOpen = [this] { m_filesOpened.fetch_add(1, std::memory_order_relaxed); };
        reading.onRead = [this](qint64 bytes) { addBytesRead(bytes); };
        return reading;
    };
    const auto readInto = [&](std::size_t index, ContentDigest::Part part, Buffers &buffers) {
        Work &work = works[index];
        ContentDigest::Reading reading = readingWith(buffers);
        qint64 readHere = 0;
        reading.onRead = [this, &readHere](qint64 bytes) {
            readHere += bytes;
            addBytesRead(bytes);
        };
        Digest digest;
        const ContentDigest::Outcome outcome =
            ContentDigest::digestOf(m_files[work.file].path->path(), m_keys[work.file], part, reading, digest);
        if (outcome == ContentDigest::Outcome::Stopped) {
            isStopped = true;
        } else if (outcome != ContentDigest::Outcome::Done) {
            drop(work, readHere);
        } else if (part == ContentDigest::Part::Edges) {
            work.hasEdges = work.isRead = true;
            std::copy_n(digest.begin(), work.edges.size(), work.edges.begin());
            work.hasWhole = isSmall(work);
            work.whole = digest;
        } else {
            work.hasWhole = work.isRead = true;
            work.whole = digest;
        }
    };

    std::sort(firstLooks.begin(), firstLooks.end(), byInode);
    forEachIndex(firstLooks.size(), [&](std::size_t i, Buffers &buffers) {
        readInto(firstLooks[i], ContentDigest::Part::Edges, buffers);
    });
    if (isStop.load() || isStopped)
        return {};

    // A first look that no other file of its length shares ends the file;
    // the others are compared whole.
    std::vector<std::size_t> wholeReads;
    const auto sameWorkLength = [&](std::size_t a, std::size_t b) { return sizeOf(works[a]) == sizeOf(works[b]); };
    forEachRun(works.size(), sameWorkLength, [&](std::size_t begin, std::size_t end) {
        std::vector<std::size_t> looked;
        for (std::size_t i = begin; i < end; ++i)
            if (!works[i].isDropped)
                looked.push_back(i);
        std::sort(looked.begin(), looked.end(), [&](std::size_t a, std::size_t b) { return works[a].edges < works[b].edges; });
        for (std::size_t j = 0; j < looked.size(); ++j) {
            Work &work = works[looked[j]];
            const bool shared = (j > 0 && works[looked[j - 1]].edges == work.edges)
                                || (j + 1 < looked.size() && works[looked[j + 1]].edges == work.edges);
            if (!shared)
                drop(work, 0);
            else if (!work.hasWhole)
                wholeReads.push_back(looked[j]);
        }
    });

    // Files of one length and first look are read side by side: copies of
    // one content are hashed once and compared byte for byte.
    std::vector<std::pair<std::size_t, std::size_t>> together;
    forEachRun(
        wholeReads.size(),
        [&](std::size_t first, std::size_t next) {
            const Work &a = works[wholeReads[first]];
            const Work &b = works[wholeReads[next]];
            return next - first < kReadTogether && sizeOf(a) == sizeOf(b) && a.edges == b.edges;
        },
        [&](std::size_t begin, std::size_t end) { together.emplace_back(begin, end); });
    forEachIndex(together.size(), [&](std::size_t t, Buffers &buffers) {
        const auto [begin, end] = together[t];
        if (end - begin == 1)
            return readInto(wholeReads[begin], ContentDigest::Part::Whole, buffers);
        std::vector<ContentDigest::Member> members(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
            members[i - begin].path = m_files[works[wholeReads[i]].file].path->path();
            members[i - begin].key = m_keys[works[wholeReads[i]].file];
        }
        ContentDigest::digestTogether(members, readingWith(buffers));
        for (std::size_t i = begin; i < end; ++i) {
            Work &work = works[wholeReads[i]];
            const ContentDigest::Member &member = members[i - begin];
            if (member.outcome == ContentDigest::Outcome::Stopped) {
                isStopped = true;
            } else if (member.outcome != ContentDigest::Outcome::Done) {
                drop(work, member.bytesRead);
            } else {
                work.hasWhole = work.isRead = true;
                work.whole = member.digest;
            }
        }
    });
    if (isStop.load() || isStopped)
        return {};

    const auto isToKeep = [&](const Work &work) { return work.isRead && work.hasEdges && isSettled(m_keys[work.file]); };
    cache.save(std::size_t(std::count_if(works.begin(), works.end(), isToKeep)), [&](const HashCache::Visit &visit) {
        for (const Work &work : works)
            if (isToKeep(work))
                visit(m_keys[work.file], {work.edges, work.hasWhole ? std::optional<Digest>(work.whole) : std::nullopt});
    });

    // Same length and same full digest: one content.
    std::vector<std::size_t> whole;
    for (std::size_t i = 0; i < works.size(); ++i)
        if (works[i].hasWhole && !works[i].isDropped)
            whole.push_back(i);
    std::sort(whole.begin(), whole.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(m_keys[works[a].file].size, works[a].whole, works[a].file)
               < std::tie(m_keys[works[b].file].size, works[b].whole, works[b].file);
    });
    std::vector<DuplicateGroup> groups;
    const auto sameContent = [&](std::size_t a, std::size_t b) {
        return sizeOf(works[whole[a]]) == sizeOf(works[whole[b]]) && works[whole[a]].whole == works[whole[b]].whole;
    };
    forEachRun(whole.size(), sameContent, [&](std::size_t begin, std::size_t end) {
        if (end - begin < 2)
            return;
        const Work &first = works[whole[begin]];
        DuplicateGroup group;
        group.size = sizeOf(first);
        group.digest = QByteArray(reinterpret_cast<const char *>(first.whole.data()), qsizetype(first.whole.size()));
        for (std::size_t i = begin; i < end; ++i) {
            const ContentKey &key = m_keys[works[whole[i]].file];
            group.copies.push_back({m_files[works[whole[i]].file].record, key.modifiedNs, key.changedNs});
        }
        groups.push_back(std::move(group));
    });
    return DuplicateGroups(std::move(groups));
}

} // namespace tarnwick
