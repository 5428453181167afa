#pragma once

#include <QFontMetrics>
#include <QIcon>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>

namespace tarnwick {

// The file list's row: a check box, the file's icon or thumbnail, its name and
// info line, and a reveal button at the right end. Painted, one delegate for
// all rows; the check box and the reveal button are hit areas of the row
// (the keyboard reaches them through the list: Space checks, the context menu
// reveals). Owned by the file list; UI thread.
class FileRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 64;
    // Above the first row of each group of copies in Duplicates: the
    // group's header, painted as part of that row (a row stays a record).
    static constexpr int kGroupHeaderHeight = 30;

    // Where a row's parts lie, as a pure function of its rectangle.
    struct Geometry
    {
        QRect check;
        QRect icon;
        QRect name;
        QRect info;
        QRect reveal;
    };
    static Geometry geometryFor(const QRect &row);
    // The part of a cell that is the row itself: below its group's header,
    // when it has one.
    static QRect itemRect(const QRect &cell, const QModelIndex &index);

    // The picture of a row's file, such as a thumbnail. Without one, or when
    // it gives none, the delegate shows the type's icon (FileIcons).
    using IconProvider = std::function<QIcon(const QModelIndex &index)>;

    explicit FileRowDelegate(QObject *parent = nullptr);
    void setIconProvider(IconProvider provider) { m_iconProvider = std::move(provider); }

    // The line under the name: info, then the folder the item is in,
    // elided in its middle to fit width.
    static QString infoLine(const QFontMetrics &metrics, const QString &info, const QString &folder, int width);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    // The row's reveal button was clicked.
    void revealRequested(const QModelIndex &index);

private:
    // The group's header above the row and the rail that joins its copies.
    static void paintGroup(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index);

    IconProvider m_iconProvider;
};

} // namespace tarnwick
