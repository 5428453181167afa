/*
 * Presents a ResultList's categories as list rows, one per category, with display, tooltip and
 * custom roles for counts, sizes and info text. Byte sizes are asked of the list on first use and
 * cached in m_sizes. When the list reports a change, refreshAll drops the cache and repaints every
 * row. While the duplicate search runs, its row shows progress instead of count and size.
 */
#include "results/CategoryListModel.h"

#include "results/ResultList.h"
#include "support/TextFormat.h"
#include "support/Translations.h"

namespace tarnwick {

CategoryListModel::CategoryListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void CategoryListModel::setResultList(ResultList *list)
{
    // The reset wraps the whole switch, so views never pair rows of the old list with the new
    // pointer.
    beginResetModel();
    m_sizes.clear();
    // Old connections go first so a previous list's signals stop reaching this model. A null list
    // is allowed and leaves none.
    for (QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_list = list;
    if (m_list) {
        m_connections[0] = connect(m_list, &ResultList::categoriesChanged, this, &CategoryListModel::refreshAll);
        // A search changes its category's count and size.
        m_connections[1] = connect(m_list, &ResultList::contentsReset, this, &CategoryListModel::refreshAll);
    }
    endResetModel();
}

qint64 CategoryListModel::sizeOf(int row) const
{
    // The cache is rebuilt whenever its length differs from the row count, with -1 marking a size
    // not yet fetched. Each row's size is then asked for at most once until the next refresh.
    if (m_sizes.size() != std::size_t(rowCount()))
        m_sizes.assign(std::size_t(rowCount()), -1);
    qint64 &size = m_sizes[std::size_t(row)];
    if (size < 0)
        size = m_list->listedBytes(std::size_t(row));
    return size;
}

QString CategoryListModel::infoOf(int row) const
{
    if (row == CategoryTable::Duplicates && m_list->isCheckingDuplicates()) {
        const auto [read, toRead] = m_list->duplicateSearchProgress();
        // With nothing to read yet no percentage is shown. The computation below uses long double
        // so read * 100 cannot overflow 64 bits, and 2 of 3 read shows 66%.
        if (toRead == 0)
            return Translations::localized("Checking…");
        // Rounded down: 100% only once everything is read.
        const quint64 percent = read >= toRead ? 100 : quint64(static_cast<long double>(read) * 100 / toRead);
        return Translations::localized("Checking… %1%").arg(percent);
    }
    // Read as const: taking the list to change it would forget its counted size.
    const Category &category = *m_list->categories()[std::size_t(row)];
    return TextFormat::itemCountString(qint64(category.contents().size()))
        + QStringLiteral(" \u00b7 ") + TextFormat::decimalSizeString(sizeOf(row));
}

void CategoryListModel::refreshAll()
{
    m_sizes.clear();
    // With no rows, index(0) would be invalid, so nothing is signalled.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

int CategoryListModel::rowCount(const QModelIndex &parent) const
{
    // No list or no table yet means no rows, which keeps views from calling data with a list to
    // dereference.
    if (parent.isValid() || !m_list || !m_list->table())
        return 0;
    return int(m_list->categories().size());
}

QVariant CategoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Category &category = *m_list->categories()[std::size_t(index.row())];
    const qint64 count = qint64(category.contents().size());
    switch (role) {
    case Qt::DisplayRole:
        return category.title();
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        // During the duplicate search the tooltip and accessible text carry the progress instead
        // of count and size.
        if (index.row() == CategoryTable::Duplicates && m_list->isCheckingDuplicates())
            return category.title() + QStringLiteral(", ") + infoOf(index.row());
        return category.title() + QStringLiteral(", ") + TextFormat::itemCountString(count) + QStringLiteral(", ")
            + TextFormat::decimalSizeString(sizeOf(index.row()));
    case IconNameRole:
        return category.attachImage();
    case CountRole:
        return count;
    case SizeRole:
        return sizeOf(index.row());
    case CountTextRole:
        return TextFormat::itemCountString(count);
    case SizeTextRole:
        return TextFormat::decimalSizeString(sizeOf(index.row()));
    case InfoTextRole:
        return infoOf(index.row());
    default:
        return {};
    }
}

} // namespace tarnwick
