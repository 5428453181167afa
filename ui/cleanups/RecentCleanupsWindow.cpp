/*
 * Shows past clean-ups and lets the user restore one, exchanging only summaries and signals with
 * the application. setRuns sorts the runs newest first and rebuilds the upper list, keeping the
 * selected run where it can. A new selection clears the lower parts and emits itemsRequested, and
 * the answer comes back through setItems. Restore emits restoreRequested and marks the run as in
 * progress until showRestoreOutcome reports back and updates its state. While there are no runs, a
 * stack shows the empty page in place of the lists.
 */
#include "cleanups/RecentCleanupsWindow.h"

#include "controls/AccessibleClasses.h"
#include "controls/TranslatedButton.h"
#include "controls/TranslatedLabel.h"
#include "support/TextFormat.h"
#include "support/Translations.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tarnwick {

namespace {

// Each row of the runs list holds its run's id in column 0 under this role, and selection and
// lookup go through it.
constexpr int kIdRole = Qt::UserRole;

// Makes a flat, one-level list: no expand marks, equal row heights, focus across the whole row,
// and the last column taking the spare width.
QTreeWidget *makeTree(const QString &objectName, const QString &accessibleName, const QStringList &headers,
                      QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(objectName);
    tree->setAccessibleName(accessibleName);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->setHeaderLabels(headers);
    tree->header()->setStretchLastSection(true);
    return tree;
}

QString actionText(const CleanupRunSummary &run)
{
    if (run.action == CleanupRunSummary::Action::Move)
        return Translations::localized("Moved to %1").arg(run.destination);
    return Translations::localized("Moved to the Trash");
}

// A restored Move run, for example, reads "Moved to <destination> (put back)".
QString stateText(const CleanupRunSummary &run)
{
    return run.restored ? Translations::localized("%1 (put back)").arg(actionText(run)) : actionText(run);
}

// With 5 items and 2 failures, for example, the result is the item count of 5 followed by ", 2
// failed". Zero or fewer failures give the item count alone.
QString countText(const CleanupRunSummary &run)
{
    const QString items = TextFormat::itemCountString(run.itemCount);
    if (run.failedCount <= 0)
        return items;
    return Translations::localized("%1, %2 failed").arg(items, TextFormat::countString(run.failedCount));
}

} // namespace

RecentCleanupsWindow::RecentCleanupsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    // A window of its own, read as one (a frame with the title as its name).
    AccessibleClasses::readAs(staticMetaObject.className(), QAccessible::Window);
    setObjectName(QStringLiteral("RecentCleanupsWindow"));
    setWindowTitle(Translations::localized("Recent Clean-ups"));

    m_empty = new TranslatedLabel(QStringLiteral("No clean-ups yet"), this);
    m_empty->setObjectName(QStringLiteral("noCleanupsLabel"));
    m_empty->setAlignment(Qt::AlignCenter);

    auto *lists = new QWidget(this);
    const auto tr = [](const char *english) { return Translations::localized(english); };
    m_runs = makeTree(QStringLiteral("cleanupRuns"), tr("Clean-ups"),
                      {tr("When"), tr("Started"), tr("Action"), tr("Items"), tr("Size"), tr("Folders")}, lists);
    m_items = makeTree(QStringLiteral("cleanupItems"), tr("Items of the selected clean-up"),
                       {tr("Item"), tr("Went to"), tr("State")}, lists);
    m_restore = new TranslatedButton(QStringLiteral("Restore"), lists);
    m_restore->setObjectName(QStringLiteral("restoreButton"));
    m_restore->setAccessibleName(Translations::localized("Restore the selected clean-up"));
    m_outcome = new QLabel(lists);
    m_outcome->setObjectName(QStringLiteral("restoreOutcome"));
    m_outcome->setTextFormat(Qt::PlainText);
    m_outcome->setWordWrap(true);
    m_problems = new QListWidget(lists);
    m_problems->setObjectName(QStringLiteral("restoreProblems"));
    m_problems->setAccessibleName(Translations::localized("Items not put back"));
    m_problems->setMaximumHeight(90);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_outcome, 1);
    buttonRow->addWidget(m_restore, 0, Qt::AlignTop);
    auto *listsLayout = new QVBoxLayout(lists);
    listsLayout->setContentsMargins(0, 0, 0, 0);
    listsLayout->addWidget(m_runs, 3);
    listsLayout->addWidget(new TranslatedLabel(QStringLiteral("Items:"), lists));
    listsLayout->addWidget(m_items, 2);
    listsLayout->addLayout(buttonRow);
    listsLayout->addWidget(m_problems);

    // Page 0 is the empty label and page 1 the lists. setRuns picks the page by index, so this
    // order matters.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(lists);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(m_stack);
    resize(860, 560);

    setRuns({});

    connect(m_runs, &QTreeWidget::itemSelectionChanged, this, &RecentCleanupsWindow::selectionChanged);
    connect(m_restore, &QPushButton::clicked, this, &RecentCleanupsWindow::restoreSelected);
    // Return and keypad Enter anywhere in the window restore the selected run, under the same
    // checks as the button.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, &RecentCleanupsWindow::restoreSelected);
    }
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

QString RecentCleanupsWindow::selectedId() const
{
    const QList<QTreeWidgetItem *> selected = m_runs->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(0, kIdRole).toString();
}

QStringList RecentCleanupsWindow::shownIds() const
{
    QStringList ids;
    for (int i = 0; i < m_runs->topLevelItemCount(); ++i)
        ids << m_runs->topLevelItem(i)->data(0, kIdRole).toString();
    return ids;
}

// The pointer points into m_runList and is only good until setRuns replaces that list. An empty
// selection gives nullptr.
const CleanupRunSummary *RecentCleanupsWindow::selectedRun() const
{
    const QString id = selectedId();
    for (const CleanupRunSummary &run : m_runList)
        if (!id.isEmpty() && run.id == id)
            return &run;
    return nullptr;
}

void RecentCleanupsWindow::setRuns(const QList<CleanupRunSummary> &runs)
{
    const QString keep = selectedId();
    m_runList = runs;
    // Newest first whatever order the log gave; equal times keep theirs.
    std::stable_sort(m_runList.begin(), m_runList.end(),
                     [](const CleanupRunSummary &a, const CleanupRunSummary &b) { return a.when > b.when; });
    // Any restore still marked as running is forgotten along with the old list.
    m_restoring.clear();
    {
        // Clearing and refilling would otherwise fire itemSelectionChanged and run
        // selectionChanged midway. The code below decides what to call instead.
        const QSignalBlocker blocker(m_runs);
        m_runs->clear();
        for (const CleanupRunSummary &run : std::as_const(m_runList)) {
            auto *row = new QTreeWidgetItem(m_runs);
            row->setData(0, kIdRole, run.id);
            row->setText(0, TextFormat::infoDateString(run.when) + QLatin1Char(' ')
                                + run.when.toLocalTime().toString(QStringLiteral("HH:mm")));
            row->setText(1, Translations::localized(run.automatic ? "Automatically" : "By you"));
            row->setText(2, stateText(run));
            row->setText(3, countText(run));
            row->setText(4, TextFormat::decimalSizeString(run.bytes));
            row->setText(5, run.where);
            row->setToolTip(5, run.where);
        }
        // Every column but the last is fitted to its text. The last column stretches, and its
        // tooltip shows folder text that is cut off.
        for (int column = 0; column < m_runs->columnCount() - 1; ++column)
            m_runs->resizeColumnToContents(column);
        const QStringList ids = shownIds();
        // The kept run is selected again at its new place, or else the first, newest row. An empty
        // list selects nothing.
        const qsizetype at = ids.indexOf(keep);
        if (!ids.isEmpty())
            m_runs->setCurrentItem(m_runs->topLevelItem(at >= 0 ? int(at) : 0));
    }
    m_stack->setCurrentIndex(m_runList.isEmpty() ? 0 : 1);
    // The same run still selected (the list read again after its restore):
    // what the restore said stays on screen, and its items are read again.
    if (!keep.isEmpty() && selectedId() == keep) {
        updateRestore();
        emit itemsRequested(keep);
        return;
    }
    // A different run, or none, is now selected, so the lower parts are cleared and the new run's
    // items are requested.
    selectionChanged();
}

void RecentCleanupsWindow::selectionChanged()
{
    m_items->clear();
    m_outcome->clear();
    m_problems->clear();
    m_problems->setVisible(false);
    updateRestore();
    if (const QString id = selectedId(); !id.isEmpty())
        emit itemsRequested(id);
}

void RecentCleanupsWindow::setItems(const QString &id, const QList<CleanupItemSummary> &items)
{
    // Answers for a run that is no longer selected are dropped, for example when the user moved on
    // before the items came back.
    if (id != selectedId())
        return;
    m_items->clear();
    for (const CleanupItemSummary &item : items) {
        auto *row = new QTreeWidgetItem(m_items, QStringList{item.originalPath, item.wentTo, item.state});
        row->setToolTip(0, item.originalPath);
        row->setToolTip(1, item.wentTo);
    }
    m_items->resizeColumnToContents(0);
    m_items->resizeColumnToContents(1);
}

void RecentCleanupsWindow::restoreSelected()
{
    const CleanupRunSummary *run = selectedRun();
    // Does nothing without a selected run, for a run already put back, or while another restore is
    // running, so only one restore runs at a time.
    if (!run || run->restored || !m_restoring.isEmpty())
        return;
    // The run is marked, and the button disabled, before the signal, so repeated Enter presses
    // start nothing more until showRestoreOutcome clears the mark.
    m_restoring = run->id;
    updateRestore();
    emit restoreRequested(run->id);
}

void RecentCleanupsWindow::showRestoreOutcome(const QString &id, int restored, const QStringList &problems)
{
    if (id == m_restoring)
        m_restoring.clear();
    // Put back whole: shown so until the runs are given again.
    for (qsizetype i = 0; i < m_runList.size(); ++i) {
        // A run counts as put back whole when no problems came back, whatever the restored count.
        // Row i is run i because the rows were built in m_runList order.
        if (m_runList[i].id == id && problems.isEmpty()) {
            m_runList[i].restored = true;
            m_runs->topLevelItem(int(i))->setText(2, stateText(m_runList[i]));
        }
    }
    updateRestore();
    // The outcome text is shown only while that run is selected.
    if (id != selectedId())
        return;
    // Three restored with two problems, for example, gives the "Put back" sentence for 3 items, a
    // space, then the "could not be put back" sentence for 2, with the two problems listed below.
    QString text = restored > 0 ? Translations::localized("Put back %1.").arg(TextFormat::itemCountString(restored))
                                : Translations::localized("Nothing was put back.");
    if (!problems.isEmpty())
        text += QLatin1Char(' ')
                + Translations::localized("%1 could not be put back:").arg(TextFormat::itemCountString(problems.size()));
    m_outcome->setText(text);
    m_problems->clear();
    m_problems->addItems(problems);
    m_problems->setVisible(!problems.isEmpty());
}

void RecentCleanupsWindow::updateRestore()
{
    const CleanupRunSummary *run = selectedRun();
    // Enabled only for a selected run that is not yet put back, with no restore running.
    m_restore->setEnabled(run && !run->restored && m_restoring.isEmpty());
}

} // namespace tarnwick
