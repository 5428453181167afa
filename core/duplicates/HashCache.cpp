/*
 * Reads and writes the digest cache file: a little-endian header (magic, version, entry size,
 * entry count), fixed-size entries, and a SHA-256 trailer over everything before it. load() checks
 * the header, the exact file length and the trailer before keeping anything, then sorts the
 * entries by key so find() can binary-search them and mark each hit as used. save() writes through
 * CacheWriter, which hashes as it buffers, into a temporary file that is synced and renamed over
 * the old one. Found entries go first, then used ones, then unused ones while room is left. A
 * failed check on load leaves the cache empty rather than reporting an error.
 */
#include "duplicates/HashCache.h"

#include "fileops/PathNames.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarnwick {

namespace {

constexpr char kMagic[8] = {'T', 'W', 'D', 'I', 'G', 'E', 'S', 'T'};
constexpr quint32 kVersion = 1;
// Magic, a 32-bit version, a 32-bit entry size and a 64-bit entry count: 8 + 4 + 4 + 8 = 24 bytes,
// with the count at offset 16.
constexpr std::size_t kHeaderBytes = sizeof(kMagic) + 4 + 4 + 8;
// The key's five numbers, a flag word (bit 0: the full digest is known), the
// first look's digest and the full one (zeros when not known).
constexpr std::size_t kEntryBytes = 6 * 8 + sizeof(EdgeDigest) + sizeof(Digest);
// The trailer is a SHA-256 over the header and all entries, so a cut or altered file is refused as
// a whole.
constexpr std::size_t kTrailerBytes = sizeof(Digest);
constexpr quint64 kHasWhole = 1;
// Entries read or written at a time.
constexpr std::size_t kChunkEntries = 1024;

// Numbers are stored little-endian, so the file reads the same on any host byte order.
quint64 numberAt(const char *at)
{
    return qFromLittleEndian<quint64>(at);
}

// Moves at past the 8 bytes written, so consecutive calls lay out the key's numbers back to back.
void putNumber(char *&at, quint64 value)
{
    qToLittleEndian(value, at);
    at += 8;
}

// Loops because read may return fewer bytes than asked. Answers false on end of file or error, so
// a short file fails instead of leaving the buffer partly filled.
bool readAll(int fd, char *into, std::size_t bytes)
{
    while (bytes > 0) {
        const ssize_t got = ::read(fd, into, bytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        bytes -= std::size_t(got);
    }
    return true;
}

// Writes through a buffer, and keeps the digest of all it wrote.
class CacheWriter
{
public:
    explicit CacheWriter(int fd) : m_fd(fd) { }

    void add(const char *bytes, std::size_t size)
    {
        m_sha.add(bytes, size);
        m_buffer.append(bytes, qsizetype(size));
        // Flushes once about a chunk of entries is buffered, so memory stays bounded whatever the
        // entry count.
        if (m_buffer.size() >= qsizetype(kChunkEntries * kEntryBytes))
            flush();
    }
    void addEntry(const ContentKey &key, const EdgeDigest &edges, const Digest *whole)
    {
        // Zero-filled, so an entry without a full digest stores zeros in that slot, which load()
        // reads back with the flag clear.
        char bytes[kEntryBytes] {};
        char *at = bytes;
        for (const quint64 number : {key.device, key.inode, quint64(key.size), quint64(key.modifiedNs),
                                     quint64(key.changedNs), whole ? kHasWhole : 0})
            putNumber(at, number);
        std::memcpy(at, edges.data(), edges.size());
        if (whole)
            std::memcpy(at + edges.size(), whole->data(), whole->size());
        add(bytes, sizeof(bytes));
    }
    bool finish()
    {
        // The digest covers only the header and entries, so it is taken before the trailer itself
        // is appended.
        const Digest check = m_sha.result();
        m_buffer.append(reinterpret_cast<const char *>(check.data()), qsizetype(check.size()));
        flush();
        return m_ok;
    }

private:
    void flush()
    {
        // After the first failed or zero-byte write, m_ok stays false and later flushes write
        // nothing; finish() then reports the failure.
        for (qsizetype done = 0; m_ok && done < m_buffer.size();) {
            const ssize_t wrote = ::write(m_fd, m_buffer.constData() + done, std::size_t(m_buffer.size() - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            m_ok = wrote > 0;
            done += wrote;
        }
        m_buffer.clear();
    }

    int m_fd;
    bool m_ok = true;
    Sha256 m_sha;
    QByteArray m_buffer;
};

} // namespace

HashCache::HashCache(QString file)
    : m_file(std::move(file))
{
}

void HashCache::load()
{
    m_entries.clear();
    if (m_file.isEmpty())
        return;
    // Not blocking: a pipe put at the cache's name must not hold the search.
    const int fd = ::open(QFile::encodeName(m_file).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st {};
    char header[kHeaderBytes];
    // fstat on the open descriptor checks the very file that was opened; anything but a regular
    // file is ignored.
    const bool headerRead = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAll(fd, header, sizeof(header));
    const quint64 count = headerRead ? numberAt(header + 16) : 0;
    // The length must equal the header, count entries and the trailer exactly, e.g. 3 entries give
    // 24 + 3 * kEntryBytes + kTrailerBytes. Checking this and kMaxEntries before reading keeps a
    // bad count from reaching reserve().
    if (!headerRead || std::memcmp(header, kMagic, sizeof(kMagic)) != 0
        || qFromLittleEndian<quint32>(header + 8) != kVersion || qFromLittleEndian<quint32>(header + 12) != kEntryBytes
        || count > kMaxEntries || quint64(st.st_size) != kHeaderBytes + count * kEntryBytes + kTrailerBytes) {
        ::close(fd);
        return;
    }
    Sha256 sha;
    sha.add(header, sizeof(header));
    m_entries.reserve(count);
    std::vector<char> chunk(kChunkEntries * kEntryBytes);
    bool ok = true;
    // Reads up to 1024 entries per call, and each chunk goes into the digest before its entries
    // are parsed.
    for (quint64 left = count; ok && left > 0;) {
        const std::size_t entries = std::min<quint64>(left, kChunkEntries);
        ok = readAll(fd, chunk.data(), entries * kEntryBytes);
        sha.add(chunk.data(), entries * kEntryBytes);
        for (const char *at = chunk.data(); ok && at < chunk.data() + entries * kEntryBytes; at += kEntryBytes) {
            Entry entry;
            // The offsets follow CacheWriter::addEntry: device, inode, size, modification time and
            // change time, then the flag word at 40 and the digests from 48.
            entry.key = {numberAt(at), numberAt(at + 8), qint64(numberAt(at + 16)), qint64(numberAt(at + 24)),
                         qint64(numberAt(at + 32))};
            entry.hasWhole = numberAt(at + 40) & kHasWhole;
            std::memcpy(entry.edges.data(), at + 48, sizeof(EdgeDigest));
            std::memcpy(entry.whole.data(), at + 48 + sizeof(EdgeDigest), sizeof(Digest));
            m_entries.push_back(entry);
        }
        left -= entries;
    }
    char trailer[kTrailerBytes];
    // The parsed entries are kept only when the trailer equals the digest of the header and every
    // entry.
    ok = ok && readAll(fd, trailer, sizeof(trailer)) && std::memcmp(sha.result().data(), trailer, sizeof(trailer)) == 0;
    ::close(fd);
    if (!ok) {
        m_entries = {};
        return;
    }
    // Sorting lets find() use lower_bound and puts duplicate keys next to each other for the check
    // below.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
    // A file that holds one key twice is not one of ours.
    if (std::adjacent_find(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) { return a.key == b.key; })
        != m_entries.end())
        m_entries = {};
}

std::optional<HashCache::Digests> HashCache::find(const ContentKey &key)
{
    // This relies on m_entries being sorted by key, which load() ensures.
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                     [](const Entry &entry, const ContentKey &k) { return entry.key < k; });
    if (at == m_entries.end() || at->key != key)
        return std::nullopt;
    // The mark decides what save() keeps: a used entry is always kept and is written before the
    // unused ones.
    at->isUsed = true;
    return Digests {at->edges, at->hasWhole ? std::optional<Digest>(at->whole) : std::nullopt};
}

bool HashCache::save(std::size_t foundCount, const Found &found)
{
    // When nothing new was found, the file on disk is left as it is, including entries this run
    // never looked up.
    if (m_file.isEmpty() || foundCount == 0)
        return true;
    // Older entries of a file the run saw with another status go: that
    // content is gone. Found entries never share a key with kept ones (the
    // run found them because nothing was kept for them).
    std::vector<std::pair<quint64, quint64>> seenFiles;
    // seenFiles matters only for unused entries, since isKept accepts every used one. When all
    // entries are used, found is not called for this pass.
    if (std::any_of(m_entries.begin(), m_entries.end(), [](const Entry &entry) { return !entry.isUsed; })) {
        seenFiles.reserve(foundCount);
        found([&](const ContentKey &key, const Digests &) { seenFiles.emplace_back(key.device, key.inode); });
        std::sort(seenFiles.begin(), seenFiles.end());
    }
    const auto isKept = [&](const Entry &entry) {
        return entry.isUsed
               || !std::binary_search(seenFiles.begin(), seenFiles.end(), std::pair(entry.key.device, entry.key.inode));
    };
    // Room is shared out in the order found, used, rest. With kMaxEntries 100000, 99000 found and
    // 3000 kept used entries, 1000 used entries and no others are written.
    const std::size_t written = std::min(kMaxEntries, foundCount);
    std::size_t usedCount = 0;
    std::size_t restCount = 0;
    for (const Entry &entry : m_entries)
        (entry.isUsed ? usedCount : restCount) += isKept(entry) ? 1 : 0;
    usedCount = std::min(usedCount, kMaxEntries - written);
    restCount = std::min(restCount, kMaxEntries - written - usedCount);

    const QByteArray path = QFile::encodeName(m_file);
    const qsizetype slash = path.lastIndexOf('/');
    // Made private to the user where missing, as the other folders of ours.
    if (slash > 0 && PathNames::makeFolders(path.left(slash)) != 0)
        return false;
    // mkostemp replaces XXXXXX with a unique name in the same folder, so the rename below stays on
    // one file system.
    QByteArray temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    CacheWriter writer(fd);
    char header[kHeaderBytes];
    std::memcpy(header, kMagic, sizeof(kMagic));
    qToLittleEndian(kVersion, header + 8);
    qToLittleEndian(quint32(kEntryBytes), header + 12);
    qToLittleEndian(quint64(written + usedCount + restCount), header + 16);
    writer.add(header, sizeof(header));
    std::size_t left = written;
    // Writes at most written entries. left counts down, so the check below sees whether found
    // supplied as many as foundCount promised; otherwise the header's count would be wrong.
    found([&](const ContentKey &key, const Digests &digests) {
        if (left > 0) {
            --left;
            writer.addEntry(key, digests.edges, digests.whole ? &*digests.whole : nullptr);
        }
    });
    // Used entries come first, then unused ones, each pass capped by the room computed above.
    for (const bool used : {true, false}) {
        std::size_t room = used ? usedCount : restCount;
        for (const Entry &entry : m_entries)
            if (room > 0 && entry.isUsed == used && isKept(entry)) {
                --room;
                writer.addEntry(entry.key, entry.edges, entry.hasWhole ? &entry.whole : nullptr);
            }
    }
    // fsync comes before the rename, so the cache name never points at a file whose contents may
    // not yet be on disk.
    const bool done = left == 0 && writer.finish() && ::fsync(fd) == 0;
    // On any failure the temporary file is removed and the old cache file stays in place.
    if (::close(fd) != 0 || !done || ::rename(temporary.constData(), path.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace tarnwick
