#include "cleanup/TWCleanupJob.h"

#include "model/KTFileobj.h"
#include "platform/FileTypes.h"
#include "platform/KTFileManager_FileHandle.h"
#include "platform/PathNames.h"
#include "scan/TWCategoryTable.h"

#include <QSet>

#include <utility>

TWCleanupJob::TWCleanupJob(Action action, std::vector<TWCleanupItem> items, QByteArray destinationFolder)
    : m_action(action)
    , m_items(std::move(items))
    , m_destination(std::move(destinationFolder))
{
}

void TWCleanupJob::run(const std::atomic<bool> &isStop)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const TWCleanupItem &item = m_items[i];
        Outcome outcome;
        outcome.index = i;
        outcome.result = m_action == Action::Delete
                             ? KTFileManager_FileHandle::removePath(item.item)
                             : KTFileManager_FileHandle::movePath(item.item, m_destination, isStop);
        if (m_handler)
            m_handler(outcome);
        {
            const std::lock_guard lock(m_mutex);
            m_finished.push_back(std::move(outcome));
        }
        m_handled.store(i + 1, std::memory_order_release);
        if (isStop.load())
            break;
    }
}

std::vector<TWCleanupJob::Outcome> TWCleanupJob::takeFinished()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_finished, {});
}

std::array<qint64, 7> TWCleanupJob::freedBytes(const std::vector<Outcome> &outcomes) const
{
    std::array<qint64, 7> bytes{};
    if (m_action != Action::Delete)
        return bytes;
    for (const Outcome &outcome : outcomes) {
        const TWCleanupItem &item = m_items[outcome.index];
        if (outcome.result.ok() && item.fileType >= 0 && item.fileType < 7 && item.size > 0)
            bytes[std::size_t(item.fileType)] += item.size;
    }
    return bytes;
}

std::vector<std::size_t> TWCleanupJob::outermost(const std::vector<QByteArray> &paths)
{
    QSet<QByteArray> listed;
    listed.reserve(qsizetype(paths.size()));
    for (const QByteArray &path : paths)
        listed.insert(PathNames::withoutTrailingSlashes(path));
    QSet<QByteArray> taken;
    std::vector<std::size_t> kept;
    kept.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const QByteArray path = PathNames::withoutTrailingSlashes(paths[i]);
        if (taken.contains(path))
            continue;
        bool inside = false;
        // Every folder on the way up, by its bytes: no link is resolved, as
        // the scan reached each item by names below its root.
        for (qsizetype slash = path.lastIndexOf('/'); slash > 0 && !inside; slash = path.lastIndexOf('/', slash - 1))
            inside = listed.contains(path.left(slash));
        if (!inside && path.startsWith('/') && path != "/" && listed.contains(QByteArrayLiteral("/")))
            inside = true;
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
        const QByteArray root = PathNames::withoutTrailingSlashes(rawRoot);
        const bool holds = path == root
                           || (path.startsWith(root) && (root.endsWith('/') || path.at(root.size()) == '/'));
        if (holds && root.size() > best.size())
            best = root;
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
    item.size = record.fileSize();
    const QByteArray type = record.fileType();
    item.fileType = TWCategoryTable::fileTypeCategoryOf(type);
    item.isFolder = FileTypes::isFolderType(type);
    return item;
}
