/*
 * Shows a TWResultList's contents as a flat, checkable Qt list model. Each row is one record of
 * the list, and its roles give the record's name, path, info line, type, size, check state and a
 * raw pointer to the record. The model keeps no copy of the rows: setResultList swaps the source
 * inside a model reset and relays the list's own reset and check-state signals, so views stay in
 * step. Rows exist only while the list has a table, and checking a row goes back through the
 * list's checkRecord.
 */
#include "results/TWFileListModel.h"

#include "results/TWResultList.h"
#include "scan/TWCategoryTable.h"
#include "support/TWTextFormat.h"

TWFileListModel::TWFileListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void TWFileListModel::setResultList(TWResultList *list)
{
    // The whole switch happens inside one reset, and the old list's connections are cut first so
    // its signals no longer reach this model.
    beginResetModel();
    for (QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_list = list;
    if (m_list) {
        m_connections[0] = connect(m_list, &TWResultList::contentsAboutToBeReset, this, [this] { beginResetModel(); });
        m_connections[1] = connect(m_list, &TWResultList::contentsReset, this, [this] { endResetModel(); });
        m_connections[2] = connect(m_list, &TWResultList::checkStatesChanged, this, [this] {
            // A check change may touch any row, so every row's check state is reported as changed;
            // an empty list is skipped because index(rowCount() - 1) would be index(-1), which is
            // invalid.
            if (rowCount() > 0)
                emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
        });
    }
    endResetModel();
}

KTFileobj *TWFileListModel::recordAt(int row) const
{
    // Null for a missing list, a list with no table, or a row outside the contents; every role
    // then answers an empty QVariant.
    if (!m_list || !m_list->table() || row < 0 || row >= rowCount())
        return nullptr;
    return m_list->contents()[std::size_t(row)].get();
}

int TWFileListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_list || !m_list->table())
        return 0;
    return int(m_list->contents().size());
}

QVariant TWFileListModel::data(const QModelIndex &index, int role) const
{
    const KTFileobj *record = recordAt(index.row());
    if (!record)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return record->displayName();
    case Qt::ToolTipRole:
        return record->displayPath();
    case Qt::AccessibleTextRole:
        // Built by asking this same method for InfoRole, so screen readers hear the name followed
        // by the line shown under it.
        return record->displayName() + QStringLiteral(", ") + data(index, InfoRole).toString();
    case Qt::CheckStateRole:
        // isChecked gives 1 for checked and a negative value for partly checked; any other value
        // shows as unchecked.
        return record->isChecked() == 1 ? Qt::Checked : record->isChecked() < 0 ? Qt::PartiallyChecked : Qt::Unchecked;
    case InfoRole:
        // Recent lists what was used lately, so its line gives that date.
        return m_list->currentCategory().cotentType() == TWCategoryTable::Recent
            ? TWTextFormat::lastUseInfoLine(*record)
            : TWTextFormat::fileInfoLine(*record);
    case PathRole:
        return record->filePath();
    case TypeRole:
        return record->fileType();
    case SizeRole:
        return record->fileSize();
    case RecordRole:
        // Hands out the record itself as void*, pointing into the list's contents.
        return QVariant::fromValue(static_cast<void *>(const_cast<KTFileobj *>(record)));
    default:
        return {};
    }
}

bool TWFileListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    KTFileobj *record = recordAt(index.row());
    if (!record || role != Qt::CheckStateRole)
        return false;
    // Any value but Qt::Checked, PartiallyChecked included, unchecks the record.
    m_list->checkRecord(*record, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TWFileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}
