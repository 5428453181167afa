/*
 * Presents the result list's categories as a flat list model, one row per category, with its
 * title, item count, size and their text forms under custom roles. Sizes are asked of each
 * category lazily and cached per row. The cache is dropped whenever the list reports its
 * categories changed or its contents reset, and dataChanged then covers every row so attached
 * views repaint.
 */
#include "results/TWCategoryListModel.h"

#include "results/TWResultList.h"
#include "support/TWTextFormat.h"

TWCategoryListModel::TWCategoryListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void TWCategoryListModel::setResultList(TWResultList *list)
{
    // Inside a reset so attached views drop every row of the previous list before any row of the
    // new one is read.
    beginResetModel();
    m_sizes.clear();
    // Both slots are disconnected so a list set earlier no longer triggers refreshes; a null list
    // leaves them disconnected.
    for (QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_list = list;
    if (m_list) {
        m_connections[0] = connect(m_list, &TWResultList::categoriesChanged, this, &TWCategoryListModel::refreshAll);
        // A search changes its category's count and size.
        m_connections[1] = connect(m_list, &TWResultList::contentsReset, this, &TWCategoryListModel::refreshAll);
    }
    endResetModel();
}

qint64 TWCategoryListModel::sizeOf(int row) const
{
    // The cache takes the row count on first use, -1 marking a size not yet asked; each category's
    // size() is then called at most once until refreshAll clears the cache.
    if (m_sizes.size() != std::size_t(rowCount()))
        m_sizes.assign(std::size_t(rowCount()), -1);
    qint64 &size = m_sizes[std::size_t(row)];
    if (size < 0)
        size = m_list->categorys()[std::size_t(row)]->size();
    return size;
}

void TWCategoryListModel::refreshAll()
{
    m_sizes.clear();
    // The rows stay the same and only their values change, so dataChanged over every row rather
    // than a reset keeps the views' current row and selection.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

int TWCategoryListModel::rowCount(const QModelIndex &parent) const
{
    // No rows until the list holds a table, so data() and sizeOf never index the categories of a
    // list without one.
    if (parent.isValid() || !m_list || !m_list->table())
        return 0;
    return int(m_list->categorys().size());
}

QVariant TWCategoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const KTCategoryObj &category = *m_list->categorys()[std::size_t(index.row())];
    const qint64 count = qint64(category.contents().size());
    switch (role) {
    case Qt::DisplayRole:
        return category.title();
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return category.title() + QStringLiteral(", ") + TWTextFormat::itemCountString(count) + QStringLiteral(", ")
            + TWTextFormat::decimalSizeString(sizeOf(index.row()));
    case IconNameRole:
        return category.attachImage();
    case CountRole:
        return count;
    case SizeRole:
        return sizeOf(index.row());
    case CountTextRole:
        return TWTextFormat::itemCountString(count);
    case SizeTextRole:
        return TWTextFormat::decimalSizeString(sizeOf(index.row()));
    default:
        return {};
    }
}
