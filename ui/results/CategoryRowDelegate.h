#pragma once

#include <QStyledItemDelegate>

namespace tarnwick {

// The category list's row: the category's icon in the accent colour, its
// title, and its item count and size on a second line. Painted, one delegate
// for all rows. Owned by the category list; UI thread.
class CategoryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 48;

    explicit CategoryRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace tarnwick
