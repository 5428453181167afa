#include "duplicates/DuplicateSearch.h"

#include "scan/CategoryTable.h"

namespace tarnwick {

// Placeholder until the content search lands: finds nothing.
struct DuplicateSearch::Candidate
{
};

DuplicateSearch::DuplicateSearch(const CategoryTable &, QString cacheFile)
    : m_cacheFile(std::move(cacheFile))
{
}

DuplicateSearch::DuplicateSearch(std::vector<FileRecordPtr>, QString cacheFile)
    : m_cacheFile(std::move(cacheFile))
{
}

DuplicateSearch::~DuplicateSearch() = default;

QString DuplicateSearch::defaultCacheFile()
{
    return {};
}

DuplicateGroups DuplicateSearch::run(const std::atomic<bool> &)
{
    return {};
}

} // namespace tarnwick
