#pragma once

#include <QListView>

namespace tarnwick {

// The file list: a list view that keeps its selection across a reload when
// asked to, and leaves 48 px of free space below its last row once the rows
// fill it, so the last row never sits under the window's edge. Owned by the
// results view; UI thread.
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

    // Remembers the selected row before a reload and selects it again after
    // it when it still exists (keep); otherwise the selection is what the
    // reload left.
    void rememberSelection();
    void reloadKeepingSelection(bool keep);

signals:
    // Enter or Return on the current row, or a double click on a row.
    void activatedRow(const QModelIndex &index);
    // Space on the current row: its check box.
    void toggleCheckRequested(const QModelIndex &index);

protected:
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_rememberedRow = -1;
};

} // namespace tarnwick
