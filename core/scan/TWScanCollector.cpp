/*
 * Turns the engine's depth-first walk into category-table entries that carry folder sizes. scan()
 * makes itself the engine's delegate for the whole run, walks each root in turn, and then puts the
 * previous delegate back. updateWithFile() keeps a running sum for each depth; because a folder is
 * reported after its content, the sum one level deeper is that folder's size. Each entry goes into
 * the table, and the total so far and the scaled progress go to the progress handler.
 */
#include "TWScanCollector.h"

#include "TWItemMeasurements.h"

TWScanCollector::TWScanCollector(TWCategoryTable &table)
    : m_table(table)
{
}

std::vector<FileOpResult> TWScanCollector::scan(TWScanEngine &engine, const std::vector<QByteArray> &roots,
                                                const std::atomic<bool> &isStop)
{
    std::vector<FileOpResult> failures;
    // The reference time is taken only once and kept, so the dates of every entry are measured
    // from the same moment.
    if (!m_now.isValid())
        m_now = QDateTime::currentDateTimeUtc();
    m_table.setScanFolders(roots);
    _base_progress = 0.0;
    // Each root gets an equal slice of progress. With 4 roots, a root's 0.0 to 1.0 progress is
    // scaled by 0.25 and offset by 0.25 for each root already done.
    _increase_progress = roots.empty() ? 1.0 : 1.0 / static_cast<double>(roots.size());
    m_tSize = 0;
    for (auto &size : m_runningSizes)
        size.store(0, std::memory_order_relaxed);

    TWScanEngineDelegete *previous = engine.delegete();
    engine.setDelegete(this);
    for (const QByteArray &root : roots) {
        // A stop ends the whole run, not only the root being walked; the first
        // root is always entered, so a stop never hides what a walk begins with.
        if (&root != &roots.front() && isStop.load(std::memory_order_relaxed))
            break;
        // The per-depth sums restart for each root, so nothing left over from the previous root is
        // added to this root's folders.
        m_levelSums.clear();
        double total = 0.0;
        FileOpResult error;
        // A failed root is recorded, its progress slice is still counted, and the loop goes on to
        // the next root.
        if (!engine.scanFor(root, total, 1.0, isStop, &error))
            failures.push_back(error);
        _base_progress += _increase_progress;
    }
    engine.setDelegete(previous);
    return failures;
}

quint64 &TWScanCollector::levelSum(int depth)
{
    // The vector grows on demand so that any depth has a zeroed slot.
    const auto index = static_cast<std::size_t>(depth);
    if (m_levelSums.size() <= index)
        m_levelSums.resize(index + 1, 0);
    return m_levelSums[index];
}

void TWScanCollector::updateWithFile(const TWScanItem &item, double progress)
{
    // Sizes are summed before the skip, so a skipped report still counts for its parent.
    quint64 size = 0;
    // A folder's size is what its children added at depth+1, and the slot is zeroed so the next
    // sibling folder starts from nothing. For example, files of 4 and 6 bytes at depth 2 give
    // their depth-1 folder 10 bytes.
    if (item.isFolder) {
        quint64 &inside = levelSum(item.depth + 1);
        size = inside;
        inside = 0;
    } else if (item.status.ok()) {
        size = item.status.allocatedBytes();
    }
    levelSum(item.depth) += size;

    if (!m_skippedReportPath.isEmpty() && item.path == m_skippedReportPath)
        return;

    auto f = KTFileobj::create();
    const auto dates = TWItemMeasurements::datesInfoAddFor(item.status, m_now);
    f->setCreateTime(dates.first);
    f->setFilePath(item.path);
    f->setIsChecked(0);
    f->setFileSize(static_cast<qint64>(size));
    f->setFileType(TWItemMeasurements::fileTypeAtPath(item.path, item.status));
    f->setLassAccessTime(dates.second);
    // A negative result means no category took the entry, so no running size is added.
    const qint64 placed = m_table.apeendFile(f, m_now, item.isFolder ? std::optional<bool>(item.isEmptyFolder) : std::nullopt);
    if (placed >= 0)
        m_runningSizes[static_cast<std::size_t>(placed)].fetch_add(f->fileSize(), std::memory_order_relaxed);

    m_tSize += size;
    if (m_progress)
        m_progress(progress * _increase_progress + _base_progress, m_tSize);
}

void TWScanCollector::didSkipFolder(const TWScanItem &item)
{
    // The walk does not enter a skipped folder, so its size is measured here and added to its
    // parent's level, as a finished child folder's would be.
    levelSum(item.depth) += TWItemMeasurements::itemSizeAtPath(item.path, true);
}
