/*
 * Exposes the result list's current contents as a flat Qt list model, reading each row's record in
 * place from the list's vector. setResultList wires three signals: the list's about-to-reset and
 * reset pair brackets a model reset and recounts m_rows, and a check-state change repaints the
 * boxes of all rows. m_rows stays fixed between resets, so row lookups check it and the vector's
 * live size together. In Duplicates, each row's group index, header and group start are worked out
 * from the list's duplicate groups, and the info line comes from a link's target, the last use or
 * the file info.
 */
#include "results/FileListModel.h"

#include "fileops/PathNames.h"
#include "results/ResultList.h"
#include "scan/CategoryTable.h"
#include "support/TextFormat.h"
#include "support/Translations.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace tarnwick {

FileListModel::FileListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void FileListModel::setResultList(ResultList *list)
{
    // The reset brackets the swap, so a view never pairs rows counted for the old list with the
    // new list's contents; old connections go first so a replaced list no longer drives this
    // model.
    beginResetModel();
    // On the first call the connections are default-constructed, and disconnecting them does
    // nothing.
    for (QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_list = list;
    // Zero when there is no list or the list has no table.
    m_rows = countRows();
    if (m_list) {
        m_connections[0] = connect(m_list, &ResultList::contentsAboutToBeReset, this, [this] {
            // Set before beginResetModel, so slots on modelAboutToBeReset already see
            // isResetting() true.
            m_resetting = true;
            beginResetModel();
        });
        m_connections[1] = connect(m_list, &ResultList::contentsReset, this, [this] {
            m_rows = countRows();
            endResetModel();
            // Cleared only after endResetModel, so slots on modelReset still see isResetting()
            // true.
            m_resetting = false;
        });
        m_connections[2] = connect(m_list, &ResultList::checkStatesChanged, this, [this] {
            // With no rows, index(0) would be invalid, so no change is sent.
            if (rowCount() > 0)
                emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
        });
    }
    endResetModel();
}

FileRecord *FileListModel::recordAt(int row) const
{
    // Both bounds are checked: between the list's two reset signals the vector may already be
    // shorter than the m_rows the view still knows.
    if (!m_list || !m_list->table() || row < 0 || row >= rowCount() || std::size_t(row) >= m_list->contents().size())
        return nullptr;
    return m_list->contents()[std::size_t(row)].get();
}

int FileListModel::rowOf(const FileRecord *record, int hint) const
{
    if (!record || !m_list || !m_list->table())
        return -1;
    const std::vector<FileRecordPtr> &rows = m_list->contents();
    // Only rows the view knows and the vector still holds are searched. With hint 5 and the record
    // still at 5, the answer comes without a scan; otherwise the scan is linear, and -1 means the
    // record is not listed.
    const std::size_t count = std::min(rows.size(), std::size_t(m_rows));
    if (hint >= 0 && std::size_t(hint) < count && rows[std::size_t(hint)].get() == record)
        return hint;
    for (std::size_t i = 0; i < count; ++i)
        if (rows[i].get() == record)
            return int(i);
    return -1;
}

int FileListModel::countRows() const
{
    return m_list && m_list->table() ? int(m_list->contents().size()) : 0;
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QModelIndex FileListModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 of top-level rows; answered from m_rows without touching the list.
    return row >= 0 && row < m_rows && column == 0 && !parent.isValid() ? createIndex(row, 0) : QModelIndex();
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    const FileRecord *record = recordAt(index.row());
    if (!record)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return record->displayName();
    case Qt::ToolTipRole:
        return record->displayPath();
    // Reads as the name, the info line, then "in" and the folder, with the group header and a full
    // stop in front on a group's first row.
    case Qt::AccessibleTextRole: {
        // The bar between size and date is for the eye; a reader would say
        // "vertical line".
        QString text = record->displayName() + QStringLiteral(", ")
            + data(index, InfoRole).toString().replace(QStringLiteral(" | "), QStringLiteral(", "));
        if (const QString folder = folderOf(*record); !folder.isEmpty())
            text += QStringLiteral(", ") + Translations::localized("in %1").arg(folder);
        // The header is painted above the row: a screen reader hears it first.
        if (const QString header = groupHeaderAt(index.row()); !header.isEmpty())
            text = header + QStringLiteral(". ") + text;
        return text;
    }
    case GroupRole:
        return groupIndexAt(index.row());
    case GroupHeaderRole:
        return groupHeaderAt(index.row());
    case GroupStartRole:
        return startsGroupAt(index.row());
    case Qt::CheckStateRole:
        // A flag of 1 is checked, a negative flag partly checked, and any other value unchecked.
        return record->isChecked() == 1 ? Qt::Checked : record->isChecked() < 0 ? Qt::PartiallyChecked : Qt::Unchecked;
    case InfoRole:
        if (record->isLink())
            return linkInfo(*record);
        // Recent lists what was used lately, so its line gives that date.
        return m_list->currentCategory().contentType() == CategoryTable::Recent
            ? TextFormat::lastUseInfoLine(*record)
            : TextFormat::fileInfoLine(*record);
    case PathRole:
        return record->filePath();
    case TypeRole:
        return record->fileType();
    case SizeRole:
        return record->fileSize();
    case FolderRole:
        return folderOf(*record);
    case RecordRole:
        // Passed as an untyped pointer so views can compare identities, as FileListView does when
        // it keeps the selection.
        return QVariant::fromValue(static_cast<void *>(const_cast<FileRecord *>(record)));
    default:
        return {};
    }
}

bool FileListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    FileRecord *record = recordAt(index.row());
    if (!record || role != Qt::CheckStateRole)
        return false;
    // Qt::Checked checks the record; any other value unchecks it.
    m_list->checkRecord(*record, value.toInt() == Qt::Checked);
    // A keyboard user sees the box change at once, not when the pointer
    // passes over the row.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

void FileListModel::setChecked(const QModelIndexList &rows, bool on)
{
    if (rows.isEmpty())
        return;
    // first starts past the end and last before the start, so the first valid row sets both;
    // invalid rows are skipped.
    int first = rowCount();
    int last = -1;
    FileRecord *lastRecord = nullptr;
    for (const QModelIndex &row : rows) {
        if (FileRecord *record = recordAt(row.row())) {
            // Each flag is set directly; the list is told only once, below.
            record->setIsChecked(on ? 1 : 0);
            lastRecord = record;
            first = std::min(first, row.row());
            last = std::max(last, row.row());
        }
    }
    // No listed row among the indexes: nothing changed.
    if (!lastRecord)
        return;
    // Told once, as one click would be: the select-all box and the counts
    // follow.
    m_list->checkRecord(*lastRecord, on);
    // One range from first to last; for rows 2 and 7 it also repaints rows 3 to 6, which are
    // unchanged.
    emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
}

qint64 FileListModel::groupIndexAt(int row) const
{
    const FileRecord *record = recordAt(row);
    const DuplicateGroups *groups = m_list ? m_list->duplicates() : nullptr;
    // -1 outside Duplicates even when the record belongs to a group.
    if (!record || !groups || m_list->currentCategory().contentType() != CategoryTable::Duplicates)
        return -1;
    return groups->groupIndexOf(record);
}

bool FileListModel::startsGroupAt(int row) const
{
    const qint64 group = groupIndexAt(row);
    // Rows 3 and 4 in group 1 and row 5 in group 2: row 5 starts a group, row 4 does not; row 0
    // starts one whenever it is grouped.
    return group >= 0 && (row == 0 || groupIndexAt(row - 1) != group);
}

QString FileListModel::groupHeaderAt(int row) const
{
    if (!startsGroupAt(row))
        return {};
    // The group index is non-negative here because startsGroupAt passed.
    const DuplicateGroup &copies = m_list->duplicates()->groups()[std::size_t(groupIndexAt(row))];
    return Translations::localized("%1 copies, %2 each, %3 reclaimable")
        .arg(TextFormat::countString(qint64(copies.copies.size())), TextFormat::decimalSizeString(copies.size),
             TextFormat::decimalSizeString(copies.reclaimable()));
}

QString FileListModel::folderOf(const FileRecord &record) const
{
    const PathNode *node = record.pathNode();
    if (!m_list || !m_list->table() || !node)
        return {};
    const std::vector<QByteArray> &roots = m_list->table()->scanFolders();
    // Climbed through the nodes, each name once: no whole path is made.
    std::vector<QByteArrayView> names;
    // Names are collected innermost first, up to the node matching a scanned folder. Under a
    // scanned folder Photos, Photos/Summer/out/x.jpg collects "out", then "Summer", and is joined
    // as "Summer/out"; a file directly in Photos stops at once and gives an empty string.
    for (const PathNode *folder = node->folder(); folder && !folder->hasOneOfPaths(roots); folder = folder->folder()) {
        if (!folder->folder()) { // above every scanned folder: say where it is
            const QByteArray below = joined(names);
            // QFile::decodeName turns the raw path bytes into text in the local file-name
            // encoding.
            return QFile::decodeName(below.isEmpty() ? folder->path() : folder->path() + '/' + below);
        }
        names.push_back(folder->name());
    }
    return QFile::decodeName(joined(names));
}

QByteArray FileListModel::joined(const std::vector<QByteArrayView> &reversed)
{
    QByteArray path;
    // Walked backwards, so the outermost name comes first.
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) {
        if (!path.isEmpty())
            path += '/';
        path += *it;
    }
    return path;
}

QString FileListModel::linkInfo(const FileRecord &record)
{
    // Read on each paint of the row: links are few, and a link that changed
    // since the scan says where it points now.
    const QByteArray target = PathNames::linkTarget(record.filePath());
    // When no target can be read, the line says only that it is a link.
    if (target.isEmpty())
        return Translations::localized("link");
    return Translations::localized("link to %1").arg(QFile::decodeName(target));
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid row is checkable and selectable, and none has children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

} // namespace tarnwick
