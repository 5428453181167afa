#pragma once

#include <QListView>

namespace tarnwick {

// The file list: a list view that keeps its selection across a reload when
// asked to, and leaves 48 px of free space below its last row once the rows
// fill it, so the last row never sits under the window's edge. Rows are
// selected as in a file manager (a click, Shift and Ctrl for more); the
// context menu opens under the pointer or, from the keyboard (Menu, Shift+F10),
// on the current row. Owned by the results view; UI thread.
class FileListView : public QListView
{
    Q_OBJECT

public:
    static constexpr int kTail = 48;

    explicit FileListView(QWidget *parent = nullptr);

    // The largest scroll position for rows of contentHeight in a viewport of
    // viewportHeight: a list that fills the viewport to within the tail can
    // scroll the tail into view.
    static int scrollMaximumFor(int contentHeight, int viewportHeight);

    // Remembers the current row's record before a reload and makes its row
    // current and selected again after it while the list still shows it
    // (keep), wherever it moved; otherwise the selection is what the reload
    // left. Answers whether the record is still listed.
    void rememberSelection();
    bool reloadKeepingSelection(bool keep);
    // The selected rows in list order; the current row when none is selected.
    QModelIndexList selectedOrCurrentRows() const;

signals:
    // Enter or Return on the current row, or a double click on a row.
    void activatedRow(const QModelIndex &index);
    // Space on the current row: its check box.
    void toggleCheckRequested(const QModelIndex &index);
    // The context menu is asked for at a point of the viewport.
    void contextMenuRequested(const QPoint &at);

protected:
    void updateGeometries() override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void menuAtCurrentRow();

    // The record of the current row before a reload (FileListModel::RecordRole),
    // and its row then.
    const void *m_rememberedRecord = nullptr;
    int m_rememberedRow = -1;
};

} // namespace tarnwick
