#include "results/FileListView.h"

#include "controls/SteadyScrollBar.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace tarnwick {

FileListView::FileListView(QWidget *parent)
    : QListView(parent)
{
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setMouseTracking(true); // the reveal button shows on the row under the pointer
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QAbstractItemView::doubleClicked, this, &FileListView::activatedRow);
}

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
    const int rowHeight = rows > 0 ? sizeHintForRow(0) : 0;
    verticalScrollBar()->setRange(0, scrollMaximumFor(rows * rowHeight, viewport()->height()));
}

void FileListView::rememberSelection()
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    m_rememberedRow = selected.isEmpty() ? -1 : selected.constLast().row();
}

void FileListView::reloadKeepingSelection(bool keep)
{
    const int row = m_rememberedRow;
    m_rememberedRow = -1;
    if (!keep || row < 0 || !model() || row >= model()->rowCount(rootIndex()))
        return;
    const QModelIndex index = model()->index(row, 0, rootIndex());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void FileListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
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
