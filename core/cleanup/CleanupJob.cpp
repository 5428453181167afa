#include "cleanup/CleanupJob.h"

#include "cleanup/ScanRoots.h"
#include "desktop/FileTypes.h"
#include "fileops/ComponentWalk.h"
#include "fileops/FileOpFailure.h"
#include "fileops/FileOperations.h"
#include "fileops/FolderChain.h"
#include "fileops/ItemStatus.h"
#include "fileops/PathNames.h"
#include "fileops/RemovalSession.h"
#include "fileops/Trash.h"
#include "model/FileRecord.h"
#include "model/NodesBelow.h"
#include "model/PathNode.h"
#include "scan/CategoryTable.h"
#include "support/Saturating.h"
#include "support/Translations.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <map>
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
        if (const auto guard = m_copyGuards.find(m_records[i].get()); guard != m_copyGuards.end())
            items.back().copyGuard = guard->second;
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

void CleanupJob::setRunDetails(bool automatic, QStringList lists, std::vector<QByteArray> scannedFolders)
{
    m_run.automatic = automatic;
    m_run.lists = std::move(lists);
    m_run.scannedFolders = std::move(scannedFolders);
}

QByteArray CleanupJob::monthFolderOf(qint64 dateMs)
{
    return QDateTime::fromMSecsSinceEpoch(dateMs).toString(QStringLiteral("yyyy/MM")).toLatin1();
}

void CleanupJob::run(const std::atomic<bool> &isStop)
{
    m_run.startedMs = QDateTime::currentMSecsSinceEpoch();
    m_run.id = CleanupRun::newId(m_run.startedMs);
    m_run.action = m_action == Action::Trash ? QStringLiteral("trash") : QStringLiteral("move");
    if (m_action == Action::Move)
        m_run.destination = m_destination;
    prepare();
    switch (m_action) {
    case Action::Trash:
        runTrash(isStop);
        return;
    case Action::Move:
        runMoves(isStop);
        return;
    case Action::Delete:
        runDeletes(isStop);
        return;
    }
}

void CleanupJob::runMoves(const std::atomic<bool> &isStop)
{
    // Copies across file systems are flushed to disk together, so a batch
    // is settled at most this many items or this long after its first copy;
    // progress still moves at least that often.
    constexpr std::size_t kBatchItems = 2048;
    constexpr auto kBatchTime = std::chrono::milliseconds(500);
    // One batch per folder the items go into: the destination, or each
    // month's folder below it. Outcomes still come out in the items' order.
    struct Target
    {
        std::unique_ptr<FileOperations::MoveBatch> batch;
        std::deque<FileOpResult> settled;
    };
    struct Waiting
    {
        Target *target = nullptr; // null: refused before any move, with refusal
        FileOpResult refusal;
    };
    std::map<QByteArray, Target> targets;
    std::deque<Waiting> waiting;
    const UniqueFd destinationFd = m_sortIntoMonths
                                       ? ComponentWalk::openPath(PathNames::withoutTrailingSlashes(m_destination), O_RDONLY)
                                       : UniqueFd();
    const QString what = Translations::localized("Could not move");

    // The batch for item i, or null with the refusal when its month's
    // folders cannot be had; those are tried again for the next item.
    const auto targetOf = [&](const CleanupItem &item, FileOpResult &refusal) -> Target * {
        QByteArray month;
        if (m_sortIntoMonths) {
            std::optional<qint64> dateMs = item.dateAddedMs;
            if (!dateMs) {
                const ItemStatus status = ItemStatus::ofPath(item.item.path());
                if (!status.ok()) {
                    refusal = FileOpFailure::of(status.error, item.item.path(), what);
                    return nullptr;
                }
                dateMs = status.hasBirthTime ? status.btimeMs : status.mtimeMs;
            }
            month = monthFolderOf(*dateMs);
        }
        if (const auto found = targets.find(month); found != targets.end())
            return &found->second;
        Target target;
        if (!m_sortIntoMonths) {
            target.batch = std::make_unique<FileOperations::MoveBatch>(m_destination, isStop);
        } else if (!destinationFd.valid()) {
            target.batch = std::make_unique<FileOperations::MoveBatch>(UniqueFd::failed(destinationFd.error()),
                                                                       m_destination, isStop);
        } else {
            const QByteArrayList names = month.split('/');
            qsizetype failedAt = 0;
            UniqueFd folder = FolderChain::openMaking(destinationFd.get(), names, &failedAt);
            if (!folder.valid()) {
                QByteArray failedPath = m_destination;
                for (qsizetype n = 0; n <= failedAt && n < names.size(); ++n)
                    failedPath = PathNames::joined(failedPath, names[n]);
                const int error = folder.error();
                refusal = error == ELOOP || error == ENOTDIR
                              ? FileOpFailure::of(error, item.item.path(), what,
                                                  Translations::localized("“%1” is a link or no folder, and nothing "
                                                                          "goes through it")
                                                      .arg(QFile::decodeName(failedPath)))
                              : FileOpFailure::of(error, failedPath, what);
                return nullptr;
            }
            target.batch = std::make_unique<FileOperations::MoveBatch>(std::move(folder),
                                                                       PathNames::joined(m_destination, month), isStop);
        }
        target.batch->setExclusions(&m_exclusions);
        return &targets.emplace(month, std::move(target)).first->second;
    };
    const auto pendingCount = [&] {
        std::size_t count = 0;
        for (const auto &entry : targets)
            count += entry.second.batch->pendingCount();
        return count;
    };
    const auto flush = [&] {
        for (auto &entry : targets)
            entry.second.batch->flush();
    };
    std::size_t next = 0; // the first item whose outcome is not out yet
    const auto settle = [&] {
        for (auto &entry : targets)
            for (FileOpResult &result : entry.second.batch->takeResults())
                entry.second.settled.push_back(std::move(result));
        while (!waiting.empty()) {
            Waiting &front = waiting.front();
            if (!front.target) {
                finish(next++, std::move(front.refusal));
            } else if (!front.target->settled.empty()) {
                finish(next++, std::move(front.target->settled.front()));
                front.target->settled.pop_front();
            } else {
                break;
            }
            waiting.pop_front();
        }
    };
    auto batchStarted = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const bool wasEmpty = pendingCount() == 0;
        Waiting entry;
        entry.target = targetOf(m_items[i], entry.refusal);
        if (entry.target)
            entry.target->batch->move(m_items[i].item);
        waiting.push_back(std::move(entry));
        if (wasEmpty && pendingCount() > 0)
            batchStarted = std::chrono::steady_clock::now();
        if (pendingCount() >= kBatchItems
            || (pendingCount() > 0 && std::chrono::steady_clock::now() - batchStarted >= kBatchTime))
            flush();
        settle();
        if (isStop.load())
            break;
    }
    // What was copied before a stop is finished: both copies exist until then.
    flush();
    settle();
}

void CleanupJob::runDeletes(const std::atomic<bool> &isStop)
{
    // The folders holding the items are reached once and held for the whole
    // run, while items are still handled in their order: outcomes, progress
    // and a stop come as they did when each item was reached on its own.
    FileOperations::RemovalSession session(&m_exclusions);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (std::optional<FileOpResult> refusal = guardRefusal(m_items[i]))
            finish(i, std::move(*refusal));
        else
            finish(i, session.remove(m_items[i].item));
        if (isStop.load())
            break;
    }
}

std::optional<FileOpResult> CleanupJob::guardRefusal(const CleanupItem &item) const
{
    if (!item.copyGuard)
        return std::nullopt;
    const int error = item.copyGuard->check();
    if (error == 0)
        return std::nullopt;
    const QString what = m_action == Action::Trash ? Translations::localized("Could not move to the Trash")
                                                   : Translations::localized("Could not remove");
    if (error == FileOpFailure::kLastCopyKept)
        return FileOpFailure::of(error, item.item.path(), what,
                                 Translations::localized("no other copy of its content is left as it was "
                                                         "compared, and the last copy is kept"));
    if (error == FileOpFailure::kChangedSinceScan)
        return FileOpFailure::of(error, item.item.path(), what,
                                 Translations::localized("it changed after its content was compared"));
    return FileOpFailure::of(error, item.item.path(), what);
}

void CleanupJob::runTrash(const std::atomic<bool> &isStop)
{
    // The records of a batch are flushed to disk together before its items
    // move: at most this many items (each holds its folder open until then)
    // or this long after the first, so progress still moves that often.
    constexpr std::size_t kBatchItems = 256;
    constexpr auto kBatchTime = std::chrono::milliseconds(50);
    Trash::Batch batch(&m_exclusions);
    bool stopped = false;
    const auto flush = [&] {
        batch.flush([&](std::size_t index, FileOpResult result) {
            finish(index, std::move(result));
            stopped = isStop.load();
            return !stopped;
        });
    };
    auto batchStarted = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < m_items.size() && !stopped; ++i) {
        if (batch.size() == 0)
            batchStarted = std::chrono::steady_clock::now();
        const CleanupItem &item = m_items[i];
        if (std::optional<FileOpResult> refusal = guardRefusal(item)) {
            batch.addSettled(i, std::move(*refusal));
        } else {
            // The other copies are asked again right before the move: an
            // earlier item of the batch may be one of them.
            Trash::Batch::Check beforeMove;
            if (item.copyGuard)
                beforeMove = [this, &item] { return guardRefusal(item); };
            batch.add(i, item.item, std::move(beforeMove));
        }
        if (batch.size() >= kBatchItems || isStop.load()
            || std::chrono::steady_clock::now() - batchStarted >= kBatchTime)
            flush();
    }
    flush();
}

void CleanupJob::recordOutcome(std::size_t index, const FileOpResult &result)
{
    const CleanupItem &item = m_items[index];
    CleanupRun::Item entry;
    // The Trash records where the item was with its links resolved: a
    // restore puts it back there.
    entry.originalPath = m_action == Action::Trash && result.ok() && !result.path.isEmpty() ? result.path
                                                                                            : item.item.path();
    entry.placedAt = result.placedAt;
    entry.trashInfoPath = result.trashInfoPath;
    entry.device = result.placedDevice;
    entry.inode = result.placedInode;
    entry.birthNs = result.placedBirthNs;
    entry.size = item.size;
    entry.isFolder = item.isFolder;
    if (!result.ok())
        entry.failure = result.message;
    m_run.items.push_back(std::move(entry));
}

void CleanupJob::finish(std::size_t index, FileOpResult result)
{
    if (m_action != Action::Delete)
        recordOutcome(index, result);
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
    if (record.createTime().isValid())
        item.dateAddedMs = record.createTime().toMSecsSinceEpoch();
    return item;
}

} // namespace tarnwick
