/*
 * Checks the Recent Clean-ups window using plain CleanupRunSummary values, with no log behind
 * them. setRuns fills the run list newest first and selects a run. Each selection emits
 * itemsRequested with that run's id, and setItems fills the item list only for the id still
 * selected. Restore emits restoreRequested for the selected run and then stays off until
 * showRestoreOutcome answers for that same id; the answer decides whether Restore comes back on.
 * The two helpers build runs that differ only in id, time and automatic flag, and read a tree
 * row's columns as text.
 */
#include "cleanups/RecentCleanupsWindow.h"
#include "controls/TranslatedButton.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace tarnwick;

namespace {

// Builds a run of 3 items and 4'500'000 bytes from one folder, leaving action, destination, failed
// count and restored at the summary's defaults; runTexts shows those defaults read as a move to
// the Trash. The time is parsed as ISO 8601 with no zone, so runs are only compared with one
// another.
CleanupRunSummary run(const char *id, const char *when, bool automatic = false)
{
    CleanupRunSummary summary;
    summary.id = QString::fromLatin1(id);
    summary.when = QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate);
    summary.automatic = automatic;
    summary.itemCount = 3;
    summary.bytes = 4'500'000;
    summary.where = QStringLiteral("/home/u/Downloads");
    return summary;
}

// Collects every column of one top-level row, left to right. There is no bounds check, so the row
// must exist.
QStringList columnTexts(const QTreeWidget *tree, int row)
{
    QStringList texts;
    for (int column = 0; column < tree->columnCount(); ++column)
        texts << tree->topLevelItem(row)->text(column);
    return texts;
}

} // namespace

// The Recent Clean-ups window on plain values: the runs newest first, the
// items of the one selected, Restore asking for the selected run by its id
// and what a restore came to.
class TestRecentCleanups : public QObject
{
    Q_OBJECT

private slots:
    void runsShownNewestFirst_data();
    void runsShownNewestFirst();
    void runTexts_data();
    void runTexts();
    void itemsOfTheSelectedRun();
    void restoreAsksForTheSelectedRun_data();
    void restoreAsksForTheSelectedRun();
    void restoreOutcomeShown_data();
    void restoreOutcomeShown();
    void emptyState();
    void accessibleNames();
};

void TestRecentCleanups::runsShownNewestFirst_data()
{
    // Each row gives the runs in the order setRuns receives them, and the ids expected from the
    // top down.
    QTest::addColumn<QList<CleanupRunSummary>>("runs");
    QTest::addColumn<QStringList>("shown");
    const auto a = run("a", "2026-11-01T09:00:00");
    const auto b = run("b", "2026-12-01T09:00:00", true);
    const auto c = run("c", "2026-12-13T08:30:00");
    // Same time as c, so only the order in the given list can decide between c and c2.
    const auto sameAsC = run("c2", "2026-12-13T08:30:00");
    QTest::newRow("oldest first") << QList{a, b, c} << QStringList{"c", "b", "a"};
    QTest::newRow("newest first") << QList{c, b, a} << QStringList{"c", "b", "a"};
    QTest::newRow("mixed") << QList{b, c, a} << QStringList{"c", "b", "a"};
    // c is given before c2 with an equal time, so the sort keeps c above c2, with a below both.
    QTest::newRow("same time keeps the log's order") << QList{c, a, sameAsC} << QStringList{"c", "c2", "a"};
    QTest::newRow("one") << QList{a} << QStringList{"a"};
}

void TestRecentCleanups::runsShownNewestFirst()
{
    QFETCH(QList<CleanupRunSummary>, runs);
    QFETCH(QStringList, shown);
    RecentCleanupsWindow window;
    // The spy is made before setRuns, so the selection that setRuns makes is the one request
    // counted.
    QSignalSpy wanted(&window, &RecentCleanupsWindow::itemsRequested);
    window.setRuns(runs);
    QCOMPARE(window.shownIds(), shown);
    // The newest is selected and its items asked for.
    QCOMPARE(window.selectedId(), shown.first());
    QCOMPARE(wanted.size(), 1);
    QCOMPARE(wanted.first().first().toString(), shown.first());

    // Given again, the selection stays on its run.
    window.runList()->setCurrentItem(window.runList()->topLevelItem(int(shown.size()) - 1));
    window.setRuns(runs);
    QCOMPARE(window.selectedId(), shown.last());
}

void TestRecentCleanups::runTexts_data()
{
    QTest::addColumn<CleanupRunSummary>("summary");
    QTest::addColumn<QStringList>("texts"); // without the date
    // All three runs share one time, because only the year of the date column is checked.
    auto byHand = run("a", "2026-12-01T09:00:00");
    QTest::newRow("by hand, to the Trash")
        << byHand << QStringList{"By you", "Moved to the Trash", "3 items", "4.5 MB", "/home/u/Downloads"};
    // Automatic, moved to a folder, with 2 of 12 items failing. The count column names both
    // numbers.
    auto automatic = run("b", "2026-12-01T09:00:00", true);
    automatic.action = CleanupRunSummary::Action::Move;
    automatic.destination = QStringLiteral("/srv/archive");
    automatic.itemCount = 12;
    automatic.failedCount = 2;
    QTest::newRow("automatic, moved, some failed")
        << automatic << QStringList{"Automatically", "Moved to /srv/archive", "12 items, 2 failed", "4.5 MB", "/home/u/Downloads"};
    auto restored = run("c", "2026-12-01T09:00:00");
    // With itemCount 1 the row reads "1 item", singular, alongside the "(put back)" mark.
    restored.restored = true;
    restored.itemCount = 1;
    QTest::newRow("put back")
        << restored << QStringList{"By you", "Moved to the Trash (put back)", "1 item", "4.5 MB", "/home/u/Downloads"};
}

void TestRecentCleanups::runTexts()
{
    QFETCH(CleanupRunSummary, summary);
    QFETCH(QStringList, texts);
    RecentCleanupsWindow window;
    window.setRuns({summary});
    // The first column holds the formatted date. Its form is not compared, only that it holds the
    // year; the remaining columns are compared in order.
    QStringList shown = columnTexts(window.runList(), 0);
    QVERIFY(shown.takeFirst().contains(QLatin1String("2026")));
    QCOMPARE(shown, texts);
}

void TestRecentCleanups::itemsOfTheSelectedRun()
{
    RecentCleanupsWindow window;
    // "new" is the later run, so it goes on top and is selected; "old" is row 1.
    window.setRuns({run("old", "2026-11-01T09:00:00"), run("new", "2026-12-01T09:00:00")});
    const QList<CleanupItemSummary> items{{"/home/u/Downloads/a.iso", "Trash", "In the Trash"},
                                          {"/home/u/Downloads/b.zip", "Trash", "Could not be moved"}};
    // Items of a run not selected (an answer arriving late) are not shown.
    window.setItems(QStringLiteral("old"), {{"/x", "Trash", "In the Trash"}});
    QCOMPARE(window.itemList()->topLevelItemCount(), 0);
    window.setItems(QStringLiteral("new"), items);
    QCOMPARE(window.itemList()->topLevelItemCount(), 2);
    // Row 1 is b.zip, kept in the order given. The item columns are path, place and state.
    QCOMPARE(columnTexts(window.itemList(), 1), (QStringList{"/home/u/Downloads/b.zip", "Trash", "Could not be moved"}));
    // Another run selected: the list waits for that run's items.
    QSignalSpy wanted(&window, &RecentCleanupsWindow::itemsRequested);
    // Row 1 is "old". Choosing it clears the items of "new" at once and asks for those of "old".
    window.runList()->setCurrentItem(window.runList()->topLevelItem(1));
    QCOMPARE(window.itemList()->topLevelItemCount(), 0);
    QCOMPARE(wanted.size(), 1);
    QCOMPARE(wanted.first().first().toString(), QStringLiteral("old"));
}

void TestRecentCleanups::restoreAsksForTheSelectedRun_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("restored"); // the selected run was put back already
    QTest::addColumn<QStringList>("asked");
    // "how" picks the way Restore is asked for: the button, Enter or Return on the run list, the
    // button pressed again plus Return before any answer, or the button after selecting the older
    // run.
    QTest::newRow("button") << "button" << false << QStringList{"new"};
    QTest::newRow("Enter") << "enter" << false << QStringList{"new"};
    QTest::newRow("Return") << "return" << false << QStringList{"new"};
    QTest::newRow("twice before the answer") << "twice" << false << QStringList{"new"};
    QTest::newRow("older run selected") << "older" << false << QStringList{"old"};
    // A run already put back leaves Restore disabled, so the click does nothing and no id is asked
    // for.
    QTest::newRow("put back already") << "button" << true << QStringList{};
}

void TestRecentCleanups::restoreAsksForTheSelectedRun()
{
    QFETCH(QString, how);
    QFETCH(bool, restored);
    QFETCH(QStringList, asked);
    RecentCleanupsWindow window;
    auto newest = run("new", "2026-12-01T09:00:00");
    newest.restored = restored;
    window.setRuns({run("old", "2026-11-01T09:00:00"), newest});
    // The window is shown and made active so that key clicks on the run list arrive with focus.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.runList()->setFocus();
    QSignalSpy requested(&window, &RecentCleanupsWindow::restoreRequested);
    QCOMPARE(window.restoreButton()->isEnabled(), !restored);
    // Row 1 is the older run, because the newest sits on top.
    if (how == QLatin1String("older"))
        window.runList()->setCurrentItem(window.runList()->topLevelItem(1));
    if (how == QLatin1String("enter"))
        QTest::keyClick(window.runList(), Qt::Key_Enter);
    else if (how == QLatin1String("return"))
        QTest::keyClick(window.runList(), Qt::Key_Return);
    else
        window.restoreButton()->click();
    // "twice" has already clicked once in the branch above. This second click and Return must not
    // ask again.
    if (how == QLatin1String("twice")) {
        window.restoreButton()->click();
        QTest::keyClick(window.runList(), Qt::Key_Return);
    }
    QStringList ids;
    // The first argument of each emission is the run's id.
    for (const QList<QVariant> &arguments : std::as_const(requested))
        ids << arguments.first().toString();
    QCOMPARE(ids, asked);
    // Not again while the answer is awaited.
    QVERIFY(!window.restoreButton()->isEnabled());
}

void TestRecentCleanups::restoreOutcomeShown_data()
{
    QTest::addColumn<int>("restored");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("canRetry");
    // Columns: items put back, one problem line per item that failed, the label expected, and
    // whether Restore is on again. For example, 2 put back with 1 problem reads "Put back 2 items.
    // 1 item could not be put back:".
    QTest::newRow("all put back") << 3 << QStringList{} << "Put back 3 items." << false;
    QTest::newRow("a clash") << 2 << QStringList{"/home/u/Downloads/a.iso: another item of that name is there"}
                             << "Put back 2 items. 1 item could not be put back:" << true;
    QTest::newRow("gone from the Trash")
        << 0 << QStringList{"/home/u/Downloads/a.iso: no longer in the Trash", "/home/u/Downloads/b.zip: no longer in the Trash"}
        << "Nothing was put back. 2 items could not be put back:" << true;
}

void TestRecentCleanups::restoreOutcomeShown()
{
    QFETCH(int, restored);
    QFETCH(QStringList, problems);
    QFETCH(QString, text);
    QFETCH(bool, canRetry);
    RecentCleanupsWindow window;
    window.setRuns({run("old", "2026-11-01T09:00:00"), run("new", "2026-12-01T09:00:00")});
    // The click asks for "new", the selected run, so the window now waits for an answer about that
    // id.
    window.restoreButton()->click();
    // An answer about another run changes nothing shown.
    window.showRestoreOutcome(QStringLiteral("old"), 1, {});
    QVERIFY(window.outcomeLabel()->text().isEmpty());
    window.showRestoreOutcome(QStringLiteral("new"), restored, problems);
    QCOMPARE(window.outcomeLabel()->text(), text);
    QStringList listed;
    for (int i = 0; i < window.problemList()->count(); ++i)
        listed << window.problemList()->item(i)->text();
    QCOMPARE(listed, problems);
    QCOMPARE(window.problemList()->isVisibleTo(&window), !problems.isEmpty());
    // What could not be put back can be tried again; a run put back whole cannot.
    QCOMPARE(window.restoreButton()->isEnabled(), canRetry);
    // Column 2 is the action text, as in runTexts. It gains "(put back)" only when nothing failed.
    QCOMPARE(window.runList()->topLevelItem(0)->text(2).endsWith(QLatin1String("(put back)")), !canRetry);

    // The runs read again after the restore keep its word on screen, and ask
    // for the run's items afresh.
    QSignalSpy itemsWanted(&window, &RecentCleanupsWindow::itemsRequested);
    // The runs given again carry restored false, yet the outcome shown must stay, and "new", still
    // selected, has its items requested once more.
    window.setRuns({run("old", "2026-11-01T09:00:00"), run("new", "2026-12-01T09:00:00")});
    QCOMPARE(window.outcomeLabel()->text(), text);
    QCOMPARE(window.problemList()->count(), problems.size());
    QCOMPARE(itemsWanted.count(), 1);
    QCOMPARE(itemsWanted.first().first().toString(), QStringLiteral("new"));
}

void TestRecentCleanups::emptyState()
{
    RecentCleanupsWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Before any setRuns the window shows its empty label in place of the list.
    QCOMPARE(window.emptyLabel()->text(), QStringLiteral("No clean-ups yet"));
    QVERIFY(window.emptyLabel()->isVisible());
    QVERIFY(!window.runList()->isVisible());
    QSignalSpy requested(&window, &RecentCleanupsWindow::restoreRequested);
    // With nothing selected, asking to restore emits nothing.
    window.restoreSelected();
    QCOMPARE(requested.size(), 0);

    window.setRuns({run("a", "2026-11-01T09:00:00")});
    QVERIFY(!window.emptyLabel()->isVisible());
    QVERIFY(window.runList()->isVisible());
    // An empty list brings back the empty label and clears any items shown.
    window.setRuns({});
    QVERIFY(window.emptyLabel()->isVisible());
    QCOMPARE(window.itemList()->topLevelItemCount(), 0);
}

void TestRecentCleanups::accessibleNames()
{
    RecentCleanupsWindow window;
    // Each of these widgets must carry an accessible name. A failure names the widget by its
    // objectName.
    for (QWidget *widget : std::initializer_list<QWidget *>{window.runList(), window.itemList(), window.restoreButton(),
                                                            window.problemList()})
        QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
}

QTEST_MAIN(TestRecentCleanups)
#include "tst_recentcleanups.moc"
