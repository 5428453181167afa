#include "scan/ScanCollector.h"

#include "desktop/FileTypes.h"
#include "fileops/PathNames.h"
#include "scan/ItemMeasurements.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tarnwick {

namespace {

// Whether the walk of one of roots reaches the item at path (resolved, with
// status item): one of its folders is a root, and no file system boundary
// lies between, where that walk would stop.
bool isInsideAnotherRoot(QByteArray path, ItemStatus item, const std::vector<ItemStatus> &roots)
{
    while (path.size() > 1) {
        const qsizetype slash = path.lastIndexOf('/');
        if (slash < 0)
            return false;
        path.truncate(slash == 0 ? 1 : slash);
        const ItemStatus folder = ItemStatus::ofPath(path);
        if (!folder.isFolder() || folder.device != item.device || item.isMountRoot)
            return false;
        for (const ItemStatus &root : roots)
            if (root.isSameItemAs(folder))
                return true;
        item = folder;
    }
    return false;
}

// One entry of the walk as it crosses from the walking thread to the placing
// one, in walk order. Only names cross, never whole paths: the placer keeps the
// node of each folder the walk is in (Enter makes it), so a record shares its
// folder's path and a deep tree costs memory in proportion to its size. The
// name lives in its batch's byte buffer: the walker then allocates nothing per
// item, and the placer makes the one copy a path node keeps.
struct Handed
{
    // Enter: the folder at depth holds what follows until it is reported
    // itself (its name is a whole path at depth 0).
    enum class Kind : quint8 { RootBegins, Enter, Item, Unreadable, Skipped };
    Kind kind = Kind::Item;
    bool isFolder = false;
    bool isEmptyFolder = false;
    bool isEntered = false; // Item: a folder whose node Enter made, named there
    int depth = 0;
    std::size_t root = 0;  // RootBegins: index of the root
    double progress = 0.0; // Item, Unreadable: the engine's share of the current root
    std::size_t nameOffset = 0;
    std::size_t nameLength = 0;
    ItemStatus status;
};

struct Batch
{
    std::vector<Handed> entries;
    std::string names;

    bool empty() const { return entries.empty(); }
    void clear()
    {
        entries.clear();
        names.clear();
    }
    QByteArrayView nameOf(const Handed &handed) const
    {
        return QByteArrayView(names.data() + handed.nameOffset, static_cast<qsizetype>(handed.nameLength));
    }
};

// Bounded hand-over between the two threads of a scan. Items travel in batches
// so the lock is taken once per few hundred of them; the walker waits when the
// placer falls behind, so a large tree never piles up in memory. Read batches
// go back to the walker to be filled again.
class Handoff
{
public:
    static constexpr std::size_t kBatchSize = 256;
    static constexpr std::size_t kMaxBatches = 4;

    // Hands batch over and answers an empty one to fill next. False once the
    // reader has gone: the walker then only has to finish.
    bool push(Batch &batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_abandoned || m_full.size() < kMaxBatches; });
        if (m_abandoned)
            return false;
        m_full.push_back(std::move(batch));
        if (m_spare.empty()) {
            batch = Batch();
        } else {
            batch = std::move(m_spare.back());
            m_spare.pop_back();
        }
        m_changed.notify_all();
        return true;
    }

    // Takes back the batch just read and waits for the next one; false when
    // the walker is done and everything is read.
    bool pop(Batch &batch)
    {
        batch.clear();
        std::unique_lock lock(m_mutex);
        if (batch.entries.capacity() > 0)
            m_spare.push_back(std::move(batch));
        m_changed.wait(lock, [this] { return m_closed || !m_full.empty(); });
        if (m_full.empty())
            return false;
        batch = std::move(m_full.front());
        m_full.pop_front();
        m_changed.notify_all();
        return true;
    }

    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

    void abandon()
    {
        const std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_full.clear();
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_full;
    std::vector<Batch> m_spare;
    bool m_closed = false;
    bool m_abandoned = false;
};

// The engine's listener on the walking thread: copies each report into the
// current batch and passes full batches on. Of each path it passes on only
// the components the placer does not know yet: the item's own name, and the
// folders entered since the last report (the walk reports each folder after
// its content, so they are the ones between the deepest folder still open
// and the item).
class Forwarder : public ScanEngineListener
{
public:
    Forwarder(Handoff &handoff, std::vector<FileOpResult> &failures)
        : m_handoff(handoff)
        , m_failures(failures)
    {
    }

    void rootBegins(std::size_t root)
    {
        m_enteredDepth = -1;
        Handed handed;
        handed.kind = Handed::Kind::RootBegins;
        handed.root = root;
        add(handed, {});
    }

    void pathFound(std::string_view path, const ItemStatus &status, bool isFolder, bool isEmptyFolder, int depth,
                   double progress) override
    {
        Handed handed;
        handed.isFolder = isFolder;
        handed.isEmptyFolder = isEmptyFolder;
        handed.depth = depth;
        handed.progress = progress;
        handed.status = status;
        pass(handed, path);
    }

    void itemFound(const ScanItem &item, double progress) override
    {
        pathFound(std::string_view(item.path.constData(), static_cast<std::size_t>(item.path.size())),
                  item.status, item.isFolder, item.isEmptyFolder, item.depth, progress);
    }

    void didFindUnreadableFolder(std::string_view path, const ItemStatus &status, int depth, double progress,
                                 const FileOpResult &error) override
    {
        Handed handed;
        handed.kind = Handed::Kind::Unreadable;
        handed.isFolder = true;
        handed.depth = depth;
        handed.progress = progress;
        handed.status = status;
        m_failures.push_back(error);
        pass(handed, path);
    }

    void didFailToRead(const FileOpResult &error) override { m_failures.push_back(error); }

    void didSkipFolder(const ScanItem &item) override
    {
        Handed handed;
        handed.kind = Handed::Kind::Skipped;
        handed.isFolder = true;
        handed.depth = item.depth;
        handed.status = item.status;
        pass(handed, std::string_view(item.path.constData(), static_cast<std::size_t>(item.path.size())));
    }

    void flush()
    {
        if (!m_batch.empty() && m_open)
            m_open = m_handoff.push(m_batch);
    }

private:
    // path holds the root's path, then one name per depth: names from
    // m_enteredDepth + 1 on are new to the placer.
    void pass(Handed &handed, std::string_view path)
    {
        const int depth = handed.depth;
        if (depth > 0 && m_enteredDepth < depth - 1) {
            // Found from the end: only the new components are looked at.
            std::size_t end = path.rfind('/');
            const int first = m_enteredDepth + 1;
            m_components.clear();
            for (int d = depth - 1; d >= first; --d) {
                const std::size_t slash = d > 0 ? path.rfind('/', end - 1) : 0;
                const std::size_t begin = d > 0 ? slash + 1 : 0;
                // The root "/" keeps its slash.
                const std::size_t stop = d > 0 ? end : std::max<std::size_t>(end, 1);
                m_components.push_back(path.substr(begin, stop - begin));
                end = slash;
            }
            for (int d = first; d < depth; ++d) {
                Handed enter;
                enter.kind = Handed::Kind::Enter;
                enter.isFolder = true;
                enter.depth = d;
                add(enter, m_components[static_cast<std::size_t>(depth - 1 - d)]);
            }
            m_enteredDepth = depth - 1;
        }
        if (handed.isFolder && m_enteredDepth >= depth) {
            // Its node was made when the walk entered it; the name is known.
            handed.isEntered = true;
            add(handed, {});
        } else {
            add(handed, depth == 0 ? path : path.substr(path.rfind('/') + 1));
        }
        if (handed.isFolder)
            m_enteredDepth = std::min(m_enteredDepth, depth - 1);
    }

    void add(Handed &handed, std::string_view name)
    {
        if (!m_open)
            return;
        handed.nameOffset = m_batch.names.size();
        handed.nameLength = name.size();
        m_batch.names.append(name);
        m_batch.entries.push_back(handed);
        if (m_batch.entries.size() == Handoff::kBatchSize)
            flush();
    }

    Handoff &m_handoff;
    std::vector<FileOpResult> &m_failures;
    Batch m_batch;
    // The deepest folder of the current path the placer has a node for.
    int m_enteredDepth = -1;
    std::vector<std::string_view> m_components;
    bool m_open = true;
};

} // namespace

ScanCollector::ScanCollector(CategoryTable &table)
    : m_table(table)
{
}

std::vector<QByteArray> ScanCollector::normalisedRoots(const std::vector<QByteArray> &roots)
{
    std::vector<QByteArray> paths;
    std::vector<ItemStatus> statuses;
    for (const QByteArray &root : roots) {
        paths.push_back(PathNames::resolved(root).value_or(root));
        statuses.push_back(ItemStatus::ofPath(paths.back()));
    }
    // Folders are compared by device and inode, not by name: two names for
    // one folder (a link, a bind mount) are one root.
    std::vector<QByteArray> kept;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i && !seen; ++j)
            seen = statuses[i].ok() ? statuses[i].isSameItemAs(statuses[j]) : paths[i] == paths[j];
        if (!seen && !(statuses[i].ok() && isInsideAnotherRoot(paths[i], statuses[i], statuses)))
            kept.push_back(paths[i]);
    }
    return kept;
}

std::vector<FileOpResult> ScanCollector::scan(ScanEngine &engine, const std::vector<QByteArray> &roots,
                                              const std::atomic<bool> &isStop)
{
    std::vector<FileOpResult> failures;
    if (!m_now.isValid())
        m_now = QDateTime::currentDateTimeUtc();
    m_roots.clear();
    m_excludedRoots.clear();
    for (QByteArray &root : normalisedRoots(roots)) {
        const std::string_view path(root.constData(), std::size_t(root.size()));
        const bool excluded = engine.exclusions().excludesPath(path);
        (excluded ? m_excludedRoots : m_roots).push_back(std::move(root));
    }
    m_resolvedSkippedReportPath = m_skippedReportPath.isEmpty()
        ? QByteArray()
        : PathNames::resolved(m_skippedReportPath).value_or(m_skippedReportPath);
    m_table.setScanFolders(m_roots);
    m_baseProgress = 0.0;
    m_increaseProgress = m_roots.empty() ? 1.0 : 1.0 / static_cast<double>(m_roots.size());
    m_tSize = 0;
    for (auto &size : m_runningSizes)
        size.store(0, std::memory_order_relaxed);

    // Walking is mostly waiting on the kernel and placing is mostly allocating:
    // on two threads the placing hides behind the walk.
    Handoff handoff;
    std::thread walker([&engine, &roots = m_roots, &isStop, &handoff, &failures] {
        Forwarder forwarder(handoff, failures);
        ScanEngineListener *previous = engine.listener();
        engine.setListener(&forwarder);
        for (std::size_t i = 0; i < roots.size(); ++i) {
            // A stop ends the whole run, not only the root being walked; the first
            // root is always entered, so a stop never hides what a walk begins with.
            if (i > 0 && isStop.load(std::memory_order_relaxed))
                break;
            forwarder.rootBegins(i);
            double total = 0.0;
            FileOpResult error;
            if (!engine.scanFor(roots[i], total, 1.0, isStop, &error))
                failures.push_back(error);
        }
        forwarder.flush();
        engine.setListener(previous);
        handoff.close();
    });
    // Joins the walker however this thread leaves, after releasing it from a
    // full hand-over if placing failed.
    struct Join
    {
        Handoff &handoff;
        std::thread &walker;
        bool done = false;
        ~Join()
        {
            if (!done)
                handoff.abandon();
            walker.join();
        }
    } join{handoff, walker};

    bool handledAny = false;
    Batch batch;
    while (handoff.pop(batch)) {
        for (const Handed &handed : batch.entries) {
            const int depth = handed.depth;
            if (handed.kind == Handed::Kind::RootBegins) {
                m_levelSums.clear();
                m_folderNodes.clear();
                m_baseProgress = static_cast<double>(handed.root) * m_increaseProgress;
                continue;
            }
            if (handed.kind == Handed::Kind::Enter) {
                m_folderNodes.resize(static_cast<std::size_t>(depth));
                m_folderNodes.push_back(nodeOf(depth, batch.nameOf(handed)));
                continue;
            }
            // The walker stops on its own; what it walked before it saw the
            // stop is dropped here, so a stop shows what the user saw found.
            if (handledAny && isStop.load(std::memory_order_relaxed))
                break;
            handledAny = true;
            PathNode::Ref node;
            if (handed.isEntered) {
                node = std::move(m_folderNodes[static_cast<std::size_t>(depth)]);
                m_folderNodes.resize(static_cast<std::size_t>(depth));
            } else {
                node = nodeOf(depth, batch.nameOf(handed));
            }
            if (handed.kind == Handed::Kind::Skipped)
                didSkipFolder(*node, depth);
            else
                itemFound({std::move(node), handed.status, handed.isFolder, handed.isEmptyFolder,
                                handed.kind == Handed::Kind::Unreadable, depth},
                               handed.progress);
        }
    }
    join.done = true;
    std::vector<PathNode::Ref>().swap(m_folderNodes);
    return failures;
}

PathNode::Ref ScanCollector::nodeOf(int depth, QByteArrayView name) const
{
    return depth == 0 ? PathNode::ofPath(name)
                      : PathNode::make(m_folderNodes[static_cast<std::size_t>(depth) - 1], name);
}

quint64 &ScanCollector::levelSum(int depth)
{
    const auto index = static_cast<std::size_t>(depth);
    if (m_levelSums.size() <= index)
        m_levelSums.resize(index + 1, 0);
    return m_levelSums[index];
}

void ScanCollector::itemFound(ReportedItem item, double progress)
{
    // Sizes are summed before the skip, so a skipped report still counts for its parent.
    quint64 size = 0;
    if (item.isFolder) {
        quint64 &inside = levelSum(item.depth + 1);
        size = inside;
        inside = 0;
    }
    // A folder that could not be listed counts what is known of it: its own blocks.
    if ((!item.isFolder || item.isUnreadable) && item.status.ok())
        size += item.status.allocatedBytes();
    levelSum(item.depth) += size;

    if (!m_resolvedSkippedReportPath.isEmpty() && item.node->hasPath(m_resolvedSkippedReportPath))
        return;

    auto f = FileRecord::create();
    const auto dates = ItemMeasurements::datesInfoAddFor(item.status, m_now);
    const QByteArrayView name = item.node->lastName();
    f->setCreateTime(dates.first);
    f->setIsChecked(0);
    f->setFileSize(static_cast<qint64>(size));
    f->setDevice(item.status.device);
    f->setInode(item.status.inode);
    f->setBirthTimeNs(item.status.hasBirthTime ? std::optional<qint64>(item.status.btimeNs) : std::nullopt);
    f->setChangeTimeNs(item.status.ctimeNs);
    f->setIsLink(item.status.isSymlink());
    f->setFileType(FileTypes::internType(
        ItemMeasurements::fileTypeAtPath(QByteArray::fromRawData(name.data(), name.size()), item.status)));
    f->setLastAccessTime(dates.second);
    f->setPathNode(std::move(item.node));
    // The content of a folder that could not be listed is unknown: never "empty".
    const std::optional<bool> emptyHint =
        item.isFolder ? std::optional<bool>(item.isEmptyFolder && !item.isUnreadable) : std::nullopt;
    const qint64 placed = m_table.appendFile(f, m_now, emptyHint);
    if (placed >= 0)
        m_runningSizes[static_cast<std::size_t>(placed)].fetch_add(f->fileSize(), std::memory_order_relaxed);

    m_tSize += size;
    if (m_progress)
        m_progress(progress * m_increaseProgress + m_baseProgress, m_tSize);
}

void ScanCollector::didSkipFolder(const PathNode &node, int depth)
{
    levelSum(depth) += ItemMeasurements::itemSizeAtPath(node.path(), true);
}

} // namespace tarnwick
