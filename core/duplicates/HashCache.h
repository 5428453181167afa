#pragma once

#include "duplicates/ContentDigest.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace tarnwick {

// The digests of earlier content searches, kept in one file between runs so
// that a file unchanged since (same device, inode, length, modification and
// change times) is not read again: the first look's always, the full one
// where a search needed it. The file is binary with a versioned header and a
// digest of its own over what it holds: one that cannot be read, is cut short
// or is not ours is ignored and written anew, never an error. It holds at
// most kMaxEntries; entries the run did not look up go first. Written whole to
// a temporary file beside it, flushed to disk and renamed over it, so a
// reader (or another writer) only ever sees a whole file. Owned and used by
// one thread (the search's).
class HashCache
{
public:
    static constexpr std::size_t kMaxEntries = 100000;

    struct Digests
    {
        EdgeDigest edges {}; // ContentDigest::Part::Edges, shortened
        std::optional<Digest> whole;
    };
    // Gives each digest a run found to visit, with its key.
    using Visit = std::function<void(const ContentKey &, const Digests &)>;
    using Found = std::function<void(const Visit &)>;

    // An empty file name keeps nothing.
    explicit HashCache(QString file);

    // Reads the file; what cannot be used is left out.
    void load();
    // The digests kept for key, if any; marks them as used by this run.
    std::optional<Digests> find(const ContentKey &key);
    // Writes the file when the run found anything (foundCount, given by
    // found): what it found, then what it used, then the rest while there is
    // room. What the run found is not held twice: found is called once per
    // pass. Answers false only when a write was needed and failed.
    bool save(std::size_t foundCount, const Found &found);

    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry
    {
        ContentKey key;
        EdgeDigest edges {};
        Digest whole {};
        bool hasWhole = false;
        bool isUsed = false;
    };

    QString m_file;
    // Sorted by key.
    std::vector<Entry> m_entries;
};

} // namespace tarnwick
