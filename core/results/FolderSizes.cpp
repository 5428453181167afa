#include "results/FolderSizes.h"

#include "fileops/DirectoryListing.h"
#include "results/EnclosingFolders.h"
#include "results/ResultSearch.h"
#include "scan/CategoryTable.h"

#include <algorithm>

namespace tarnwick {

qint64 FolderSizes::bytesUnderRoots(const CategoryTable &table, const std::vector<QByteArray> &roots)
{
    // Through the records' folder nodes: a path is never made, and a deep
    // record is told from a root's own in at most the root's length.
    qint64 total = 0;
    table.forEachRecord([&total, &roots](const FileRecordPtr &record) {
        const PathNode *node = record->pathNode();
        if (node && node->folder() && node->folder()->hasOneOfPaths(roots))
            total += record->fileSize();
    });
    return total;
}

qint64 FolderSizes::total(const CategoryTable &table)
{
    if (!m_total)
        m_total = bytesUnderRoots(table, table.scanFolders());
    return *m_total;
}

void FolderSizes::clear()
{
    m_indexed = false;
    std::unordered_map<const PathNode *, FileRecordPtr>().swap(m_folders);
    m_total.reset();
    std::unordered_map<const PathNode *, Visit>().swap(m_visits);
    std::unordered_set<const FileRecord *>().swap(m_counted);
}

void FolderSizes::indexFolders(const CategoryTable &table)
{
    const Category &folders = table.at(CategoryTable::Folders);
    m_folders.reserve(folders.contents().size() + folders.tempContents().size());
    for (const auto *list : {&folders.contents(), &folders.tempContents()})
        for (const FileRecordPtr &record : *list)
            if (record->pathNode())
                m_folders.emplace(record->pathNode(), record);
    m_indexed = true;
}

FileRecord *FolderSizes::folderAt(const PathNode *node) const
{
    const auto found = m_folders.find(node);
    return found == m_folders.end() ? nullptr : found->second.get();
}

FolderSizes::Visit &FolderSizes::visit(const PathNode *node, EnclosingFolders &inside)
{
    // Up to the first node this batch knows, then down again, learning each:
    // the folders of many records are climbed once in all.
    m_climb.clear();
    const PathNode *known = node;
    auto found = m_visits.end();
    for (; known; known = known->folder()) {
        found = m_visits.find(known);
        if (found != m_visits.end())
            break;
        m_climb.push_back(known);
    }
    const Visit *above = known ? &found->second : nullptr;
    for (auto it = m_climb.rbegin(); it != m_climb.rend(); ++it) {
        const PathNode *step = *it;
        const FileRecord *folder = folderAt(step);
        Visit state;
        state.depth = above ? above->depth + 1 : 0;
        state.leaving = (above && above->leaving) || (folder && folder->isMarked()) || inside.contains(step);
        above = &m_visits.emplace(step, state).first->second;
    }
    return m_visits.find(node)->second;
}

bool FolderSizes::isRoot(const CategoryTable &table, const PathNode *node)
{
    if (!node)
        return false;
    Visit &state = m_visits[node];
    if (state.isRoot < 0)
        state.isRoot = node->hasOneOfPaths(table.scanFolders()) ? 1 : 0;
    return state.isRoot == 1;
}

bool FolderSizes::recordsLeaving(CategoryTable &table, const std::vector<FileRecord *> &gone,
                                 EnclosingFolders &inside, ResultSearch &search, bool keptUnderRoots)
{
    if (gone.empty())
        return false;
    if (!m_indexed)
        indexFolders(table);
    m_visits.clear();
    m_counted.clear();
    const bool countsTotal = m_total.has_value() && !keptUnderRoots;

    // The records that go on their own, not inside a folder that goes with
    // them: their bytes leave the folder they were in.
    for (FileRecord *record : gone) {
        const PathNode *node = record->pathNode();
        if (!node || !node->folder() || !m_counted.insert(record).second)
            continue;
        Visit &folder = visit(node->folder(), inside);
        if (folder.leaving)
            continue;
        const qint64 bytes = std::max<qint64>(0, record->fileSize());
        folder.bytesGone += bytes;
        folder.leftByOne = true;
        if (countsTotal && isRoot(table, node->folder()))
            *m_total -= bytes;
    }

    // Deepest first, each folder passes what it lost on to the one above it
    // (every folder above was visited on the climb), so a byte is taken from
    // every folder above it once, whatever the depth.
    std::vector<std::pair<const PathNode *, Visit *>> byDepth;
    byDepth.reserve(m_visits.size());
    for (auto &[node, state] : m_visits)
        byDepth.emplace_back(node, &state);
    std::sort(byDepth.begin(), byDepth.end(),
              [](const auto &a, const auto &b) { return a.second->depth > b.second->depth; });
    for (const auto &[node, state] : byDepth) {
        if (state->bytesGone == 0)
            continue;
        if (FileRecord *folder = folderAt(node); folder && folder->fileSize() > 0) {
            const qint64 before = folder->fileSize();
            const qint64 after = std::max<qint64>(0, before - state->bytesGone);
            folder->setFileSize(after);
            if (countsTotal && isRoot(table, node->folder()))
                *m_total -= before - after;
        }
        if (node->folder())
            m_visits.find(node->folder())->second.bytesGone += state->bytesGone;
    }

    const bool joined = joinEmptyFolders(table, search);
    // A folder that went is looked up no more.
    for (FileRecord *record : gone)
        if (record->pathNode())
            if (const auto found = m_folders.find(record->pathNode());
                found != m_folders.end() && found->second.get() == record)
                m_folders.erase(found);
    return joined;
}

bool FolderSizes::joinEmptyFolders(CategoryTable &table, ResultSearch &search)
{
    bool joined = false;
    Category &emptyFolders = table.at(CategoryTable::EmptyFolders);
    std::unordered_set<const FileRecord *> listed;
    bool listedKnown = false;
    for (const auto &[node, state] : m_visits) {
        FileRecord *folder = state.leftByOne ? folderAt(node) : nullptr;
        // A folder that still holds bytes the scan saw, and no clean-up took,
        // keeps something inside: only one left with none is read. Then only
        // what is on disk says it is empty; one that cannot be read, or is
        // another item now, is not.
        if (!folder || folder->fileSize() > 0
            || !DirectoryListing::isEmptyFolderOf(folder->filePath(), folder->device(), folder->inode()))
            continue;
        if (!listedKnown) {
            for (const auto *list : {&emptyFolders.contents(), &emptyFolders.tempContents()})
                for (const FileRecordPtr &record : *list)
                    listed.insert(record.get());
            listedKnown = true;
        }
        if (!listed.insert(folder).second)
            continue;
        const FileRecordPtr &shared = m_folders.find(node)->second;
        if (!search.shows(emptyFolders, *folder)) {
            emptyFolders.tempContents().push_back(shared);
            continue;
        }
        emptyFolders.contents().push_back(shared);
        joined = true;
    }
    return joined;
}

} // namespace tarnwick
