/*
 * Finds the longest scan root that is a path or a folder above it, comparing bytes only. The
 * constructor trims each root, keeps "/" as a flag and files the rest by a hash of their bytes;
 * holderOf extends one hash along the path and looks roots up only where a name ends.
 */
#include "cleanup/ScanRoots.h"

#include "fileops/PathNames.h"

#include <algorithm>
#include <cstring>

namespace tarnwick {

namespace {

// FNV-1a: the hash of a prefix one byte longer is one step from the last.
constexpr quint64 kHashStart = 14695981039346656037ull;

quint64 hashStep(quint64 hash, char byte)
{
    return (hash ^ quint64(static_cast<unsigned char>(byte))) * 1099511628211ull;
}

} // namespace

ScanRoots::ScanRoots(const std::vector<QByteArray> &roots)
{
    m_roots.reserve(roots.size());
    for (const QByteArray &raw : roots) {
        QByteArray root = PathNames::withoutTrailingSlashes(raw);
        if (root.isEmpty())
            continue;
        // Kept as a flag because the prefix walk would look up "/" only for the path "/" itself,
        // so a map entry would never match "/a".
        if (root == "/") {
            m_hasTop = true;
            continue;
        }
        quint64 hash = kHashStart;
        for (const char byte : root)
            hash = hashStep(hash, byte);
        m_byHash.emplace(hash, m_roots.size());
        m_longest = std::max(m_longest, root.size());
        m_roots.push_back(std::move(root));
    }
}

QByteArray ScanRoots::holderOf(const QByteArray &path) const
{
    // Prefixes longer than the longest root cannot be roots, so the walk stops there.
    const qsizetype end = std::min(path.size(), m_longest);
    const char *bytes = path.constData();
    quint64 hash = kHashStart;
    std::size_t best = m_roots.size();
    for (qsizetype i = 0; i < end; ++i) {
        hash = hashStep(hash, bytes[i]);
        // A root holds the path when it is the path or ends where a name does.
        const qsizetype length = i + 1;
        // Example: root "/home" matches "/home/ann" at length 5, where byte 5 is '/', but never
        // "/homes", where byte 5 is 's'.
        if (length < path.size() && bytes[length] != '/')
            continue;
        const auto [first, last] = m_byHash.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            const QByteArray &root = m_roots[it->second];
            // A hash hit is confirmed byte by byte; each later hit is longer and replaces best.
            if (root.size() == length && std::memcmp(root.constData(), bytes, std::size_t(length)) == 0)
                best = it->second;
        }
    }
    if (best < m_roots.size())
        return m_roots[best];
    return m_hasTop && path.startsWith('/') ? QByteArray("/") : QByteArray();
}

} // namespace tarnwick
