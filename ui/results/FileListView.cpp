/*
 * A QListView for the file list: per-pixel scrolling, uniform rows, extended selection, and a
 * scroll range that adds kTail pixels below the last row once the rows nearly fill the viewport.
 * rememberSelection and reloadKeepingSelection are called as a pair around a reload: the first
 * stores the current row's record pointer and row, and the second finds that record again and
 * makes its row current. Keys and context-menu events become the activatedRow,
 * toggleCheckRequested and contextMenuRequested signals, and check-state changes are passed on to
 * the accessibility layer.
 */
#include "results/FileListView.h"

#include "controls/RowListAccessible.h"
#include "controls/SteadyScrollBar.h"
#include "results/FileListModel.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollBar>

namespace tarnwick {

FileListView::FileListView(QWidget *parent)
    : QListView(parent)
{
    RowListAccessible::install(staticMetaObject.className());
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setMouseTracking(true); // the reveal button shows on the row under the pointer
    // A double click goes through the same signal as Enter and Return.
    connect(this, &QAbstractItemView::doubleClicked, this, &FileListView::activatedRow);
}

// With a 500 px viewport: content of 460 px is within the 48 px tail, so the maximum is 8; content
// of 400 px gives 0; content of 1000 px gives 548.
int FileListView::scrollMaximumFor(int contentHeight, int viewportHeight)
{
    if (contentHeight >= viewportHeight - kTail)
        return std::max(0, contentHeight + kTail - viewportHeight);
    return std::max(0, contentHeight - viewportHeight);
}

void FileListView::updateGeometries()
{
    QListView::updateGeometries();
    if (!model())
        return;
    const int rows = model()->rowCount(rootIndex());
    // Uniform rows share the height of row 0; with no rows the content is zero.
    const int rowHeight = rows > 0 ? sizeHintForRow(0) : 0;
    // Rows of several heights (group headers) are measured by the list.
    const int content = uniformItemSizes() ? rows * rowHeight : contentsSize().height();
    // Set after the base class has laid out, so this range replaces the one QListView computed.
    verticalScrollBar()->setRange(0, scrollMaximumFor(content, viewport()->height()));
}

void FileListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QListView::dataChanged(topLeft, bottomRight, roles);
    // A screen reader says "checked" or "not checked" as the box changes,
    // whether Space, a click or Select All changed it.
    if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
        RowListAccessible::checksChanged(this, topLeft.row(), bottomRight.row());
}

void FileListView::rememberSelection()
{
    const QModelIndex current = currentIndex();
    m_rememberedRow = current.isValid() ? current.row() : -1;
    // Kept only for comparison by identity; a record that is gone is simply not found again.
    m_rememberedRecord = current.isValid() ? current.data(FileListModel::RecordRole).value<void *>() : nullptr;
}

bool FileListView::reloadKeepingSelection(bool keep)
{
    // Both are cleared even when keep is false, so a second reload without rememberSelection
    // restores nothing.
    const void *record = std::exchange(m_rememberedRecord, nullptr);
    const int row = std::exchange(m_rememberedRow, -1);
    if (!keep || !record || !model())
        return false;
    const int rows = model()->rowCount(rootIndex());
    // Where it was first: a check or a removal elsewhere leaves most rows in
    // place; else the record is looked for, once per reload.
    int found = -1;
    // A FileListModel is searched in place; any other model is asked for RecordRole row by row.
    if (const auto *files = qobject_cast<const FileListModel *>(model())) {
        // The list's records read in place: a long list is looked through
        // without a variant per row.
        found = files->rowOf(static_cast<const FileRecord *>(record), row);
    } else {
        if (row >= 0 && row < rows
            && model()->index(row, 0, rootIndex()).data(FileListModel::RecordRole).value<void *>() == record)
            found = row;
        // Stops at the first match, or at once when the old row still holds the record.
        for (int i = 0; found < 0 && i < rows; ++i)
            if (model()->index(i, 0, rootIndex()).data(FileListModel::RecordRole).value<void *>() == record)
                found = i;
    }
    if (found < 0)
        return false;
    const QModelIndex index = model()->index(found, 0, rootIndex());
    // ClearAndSelect leaves the found row as the only selected row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
    return true;
}

QModelIndexList FileListView::selectedOrCurrentRows() const
{
    QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty() && currentIndex().isValid())
        rows.append(currentIndex());
    // selectedRows comes in the order the rows were selected; sorting by row gives list order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    return rows;
}

void FileListView::menuAtCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    scrollTo(current);
    const QRect row = visualRect(current);
    // The menu opens a third of the way across the row, at its vertical middle.
    emit contextMenuRequested(QPoint(row.left() + row.width() / 3, row.center().y()));
}

void FileListView::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Mouse) {
        emit contextMenuRequested(event->pos());
    } else {
        // Menu key and other non-pointer requests open at the current row.
        menuAtCurrentRow();
    }
    event->accept();
}

void FileListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        menuAtCurrentRow();
        return;
    }
    // Only unmodified Return, Enter and Space are taken here; with any modifier the keys go on to
    // QListView.
    if (current.isValid() && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            emit activatedRow(current);
            return;
        }
        if (event->key() == Qt::Key_Space) {
            emit toggleCheckRequested(current);
            return;
        }
    }
    QListView::keyPressEvent(event);
}

} // namespace tarnwick
