#pragma once

#include "model/FileTypeTable.h"
#include "model/PathNode.h"
#include "scan/CategoryTable.h"
#include "scan/ScanEngine.h"

#include <QDateTime>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace tarnwick {

// Turns what the walk reports into measured file records and places them in a
// category table. A folder's size is the sum of what was reported inside it,
// so no subtree is read twice. Used by the application and the command-line
// tool alike. Lives on the thread that calls scan(): the records, the table and
// the progress handler are only touched there. The walk itself runs on a
// helper thread that scan() starts and joins, so walking and placing overlap.
class ScanCollector
{
public:
    // progress: the share of the whole scan done, with the running byte total.
    using ProgressHandler = std::function<void(double progress, quint64 totalSize)>;

    explicit ScanCollector(CategoryTable &table);

    void setProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }
    // A path whose own report is left out entirely: no record, no progress.
    // Resolved like a root, so it matches a root given through a link.
    void setSkippedReportPath(const QByteArray &path) { m_skippedReportPath = path; }
    // Fixes "now" for the dates of the scan; tests inject it.
    void setNow(const QDateTime &now) { m_now = now; }

    // Walks the normalised roots in order with engine, each taking an equal
    // share of the progress; a root the engine's exclusions hold is left out
    // (excludedRoots()). Answers what could not be read: each root that
    // could not be walked, and each folder inside one that could not be
    // listed (listed itself as a folder, never as an empty one), and each
    // entry whose status could not be taken (not listed). Once isStop
    // is raised nothing more is placed, except that the run's first item always
    // is, so a stop before the walk gets going still shows what it began with.
    // engine is used from the helper thread until scan() returns.
    std::vector<FileOpResult> scan(ScanEngine &engine, const std::vector<QByteArray> &roots,
                                   const std::atomic<bool> &isStop);

    // The folders a scan walks for the roots it is given, in their order:
    // each named by its path with every link resolved (so a root that is a
    // symbolic link is the folder it names), and each walked once: a root that
    // is the same folder as an earlier one, or that lies inside another root
    // on the same file system, is left out. A root that cannot be resolved is
    // kept as given, for the walk to report.
    static std::vector<QByteArray> normalisedRoots(const std::vector<QByteArray> &roots);
    // The normalised roots of the last scan().
    const std::vector<QByteArray> &roots() const { return m_roots; }
    // The normalised roots of the last scan() that were excluded, not walked.
    const std::vector<QByteArray> &excludedRoots() const { return m_excludedRoots; }

    quint64 totalSize() const { return m_tSize; }
    // Bytes placed so far in a file-type category (0 to 6). Written by the
    // scan thread, readable from any thread while the scan runs.
    qint64 runningSize(qint64 type) const { return m_runningSizes[static_cast<std::size_t>(type)].load(std::memory_order_relaxed); }

private:
    // One item as the placer takes it: the walk's report, with the item's
    // path node in place of its path.
    struct ReportedItem
    {
        PathNode::Ref node;
        ItemStatus status;
        bool isFolder = false;
        bool isEmptyFolder = false;
        bool isUnreadable = false; // a folder that could not be listed
        int depth = 0;
    };

    // progress is the share of the current root, as the engine gives it.
    void itemFound(ReportedItem item, double progress);
    void didSkipFolder(const PathNode &node, int depth);
    quint64 &levelSum(int depth);
    // The node of name at depth: inside the folder the walk is in at that
    // depth, or at depth 0 the root's path.
    PathNode::Ref nodeOf(int depth, QByteArrayView name) const;

    CategoryTable &m_table;
    ProgressHandler m_progress;
    std::vector<QByteArray> m_roots;
    std::vector<QByteArray> m_excludedRoots;
    QByteArray m_skippedReportPath;
    QByteArray m_resolvedSkippedReportPath;
    QDateTime m_now;
    double m_baseProgress = 0.0;
    double m_increaseProgress = 1.0;
    quint64 m_tSize = 0;
    // Bytes reported so far at each depth of the walk, not yet claimed by
    // the folder that holds them.
    std::vector<quint64> m_levelSums;
    // The node of each folder the walk is in, by depth: what the items
    // reported inside it share.
    std::vector<PathNode::Ref> m_folderNodes;
    std::array<std::atomic<qint64>, FileTypeTable::kFileTypeCount> m_runningSizes{};
};

} // namespace tarnwick
