#include "cleanup/TWCleanupJob.h"

#include "model/KTFileobj.h"
#include "platform/FileTypes.h"
#include "platform/KTFileManager_FileHandle.h"
#include "platform/PathNames.h"
#include "platform/TWTrash.h"
#include "scan/TWCategoryTable.h"

#include <chrono>
#include <string_view>
#include <unordered_set>
#include <utility>

TWCleanupJob::TWCleanupJob(Action action, std::vector<TWCleanupItem> items, QByteArray destinationFolder)
    : m_action(action)
    , m_items(std::move(items))
    , m_count(m_items.size())
    , m_destination(std::move(destinationFolder))
{
}

TWCleanupJob::TWCleanupJob(Action action, std::vector<std::shared_ptr<KTFileobj>> records,
                           std::vector<QByteArray> roots, QByteArray destinationFolder)
    : m_action(action)
    , m_records(std::move(records))
    , m_roots(std::move(roots))
    , m_fromRecords(true)
    , m_destination(std::move(destinationFolder))
{
}

void TWCleanupJob::prepare()
{
    if (!m_fromRecords)
        return;
    m_fromRecords = false;
    // Only fields the scan wrote and nobody writes since are read here; the
    // UI thread may read the same records meanwhile.
    std::vector<QByteArray> paths;
    paths.reserve(m_records.size());
    for (const std::shared_ptr<KTFileobj> &record : m_records)
        paths.push_back(record->filePath());
    std::vector<std::shared_ptr<KTFileobj>> kept;
    for (const std::size_t i : outermost(paths)) {
        m_items.push_back(itemOf(*m_records[i], m_roots));
        kept.push_back(std::move(m_records[i]));
    }
    m_records = std::move(kept);
    m_count.store(m_items.size(), std::memory_order_release);
}

void TWCleanupJob::run(const std::atomic<bool> &isStop)
{
    prepare();
    if (m_action == Action::Move) {
        runMoves(isStop);
        return;
    }
    const bool trash = m_action == Action::Trash;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        finish(i, trash ? TWTrash::trashPath(m_items[i].item) : KTFileManager_FileHandle::removePath(m_items[i].item));
        if (isStop.load())
            break;
    }
}

void TWCleanupJob::runMoves(const std::atomic<bool> &isStop)
{
    // Copies across file systems are flushed to disk together, so a batch
    // is settled at most this many items or this long after its first copy;
    // progress still moves at least that often.
    constexpr std::size_t kBatchItems = 2048;
    constexpr auto kBatchTime = std::chrono::milliseconds(500);
    KTFileManager_FileHandle::MoveBatch batch(m_destination, isStop);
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

void TWCleanupJob::finish(std::size_t index, FileOpResult result)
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

std::vector<TWCleanupJob::Outcome> TWCleanupJob::takeFinished()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_finished, {});
}

TWCleanupJob::FreedBytes TWCleanupJob::freedBytes(const std::vector<Outcome> &outcomes) const
{
    FreedBytes bytes{};
    if (m_action != Action::Delete)
        return bytes;
    for (const Outcome &outcome : outcomes) {
        const TWCleanupItem &item = m_items[outcome.index];
        if (outcome.result.ok() && item.fileType >= 0 && item.fileType < TWFileTypeTable::kFileTypeCount && item.size > 0)
            bytes[std::size_t(item.fileType)] += item.size;
    }
    return bytes;
}

std::vector<std::size_t> TWCleanupJob::outermost(const std::vector<QByteArray> &paths)
{
    // Views into the paths given: tens of thousands of checked records are
    // sorted out without copying a path.
    const auto trimmed = [](const QByteArray &path) {
        qsizetype size = path.size();
        while (size > 1 && path.at(size - 1) == '/')
            --size;
        return std::string_view(path.constData(), std::size_t(size));
    };
    std::unordered_set<std::string_view> listed;
    listed.reserve(paths.size());
    for (const QByteArray &path : paths)
        listed.insert(trimmed(path));
    const bool rootListed = listed.count("/") > 0;
    std::unordered_set<std::string_view> taken;
    taken.reserve(paths.size());
    std::vector<std::size_t> kept;
    kept.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string_view path = trimmed(paths[i]);
        if (taken.count(path))
            continue;
        // Every folder on the way up, by its bytes: no link is resolved, as
        // the scan reached each item by names below its root.
        bool inside = rootListed && path.size() > 1 && path.front() == '/';
        for (std::size_t slash = path.rfind('/'); !inside && slash != std::string_view::npos && slash > 0;
             slash = path.rfind('/', slash - 1))
            inside = listed.count(path.substr(0, slash)) > 0;
        if (inside)
            continue;
        taken.insert(path);
        kept.push_back(i);
    }
    return kept;
}

QByteArray TWCleanupJob::rootOf(const QByteArray &path, const std::vector<QByteArray> &roots)
{
    QByteArray best;
    for (const QByteArray &rawRoot : roots) {
        qsizetype size = rawRoot.size();
        while (size > 1 && rawRoot.at(size - 1) == '/')
            --size;
        const QByteArrayView root(rawRoot.constData(), size);
        const bool holds = path == root
                           || (path.startsWith(root) && (root == "/" || path.at(root.size()) == '/'));
        if (holds && root.size() > best.size())
            best = size == rawRoot.size() ? rawRoot : root.toByteArray(); // shared, not copied
    }
    return best;
}

TWCleanupItem TWCleanupJob::itemOf(const KTFileobj &record, const std::vector<QByteArray> &roots)
{
    TWCleanupItem item;
    const QByteArray &path = record.filePath();
    const QByteArray root = rootOf(path, roots);
    if (root.isEmpty() || root == path) {
        item.item.root = PathNames::parentOf(path);
        item.item.relativePath = PathNames::baseNameOf(path);
    } else {
        item.item.root = root;
        item.item.relativePath = path.mid(root.size() + (root.endsWith('/') ? 0 : 1));
    }
    item.item.device = record.device();
    item.item.inode = record.inode();
    // The scan's first date is the birth time wherever the file system keeps
    // one; the file operations compare it only where it does.
    if (record.createTime().isValid())
        item.item.birthMs = record.createTime().toMSecsSinceEpoch();
    item.size = record.fileSize();
    const QByteArray type = record.fileType();
    item.fileType = TWCategoryTable::fileTypeCategoryOf(type);
    item.isFolder = FileTypes::isFolderType(type);
    return item;
}
