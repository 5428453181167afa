#pragma once

#include "duplicates/ContentDigest.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace tarnwick {

// The digests of earlier content searches, kept in one file between runs so
// that a file unchanged since (same device, inode, length, modification and
// change times) is not read again: the first look's always, the full one
// where a search needed it. The file is binary with a
// versioned header and a digest of its own over what it holds: one that cannot
// be read, is cut short or is not ours is ignored and written anew, never an
// error. It holds at most kMaxEntries; entries this run did not look up go
// first. Written whole to a temporary file beside it, flushed to disk and
// renamed over it, so a reader (or another writer) only ever sees a whole
// file. Owned and used by one thread (the search's).
class HashCache
{
public:
    static constexpr std::size_t kMaxEntries = 100000;

    // An empty file name keeps nothing.
    explicit HashCache(QString file);

    struct Digests
    {
        Digest edges {}; // ContentDigest::Part::Edges
        std::optional<Digest> whole;
    };

    // Reads the file; what cannot be used is left out.
    void load();
    // The digests kept for key, if any; marks them as used by this run.
    std::optional<Digests> find(const ContentKey &key);
    // Digests found by this run, over what was kept for the key.
    void insert(const ContentKey &key, const Digests &digests);
    // Writes the file when this run added to it; answers false only when a
    // write was needed and failed.
    bool save();

    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry
    {
        ContentKey key;
        Digests digests;
        bool isUsed = false;
    };

    bool write(const std::vector<Entry> &entries) const;

    QString m_file;
    // Sorted by key.
    std::vector<Entry> m_entries;
    std::vector<Entry> m_added;
};

} // namespace tarnwick
