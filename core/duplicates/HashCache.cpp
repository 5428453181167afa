#include "duplicates/HashCache.h"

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
constexpr std::size_t kHeaderBytes = sizeof(kMagic) + 4 + 4 + 8;
// The key's five numbers, a flag word (bit 0: the full digest is known), the
// first look's digest and the full one (zeros when not known).
constexpr std::size_t kEntryBytes = 6 * 8 + 2 * sizeof(Digest);
constexpr quint64 kHasWhole = 1;
constexpr std::size_t kTrailerBytes = sizeof(Digest);

void appendNumber(QByteArray &out, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

void appendNumber32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

quint64 numberAt(const char *at)
{
    return qFromLittleEndian<quint64>(at);
}

Digest digestOfBytes(const char *data, std::size_t bytes)
{
    Sha256 sha;
    sha.add(data, bytes);
    return sha.result();
}

// Makes the folder and any missing above it, private to the user.
bool makeFolder(const QByteArray &folder)
{
    if (folder.isEmpty())
        return false;
    struct stat st {};
    if (::stat(folder.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash > 0 && !makeFolder(folder.left(slash)))
        return false;
    return ::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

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
    QFile file(m_file);
    constexpr qint64 kLargest = qint64(kHeaderBytes + kMaxEntries * kEntryBytes + kTrailerBytes);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargest)
        return;
    const QByteArray bytes = file.readAll();
    if (std::size_t(bytes.size()) < kHeaderBytes + kTrailerBytes)
        return;
    const char *data = bytes.constData();
    const quint64 count = numberAt(data + 16);
    if (std::memcmp(data, kMagic, sizeof(kMagic)) != 0 || qFromLittleEndian<quint32>(data + 8) != kVersion
        || qFromLittleEndian<quint32>(data + 12) != kEntryBytes || count > kMaxEntries
        || std::size_t(bytes.size()) != kHeaderBytes + count * kEntryBytes + kTrailerBytes)
        return;
    const std::size_t bodyBytes = std::size_t(bytes.size()) - kTrailerBytes;
    if (std::memcmp(digestOfBytes(data, bodyBytes).data(), data + bodyBytes, kTrailerBytes) != 0)
        return;
    m_entries.reserve(count);
    for (const char *at = data + kHeaderBytes; at < data + bodyBytes; at += kEntryBytes) {
        Entry entry;
        entry.key = {numberAt(at), numberAt(at + 8), qint64(numberAt(at + 16)), qint64(numberAt(at + 24)),
                     qint64(numberAt(at + 32))};
        const quint64 flags = numberAt(at + 40);
        std::memcpy(entry.digests.edges.data(), at + 48, sizeof(Digest));
        if (flags & kHasWhole) {
            entry.digests.whole.emplace();
            std::memcpy(entry.digests.whole->data(), at + 48 + sizeof(Digest), sizeof(Digest));
        }
        m_entries.push_back(entry);
    }
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
}

std::optional<HashCache::Digests> HashCache::find(const ContentKey &key)
{
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                     [](const Entry &entry, const ContentKey &k) { return entry.key < k; });
    if (at == m_entries.end() || at->key != key)
        return std::nullopt;
    at->isUsed = true;
    return at->digests;
}

void HashCache::insert(const ContentKey &key, const Digests &digests)
{
    if (!m_file.isEmpty())
        m_added.push_back({key, digests, true});
}

bool HashCache::save()
{
    if (m_added.empty())
        return true;
    // What this run saw first (what it found over what was kept for the same
    // key); then older entries, unless this run saw their file with another
    // status (that content is gone).
    std::vector<Entry> kept = m_added;
    for (const Entry &entry : m_entries)
        if (entry.isUsed)
            kept.push_back(entry);
    std::vector<std::pair<quint64, quint64>> seenFiles;
    for (const Entry &entry : kept)
        seenFiles.emplace_back(entry.key.device, entry.key.inode);
    std::sort(seenFiles.begin(), seenFiles.end());
    for (const Entry &entry : m_entries)
        if (!entry.isUsed && kept.size() < kMaxEntries
            && !std::binary_search(seenFiles.begin(), seenFiles.end(), std::pair(entry.key.device, entry.key.inode)))
            kept.push_back(entry);
    if (kept.size() > kMaxEntries)
        kept.resize(kMaxEntries);
    std::stable_sort(kept.begin(), kept.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
    kept.erase(std::unique(kept.begin(), kept.end(), [](const Entry &a, const Entry &b) { return a.key == b.key; }),
               kept.end());
    if (!write(kept))
        return false;
    m_entries = std::move(kept);
    m_added.clear();
    return true;
}

bool HashCache::write(const std::vector<Entry> &entries) const
{
    QByteArray bytes;
    bytes.reserve(qsizetype(kHeaderBytes + entries.size() * kEntryBytes + kTrailerBytes));
    bytes.append(kMagic, sizeof(kMagic));
    appendNumber32(bytes, kVersion);
    appendNumber32(bytes, kEntryBytes);
    appendNumber(bytes, entries.size());
    for (const Entry &entry : entries) {
        appendNumber(bytes, entry.key.device);
        appendNumber(bytes, entry.key.inode);
        appendNumber(bytes, quint64(entry.key.size));
        appendNumber(bytes, quint64(entry.key.modifiedNs));
        appendNumber(bytes, quint64(entry.key.changedNs));
        appendNumber(bytes, entry.digests.whole ? kHasWhole : 0);
        bytes.append(reinterpret_cast<const char *>(entry.digests.edges.data()), sizeof(Digest));
        const Digest whole = entry.digests.whole.value_or(Digest {});
        bytes.append(reinterpret_cast<const char *>(whole.data()), sizeof(Digest));
    }
    const Digest check = digestOfBytes(bytes.constData(), std::size_t(bytes.size()));
    bytes.append(reinterpret_cast<const char *>(check.data()), sizeof(Digest));

    const QByteArray path = QFile::encodeName(m_file);
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    if (!makeFolder(folder))
        return false;
    QByteArray temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temporary.constData(), path.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace tarnwick
