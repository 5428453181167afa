#include "cleanup/CleanupJob.h"

#include "cleanup/ScanRoots.h"
#include "desktop/FileTypes.h"
#include "fileops/FileOperations.h"
#include "fileops/PathNames.h"
#include "fileops/Trash.h"
#include "model/FileRecord.h"
#include "model/NodesBelow.h"
#include "model/PathNode.h"
#include "scan/CategoryTable.h"
#include "support/Saturating.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <string_view>
#include <utility>

namespace tarnwick {

CleanupJob::CleanupJob(Action action, std::vector<CleanupItem> items, QByteArray destinationFolder)
    : m_action(action)
    , m_items(std::move(items))
    , m_count(m_items.size())
    , m_destination(std::move(destinationFolder))
{
}

CleanupJob::CleanupJob(Action action, std::vector<std::shared_ptr<FileRecord>> records,
                       std::vector<QByteArray> roots, QByteArray destinationFolder)
    : m_action(action)
    , m_records(std::move(records))
    , m_roots(std::move(roots))
    , m_fromRecords(true)
    , m_destination(std::move(destinationFolder))
{
}

void CleanupJob::prepare()
{
    if (!m_fromRecords)
        return;
    m_fromRecords = false;
    // Only fields the scan wrote and nobody writes since are read here; the
    // UI thread may read the same records meanwhile.
    const ScanRoots roots(m_roots);
    std::vector<CleanupItem> items;
    std::vector<std::size_t> recordOfItem;
    for (const std::size_t i : outermostRecords(m_records)) {
        items.push_back(itemOf(*m_records[i], roots));
        items.back().item.scanStartNs = m_scanStartNs;
        recordOfItem.push_back(i);
    }
    std::vector<std::shared_ptr<FileRecord>> kept;
    for (const std::size_t i : handledOnce(items)) {
        m_items.push_back(std::move(items[i]));
        kept.push_back(std::move(m_records[recordOfItem[i]]));
    }
    m_records = std::move(kept);
    m_count.store(m_items.size(), std::memory_order_release);
}

void CleanupJob::run(const std::atomic<bool> &isStop)
{
    prepare();
    if (m_action == Action::Move) {
        runMoves(isStop);
        return;
    }
    const bool trash = m_action == Action::Trash;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        finish(i, trash ? Trash::trashPath(m_items[i].item, &m_exclusions)
                        : FileOperations::removePath(m_items[i].item, &m_exclusions));
        if (isStop.load())
            break;
    }
}

void CleanupJob::runMoves(const std::atomic<bool> &isStop)
{
    // Copies across file systems are flushed to disk together, so a batch
    // is settled at most this many items or this long after its first copy;
    // progress still moves at least that often.
    constexpr std::size_t kBatchItems = 2048;
    constexpr auto kBatchTime = std::chrono::milliseconds(500);
    FileOperations::MoveBatch batch(m_destination, isStop);
    batch.setExclusions(&m_exclusions);
    std::size_t next = 0; // the first item whose outcome is not out yet
    const auto settle = [&] {
        for (FileOpResult &result : batch.takeResults())
            finish(next++, std::move(result));
    };
    auto batchStarted = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const bool wasEmpty = batch.pendingCount() == 0;
        batch.move(m_items[i].item);
        if (wasEmpty && batch.pendingCount() > 0)
            batchStarted = std::chrono::steady_clock::now();
        if (batch.pendingCount() >= kBatchItems
            || (batch.pendingCount() > 0 && std::chrono::steady_clock::now() - batchStarted >= kBatchTime))
            batch.flush();
        settle();
        if (isStop.load())
            break;
    }
    // What was copied before a stop is finished: both copies exist until then.
    batch.flush();
    settle();
}

void CleanupJob::finish(std::size_t index, FileOpResult result)
{
    Outcome outcome;
    outcome.index = index;
    outcome.result = std::move(result);
    if (m_handler)
        m_handler(outcome);
    {
        const std::lock_guard lock(m_mutex);
        m_finished.push_back(std::move(outcome));
    }
    m_handled.store(index + 1, std::memory_order_release);
}

std::vector<CleanupJob::Outcome> CleanupJob::takeFinished()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_finished, {});
}

CleanupJob::FreedBytes CleanupJob::freedBytes(const std::vector<Outcome> &outcomes) const
{
    FreedBytes bytes{};
    if (m_action != Action::Delete)
        return bytes;
    for (const Outcome &outcome : outcomes) {
        const CleanupItem &item = m_items[outcome.index];
        // What the removal released, also where a part of it failed; never
        // the scan's size, which an item gone another way would fake.
        if (item.fileType < 0 || item.fileType >= FileTypeTable::kFileTypeCount)
            continue;
        qint64 &sum = bytes[std::size_t(item.fileType)];
        sum = Saturating::add(sum, qint64(std::min<quint64>(outcome.result.freedBytes,
                                                            std::numeric_limits<qint64>::max())));
    }
    return bytes;
}

std::vector<std::size_t> CleanupJob::outermostRecords(const std::vector<std::shared_ptr<FileRecord>> &records)
{
    NodesBelow checked;
    checked.reserve(records.size());
    for (const std::shared_ptr<FileRecord> &record : records)
        if (record->pathNode())
            checked.add(record->pathNode());
    std::vector<std::size_t> candidates;
    std::vector<QByteArray> paths;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PathNode *node = records[i]->pathNode();
        if (node && checked.isBelowOne(node))
            continue;
        candidates.push_back(i);
        paths.push_back(records[i]->filePath());
    }
    // By path as well: records made one by one do not share their nodes.
    std::vector<std::size_t> kept;
    for (const std::size_t i : outermost(paths))
        kept.push_back(candidates[i]);
    return kept;
}

std::vector<std::size_t> CleanupJob::outermost(const std::vector<QByteArray> &paths)
{
    // Views into the paths given: tens of thousands of checked records are
    // sorted out without copying a path.
    const auto trimmed = [](const QByteArray &path) {
        qsizetype size = path.size();
        while (size > 1 && path.at(size - 1) == '/')
            --size;
        return std::string_view(path.constData(), std::size_t(size));
    };
    std::vector<std::string_view> views;
    views.reserve(paths.size());
    for (const QByteArray &path : paths)
        views.push_back(trimmed(path));
    // One sort, in which '/' comes before every other byte: what is inside a
    // folder then follows the folder at once ("a", "a/b", "a/c", "a.txt"), so
    // one pass with the chain of kept folders above the current path decides
    // each path, by its bytes (no link is resolved, as the scan reached each
    // item by names below its root). Equal paths keep their order, so the
    // first one listed is the one handled.
    const auto rank = [](char c) { return c == '/' ? 0 : int(static_cast<unsigned char>(c)) + 1; };
    std::vector<std::size_t> order(paths.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::lexicographical_compare(views[a].begin(), views[a].end(), views[b].begin(), views[b].end(),
                                            [&](char x, char y) { return rank(x) < rank(y); });
    });
    const auto holds = [](std::string_view folder, std::string_view path) {
        if (folder == path)
            return true;
        if (folder == "/")
            return path.size() > 1 && path.front() == '/';
        return path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
    };
    std::vector<bool> keep(paths.size(), false);
    std::vector<std::string_view> chain; // kept paths, each inside the one before
    for (const std::size_t i : order) {
        while (!chain.empty() && !holds(chain.back(), views[i]))
            chain.pop_back();
        if (!chain.empty())
            continue; // inside a kept folder, or listed before
        keep[i] = true;
        chain.push_back(views[i]);
    }
    std::vector<std::size_t> kept;
    kept.reserve(paths.size());
    for (std::size_t i = 0; i < keep.size(); ++i)
        if (keep[i])
            kept.push_back(i);
    return kept;
}

std::vector<std::size_t> CleanupJob::handledOnce(const std::vector<CleanupItem> &items)
{
    std::vector<QByteArray> paths;
    paths.reserve(items.size());
    for (const CleanupItem &item : items)
        paths.push_back(item.item.path());
    // A folder named twice in different ways (a root given through a link,
    // a bind mount) is one folder. Names of a file with the same device and
    // inode stay apart: hard links are names of their own, each to be
    // removed, and what they free is measured, so nothing counts twice.
    std::set<std::pair<quint64, quint64>> folders;
    std::vector<std::size_t> kept;
    for (const std::size_t i : outermost(paths)) {
        const CleanupItem &item = items[i];
        if (item.isFolder && !folders.insert({item.item.device, item.item.inode}).second)
            continue;
        kept.push_back(i);
    }
    return kept;
}

CleanupItem CleanupJob::itemOf(const FileRecord &record, const ScanRoots &roots)
{
    CleanupItem item;
    const QByteArray &path = record.filePath();
    const QByteArray root = roots.holderOf(path);
    if (root.isEmpty() || root == path) {
        item.item.root = PathNames::parentOf(path);
        item.item.relativePath = PathNames::baseNameOf(path);
    } else {
        item.item.root = root;
        item.item.relativePath = path.mid(root.size() + (root.endsWith('/') ? 0 : 1));
    }
    item.item.device = record.device();
    item.item.inode = record.inode();
    item.item.birthNs = record.birthTimeNs();
    item.item.changeNs = record.changeTimeNs();
    item.size = record.fileSize();
    const QByteArray type = record.fileType();
    item.fileType = CategoryTable::fileTypeCategoryOf(type);
    item.isFolder = FileTypes::isFolderType(type);
    return item;
}

} // namespace tarnwick
