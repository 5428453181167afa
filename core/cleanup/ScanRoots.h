#pragma once

#include <QByteArray>

#include <unordered_map>
#include <vector>

namespace tarnwick {

// The folders a scan (or a report) started from, indexed so that the one
// holding a path is found in time linear in the path, however many roots
// there are: tens of thousands of items under tens of thousands of roots are
// placed without comparing each item to each root. Paths are compared by
// their bytes, as the scan reached each item by names below its root. Made
// and read on one thread; a const instance may be shared.
class ScanRoots
{
public:
    explicit ScanRoots(const std::vector<QByteArray> &roots);

    // The longest root that is path itself or a folder on its way (trailing
    // slashes of a root ignored); empty when none is.
    QByteArray holderOf(const QByteArray &path) const;

private:
    std::vector<QByteArray> m_roots; // trailing slashes dropped
    // Roots by a hash of their bytes, a hash a path's prefixes extend a byte
    // at a time.
    std::unordered_multimap<quint64, std::size_t> m_byHash;
    qsizetype m_longest = 0;
    bool m_hasTop = false; // "/" is a root
};

} // namespace tarnwick
