#include "results/FileListModel.h"

#include "results/ResultList.h"
#include "scan/CategoryTable.h"
#include "support/TextFormat.h"

namespace tarnwick {

FileListModel::FileListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void FileListModel::setResultList(ResultList *list)
{
    beginResetModel();
    for (QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_list = list;
    if (m_list) {
        m_connections[0] = connect(m_list, &ResultList::contentsAboutToBeReset, this, [this] { beginResetModel(); });
        m_connections[1] = connect(m_list, &ResultList::contentsReset, this, [this] { endResetModel(); });
        m_connections[2] = connect(m_list, &ResultList::checkStatesChanged, this, [this] {
            if (rowCount() > 0)
                emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
        });
    }
    endResetModel();
}

FileRecord *FileListModel::recordAt(int row) const
{
    if (!m_list || !m_list->table() || row < 0 || row >= rowCount())
        return nullptr;
    return m_list->contents()[std::size_t(row)].get();
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_list || !m_list->table())
        return 0;
    return int(m_list->contents().size());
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
    case Qt::AccessibleTextRole:
        return record->displayName() + QStringLiteral(", ") + data(index, InfoRole).toString();
    case Qt::CheckStateRole:
        return record->isChecked() == 1 ? Qt::Checked : record->isChecked() < 0 ? Qt::PartiallyChecked : Qt::Unchecked;
    case InfoRole:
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
    case RecordRole:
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
    m_list->checkRecord(*record, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

} // namespace tarnwick
