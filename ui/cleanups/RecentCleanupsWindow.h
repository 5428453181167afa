#pragma once

#include "cleanups/CleanupRunSummary.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QStackedWidget;
class QTreeWidget;

namespace tarnwick {

class TranslatedButton;

// The Recent Clean-ups window: the clean-ups done by hand and by the timer,
// newest first, the items of the one selected, and Restore, which asks for
// the selected clean-up to be put back. It holds plain values only: the
// application gives it the runs and a run's items and carries out the
// restore. Made once by AppWindows on first use and kept; UI thread.
class RecentCleanupsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit RecentCleanupsWindow(QWidget *parent = nullptr);

    QTreeWidget *runList() const { return m_runs; }
    QTreeWidget *itemList() const { return m_items; }
    TranslatedButton *restoreButton() const { return m_restore; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *outcomeLabel() const { return m_outcome; }
    QListWidget *problemList() const { return m_problems; }
    // The id of the selected run; empty when none is.
    QString selectedId() const;
    // The ids of the runs in the order shown.
    QStringList shownIds() const;

public slots:
    // Replaces the runs shown; the selection stays on the same run when it is
    // still there, else the newest is selected.
    void setRuns(const QList<CleanupRunSummary> &runs);
    // The items of run id, shown when that run is selected.
    void setItems(const QString &id, const QList<CleanupItemSummary> &items);
    // What restoring run id came to: how many items were put back and, for
    // each that was not, why.
    void showRestoreOutcome(const QString &id, int restored, const QStringList &problems);
    // Asks for the selected run to be put back, when it can be.
    void restoreSelected();

signals:
    void restoreRequested(const QString &id);
    // The selected run changed; its items are wanted.
    void itemsRequested(const QString &id);

private:
    const CleanupRunSummary *selectedRun() const;
    void selectionChanged();
    void updateRestore();

    QList<CleanupRunSummary> m_runList;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_empty = nullptr;
    QTreeWidget *m_runs = nullptr;
    QTreeWidget *m_items = nullptr;
    TranslatedButton *m_restore = nullptr;
    QLabel *m_outcome = nullptr;
    QListWidget *m_problems = nullptr;
    // The run a restore was asked for and not yet answered.
    QString m_restoring;
};

} // namespace tarnwick
