/*
 * Drives ResultsView over real scans on disk and checks what it shows, emits and tells
 * accessibility tools. initTestCase writes a small tree once, scans it and loads the shared
 * ResultList m_list. Each test builds its own view over that list, and resetChecks undoes checks
 * and searches between cases, because m_list outlives every view. The Copies fixture scans a
 * folder of its own and later hands hand-made duplicate groups to its own list for the Duplicates
 * cases. Some tests reach the view through Qt's accessibility interfaces, a grab of the screen, or
 * the settings store written to a file and read back.
 */
#include "controls/RoundButton.h"
#include "controls/TranslatedComboBox.h"
#include "results/CategoryListModel.h"
#include "results/CategoryListView.h"
#include "results/FileListArea.h"
#include "results/FileListModel.h"
#include "results/FileListView.h"
#include "results/FileRowDelegate.h"
#include "results/ListOrder.h"
#include "results/ResultList.h"
#include "results/ResultsView.h"
#include "scan/ScanJob.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "shell/MainWindow.h"
#include "support/TextFormat.h"

#include "TestSupport.h"
#include "ThemeTestPalettes.h"

#include <QAccessible>
#include <QToolButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <unistd.h>

using namespace tarnwick;

using namespace TestSupport;

// The results view over a real scan of a small fixture: the lists it shows,
// the check box as a hit area of the row, the empty states, and the scroll
// tail of the file list.
class TestResultsView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scrollTail_data();
    void scrollTail();
    void checkBoxIsAHitAreaOfTheRow();
    void everyCategoryShowsAtTheOpeningSize();
    void emptyStates();
    void realTotalCountsEachByteOnce();
    void keyboardDrivesSearchCategoriesAndBack();
    void rowsTellAssistiveToolsNameInfoAndCheckState();
    void rowActionsDoWhatAClickDoes();
    void viewNamesItselfAndTakesFocusAtItsCategories();
    void scanProblemsNameFoldersUpToABound_data();
    void scanProblemsNameFoldersUpToABound();
    void scanProblemsKeepEachFolderOnItsLine();
    void selectionBarCountsWhatActionsTake_data();
    void selectionBarCountsWhatActionsTake();
    void checkedElsewhereLeadsToThem();
    void spaceRepaintsTheBoxAtOnce();
    void keysGoThroughTheirQuestions_data();
    void keysGoThroughTheirQuestions();
    void enterInTheDeleteQuestionCancels();
    void ctrlAChecksEveryRowShown();
    void rowMenuActsOnItsRows();
    void pressOnTheBoxSelectsAndPreviews_data();
    void pressOnTheBoxSelectsAndPreviews();
    void previewFollowsItsItem_data();
    void previewFollowsItsItem();
    void currentRowFollowsItsItemThroughSortsAndSearches_data();
    void currentRowFollowsItsItemThroughSortsAndSearches();
    void rowsNameTheirFolderAndTheirLink();
    void infoLineGivesWayFromTheFolder_data();
    void infoLineGivesWayFromTheFolder();
    void barsPaintTheirSurfaces_data();
    void barsPaintTheirSurfaces();
    void moveChooserOpensWhereTheLastMoveWent_data();
    void moveChooserOpensWhereTheLastMoveWent();
    void sortPopUpFollowsTheCategory();
    void duplicatesShowAHeaderAboveEachGroup();
    void keepOneOnlyInDuplicates_data();
    void keepOneOnlyInDuplicates();
    void duplicatesSayTheyAreBeingChecked_data();
    void duplicatesSayTheyAreBeingChecked();
    void confirmationsCountTheGroupsKeepingACopy_data();
    void confirmationsCountTheGroupsKeepingACopy();

private:
    // A scan of copies in a folder of its own, and their groups as a content
    // search finds them, most reclaimable first:
    //   photo.jpg, photo-2.jpg: 2 copies of 5000 bytes
    //   report.pdf, report (1).pdf, old report.pdf: 3 copies of 2000 bytes
    // and notes.txt, a copy of nothing. Dates added are set, days ago.
    struct Copies
    {
        // Declared first so the files outlive everything that refers to them. Members are
        // destroyed in reverse order: the view goes first, then the groups and list it reads, and
        // the folder last.
        QTemporaryDir dir;
        ScanResult result;
        ResultList list;
        std::shared_ptr<DuplicateGroups> groups;
        // Declared last so it is destroyed before the list it was given by pointer.
        ResultsView view;

        // Returns the first record with that file name in any category, or nullptr if none.
        FileRecordPtr named(const QByteArray &name) const
        {
            for (const CategoryPtr &category : list.categories())
                for (const FileRecordPtr &record : category->contents())
                    if (record->fileName() == name)
                        return record;
            return nullptr;
        }
        // The view over the scan, Duplicates shown, the groups not in yet.
        bool show()
        {
            const QByteArray root = QFile::encodeName(dir.path());
            // Two photos of 5000 bytes and three reports of 2000 go into the groups. notes.txt,
            // 700 bytes, is in none.
            const std::pair<QByteArray, qint64> files[] = {
                {"photo.jpg", 5000},      {"photo-2.jpg", 5000},    {"report.pdf", 2000},
                {"report (1).pdf", 2000}, {"old report.pdf", 2000}, {"notes.txt", 700}};
            for (const auto &[name, size] : files)
                if (!writeFile(root + '/' + name, size))
                    return false;
            // Scans this folder alone with default thresholds. The stop flag is never set, so run
            // returns the whole scan.
            ScanJob job({root}, ScanThresholds{}, 0);
            const std::atomic<bool> isStop{false};
            result = job.run(isStop);
            list.setTable(result.table, SortKey::defaults());
            // Creation times go back the given number of days from now. The newest copies are
            // photo-2.jpg (1 day) and report (1).pdf (2 days); the oldest are photo.jpg (10) and
            // old report.pdf (20).
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const std::pair<QByteArray, int> added[] = {{"photo.jpg", 10}, {"photo-2.jpg", 1}, {"report.pdf", 5},
                                                        {"report (1).pdf", 2}, {"old report.pdf", 20}};
            std::vector<DuplicateGroup> found(2);
            for (const auto &[name, days] : added) {
                const FileRecordPtr record = named(name);
                // A name the scan did not find makes show return false, which each caller checks
                // with QVERIFY.
                if (!record)
                    return false;
                record->setCreateTime(now.addDays(-days));
                // Photos go to group 0 and reports to group 1, each copy in the order of added.
                DuplicateGroup &group = found[name.startsWith("photo") ? 0 : 1];
                group.size = name.startsWith("photo") ? 5000 : 2000; // the content's bytes
                // A 32-byte digest that is alike within a group and unlike across the two.
                group.digest = QByteArray(32, name.startsWith("photo") ? 'p' : 'r');
                group.copies.push_back({record, 0, 0});
            }
            // Kept aside so that each test decides when the list receives the groups, through
            // setDuplicates.
            groups = std::make_shared<DuplicateGroups>(std::move(found));
            view.setResultList(&list);
            view.setResult(result);
            view.resize(900, 600);
            view.show();
            // Duplicates is selected while the list holds no groups yet.
            list.selectCategory(CategoryTable::Duplicates);
            return QTest::qWaitForWindowExposed(&view);
        }
        // The names of the checked records, in byte order.
        QStringList checkedNames() const
        {
            QStringList names;
            for (const CategoryPtr &category : list.categories())
                if (category->contentType() <= CategoryTable::Other)
                    for (const FileRecordPtr &record : category->contents())
                        if (record->isChecked() == 1)
                            names << record->displayName();
            names.sort();
            names.removeDuplicates();
            return names;
        }
    };

    // The view over the fixture's scan, on screen.
    bool showResults(ResultsView &view)
    {
        view.setResultList(&m_list);
        view.setResult(m_result);
        view.resize(900, 600);
        view.show();
        // Returns false if the window is never exposed; callers check this with QVERIFY.
        return QTest::qWaitForWindowExposed(&view);
    }

    // Unchecks every record and ends any search, between cases.
    void resetChecks()
    {
        // m_list is shared by every test, so checks or a search left by one case would change the
        // counts of the next.
        for (const CategoryPtr &category : m_list.categories()) {
            if (!category->browsing().keyWord().isEmpty()) {
                // The category is selected before beginSearch, so the search that gets cleared is
                // that category's own.
                m_list.selectCategory(category->contentType());
                m_list.beginSearch(QString());
            }
            // Unchecks every record the category lists, shown or not.
            ResultList::checkAll(category->contents(), false);
        }
    }
    FileRecordPtr recordNamed(const QByteArray &name) const
    {
        // Returns the first record with that file name across the categories, or nullptr. Callers
        // dereference it after a QVERIFY or when the name is known to be in the fixture.
        for (const CategoryPtr &category : m_list.categories())
            for (const FileRecordPtr &record : category->contents())
                if (record->fileName() == name)
                    return record;
        return nullptr;
    }
    int rowOf(const ResultsView &view, const QByteArray &name) const
    {
        // Reads each shown row's record through RecordRole, which carries a raw pointer. Returns
        // -1 when the name is not among the rows, for example when a search hides it.
        const QAbstractItemModel *model = view.contentTable()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (static_cast<FileRecord *>(model->index(row, 0).data(FileListModel::RecordRole).value<void *>())->fileName() == name)
                return row;
        return -1;
    }
    template <typename T>
    static T *openWidget(const QString &name)
    {
        // Returns the first visible widget of type T with that object name under any top-level
        // widget, or nullptr. Used for a pop-up that findChild on the view would not reach.
        for (QWidget *widget : QApplication::topLevelWidgets())
            for (T *found : widget->findChildren<T *>(name))
                if (found->isVisible())
                    return found;
        return nullptr;
    }

    // Holds the fixture's files for the whole run of the test case. m_result and m_list are
    // members too, so they outlive each view a test builds over them.
    QTemporaryDir m_dir;
    ScanResult m_result;
    ResultList m_list;
};

void TestResultsView::initTestCase()
{
    // The fixture: b.jpg of 5000 bytes and a.jpg of 9000 at the top, unpacked/song.mp3 of 20000,
    // unpacked/deep/notes.txt of 3000, and unpacked/shortcut.
    const QByteArray root = QFile::encodeName(m_dir.path());
    QVERIFY(writeFile(root + "/b.jpg", 5000));
    QVERIFY(writeFile(root + "/a.jpg", 9000));
    QVERIFY(makeDir(root + "/unpacked"));
    QVERIFY(writeFile(root + "/unpacked/song.mp3", 20000));
    QVERIFY(makeDir(root + "/unpacked/deep"));
    QVERIFY(writeFile(root + "/unpacked/deep/notes.txt", 3000));
    // symlink returns 0 on success. The target is written relative, and
    // rowsNameTheirFolderAndTheirLink expects this same text back.
    QVERIFY(::symlink("../b.jpg", (root + "/unpacked/shortcut").constData()) == 0);
    ScanJob job({root}, ScanThresholds{}, 0);
    const std::atomic<bool> isStop{false};
    m_result = job.run(isStop);
    // Sort index 0. Tests that change the sort set it back to 0.
    m_list.setTable(m_result.table, 0);
}

void TestResultsView::scrollTail_data()
{
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("viewport");
    QTest::addColumn<int>("maximum");
    // Every row fits max(0, content − viewport + 48). For example, 460 on a 500 viewport gives 8,
    // 2000 gives 1548, and 451 gives −1, which is held at 0.
    QTest::newRow("rows far short of the view") << 100 << 500 << 0;
    QTest::newRow("within a tail of the bottom: the tail is added") << 460 << 500 << 8;
    QTest::newRow("exactly the view less the tail") << 452 << 500 << 0;
    QTest::newRow("filling the view") << 500 << 500 << 48;
    QTest::newRow("longer than the view") << 2000 << 500 << 1548;
    QTest::newRow("just short of the tail line") << 451 << 500 << 0;
}

void TestResultsView::scrollTail()
{
    QFETCH(int, content);
    QFETCH(int, viewport);
    QFETCH(int, maximum);
    // scrollMaximumFor is static, so no view is needed.
    QCOMPARE(FileListView::scrollMaximumFor(content, viewport), maximum);
}

void TestResultsView::checkBoxIsAHitAreaOfTheRow()
{
    ResultsView view;
    QVERIFY(showResults(view));
    m_list.selectCategory(CategoryTable::Images);
    FileListView *table = view.contentTable();
    // Images lists a.jpg and b.jpg, with a.jpg first in the list's opening order.
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("a.jpg"));

    QSignalSpy changed(&m_list, &ResultList::ItemCheckStateChanged);
    const QRect row = table->visualRect(table->model()->index(0, 0));
    // The check box's rectangle within row 0, as the delegate lays the row out.
    const QRect box = FileRowDelegate::geometryFor(row).check;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(changed.count(), 1);
    // takeFirst empties the spy, so the next count covers the click on the name alone. The
    // signal's first argument is the new checked state.
    QCOMPARE(changed.takeFirst().at(0).toBool(), true);
    auto *record = static_cast<FileRecord *>(table->model()->index(0, 0).data(FileListModel::RecordRole).value<void *>());
    // isChecked returns a qint64; 1 means checked.
    QCOMPARE(record->isChecked(), qint64(1));
    // A click on the name selects the row and leaves the box alone.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, FileRowDelegate::geometryFor(row).name.center());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(table->currentIndex().row(), 0);
    // Space on the current row is its box.
    QTest::keyClick(table, Qt::Key_Space);
    // Space toggles the box of the current row, so the record checked by the first click is now
    // unchecked.
    QCOMPARE(record->isChecked(), qint64(0));
}

void TestResultsView::everyCategoryShowsAtTheOpeningSize()
{
    ResultsView view;
    QVERIFY(showResults(view));
    view.resize(MainWindow::kOpeningViewSize);
    // Lets the resize reach the layout before rows are measured.
    QCoreApplication::processEvents();
    CategoryListView *list = view.featureTable();
    // The category list has 13 rows. Each must lie wholly inside the viewport, and no vertical
    // scroll bar may show.
    QCOMPARE(list->model()->rowCount(), 13);
    for (int row = 0; row < 13; ++row) {
        const QRect at = list->visualRect(list->model()->index(row, 0));
        QVERIFY2(list->viewport()->rect().contains(at),
                 qPrintable(list->model()->index(row, 0).data().toString() + QStringLiteral(" is out of sight")));
    }
    QVERIFY(!list->verticalScrollBar()->isVisible());
}

void TestResultsView::emptyStates()
{
    ResultsView view;
    QVERIFY(showResults(view));
    FileListArea *area = view.contentSuperView();

    // An empty category shows the empty area with the table hidden, and no Clear Search button
    // because no search is on.
    m_list.selectCategory(CategoryTable::Archives); // nothing was found there
    QVERIFY(area->isShowingEmpty());
    QVERIFY(view.contentTable()->isHidden());
    QVERIFY(area->clearSearchButton()->isHidden());

    m_list.selectCategory(CategoryTable::Images);
    QVERIFY(!area->isShowingEmpty());
    // The field's text is set as well as the search begun, so the empty text can quote what was
    // searched.
    view.searchField()->setText(QStringLiteral("zzz"));
    m_list.beginSearch(QStringLiteral("zzz"));
    QVERIFY(area->isShowingEmpty());
    QVERIFY(!area->clearSearchButton()->isHidden());
    QVERIFY(area->emptyLabel()->text().contains(QStringLiteral("zzz")));
    // Clear Search brings the rows back.
    QTest::mouseClick(area->clearSearchButton(), Qt::LeftButton);
    QVERIFY(!area->isShowingEmpty());
    // With the search cleared, both images are back.
    QCOMPARE(view.contentTable()->model()->rowCount(), 2);
}

void TestResultsView::realTotalCountsEachByteOnce()
{
    // The folder holds the song, whose bytes its size already counts.
    qint64 expected = 0;
    // Sums the sizes of a.jpg, b.jpg and the folder as they appear in each category up to Other.
    // song.mp3 and notes.txt are left out because they lie inside the folder.
    for (const QByteArray name : {"a.jpg", "b.jpg", "unpacked"}) {
        for (qint64 type = 0; type <= CategoryTable::Other; ++type)
            for (const auto &record : m_result.table->at(type).contents())
                if (record->fileName() == name)
                    expected += record->fileSize();
    }
    // A lower bound: the two images plus the song, 5000 + 9000 + 20000.
    QVERIFY(expected >= 34000);
    QCOMPARE(ResultsView::realTotalOf(m_result), expected);
}

void TestResultsView::keyboardDrivesSearchCategoriesAndBack()
{
    ResultsView view;
    QVERIFY(showResults(view));
    // The view is made active so the Ctrl+F shortcut reaches it.
    view.activateWindow();
    m_list.selectCategory(CategoryTable::Images);
    QSignalSpy back(&view, &ResultsView::backRequested);

    // Ctrl+F, then typing, searches the list shown.
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(view.searchField()->hasFocus());
    // "B.J" matches b.jpg alone, so the search here ignores case.
    QTest::keyClicks(view.searchField(), QStringLiteral("B.J"));
    QCOMPARE(view.contentTable()->model()->rowCount(), 1);
    QCOMPARE(view.contentTable()->model()->index(0, 0).data().toString(), QStringLiteral("b.jpg"));
    // Escape clears the search first, and only then goes back.
    QTest::keyClick(view.searchField(), Qt::Key_Escape);
    // Escape cleared the search, so both images are back, and the view has not asked to go back.
    QCOMPARE(view.contentTable()->model()->rowCount(), 2);
    QCOMPARE(back.count(), 0);

    // The arrow keys walk the category list.
    view.featureTable()->setFocus();
    // Movies is the row below Images, and Up returns to Images.
    QTest::keyClick(view.featureTable(), Qt::Key_Down);
    QCOMPARE(m_list.selectedRow(), qint64(CategoryTable::Movies));
    QTest::keyClick(view.featureTable(), Qt::Key_Up);
    QCOMPARE(m_list.selectedRow(), qint64(CategoryTable::Images));

    // Under the mask neither Escape nor Alt+Left leaves the view.
    view.setMasked(true);
    QTest::keyClick(view.deleteButton(), Qt::Key_Escape);
    QTest::keyClick(&view, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(back.count(), 0);
    view.setMasked(false);
    // Unmasked, with no search text, Escape in the category list asks once to go back.
    QTest::keyClick(view.featureTable(), Qt::Key_Escape);
    QCOMPARE(back.count(), 1);
}

void TestResultsView::rowsTellAssistiveToolsNameInfoAndCheckState()
{
    ResultsView view;
    QVERIFY(showResults(view));
    m_list.selectCategory(CategoryTable::Images);
    // What a screen reader reads is what Qt's accessibility layer answers.
    QAccessibleInterface *files = QAccessible::queryAccessibleInterface(view.contentTable());
    QVERIFY(files && files->tableInterface());
    QCOMPARE(files->tableInterface()->rowCount(), 2);
    // cellAt(0, 0) is row 0, a.jpg.
    QAccessibleInterface *row = files->tableInterface()->cellAt(0, 0);
    QVERIFY(row);
    const QModelIndex first = view.contentTable()->model()->index(0, 0);
    const QString info = first.data(FileListModel::InfoRole).toString();
    QVERIFY(!info.isEmpty());
    // Size and date as words, without the bar drawn between them.
    QVERIFY(info.contains(QStringLiteral(" | ")));
    // The row's name is the file name followed by the info, with " | " turned into ", ".
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("a.jpg, ") + QString(info).replace(QStringLiteral(" | "), QStringLiteral(", ")));
    QVERIFY(row->state().checkable);
    QVERIFY(!row->state().checked);
    // setData through the model changes the record's check state. A fresh cellAt reads the new
    // state.
    QVERIFY(view.contentTable()->model()->setData(first, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(files->tableInterface()->cellAt(0, 0)->state().checked);
    QVERIFY(view.contentTable()->model()->setData(first, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!files->tableInterface()->cellAt(0, 0)->state().checked);

    // The category list reads each title with its count and size.
    QAccessibleInterface *categories = QAccessible::queryAccessibleInterface(view.featureTable());
    QVERIFY(categories && categories->tableInterface());
    // The Images row is found by using its category number as the row.
    const QString images = categories->tableInterface()->cellAt(int(CategoryTable::Images), 0)->text(QAccessible::Name);
    QVERIFY2(images.startsWith(QStringLiteral("Images, 2 items, ")), qPrintable(images));
}

void TestResultsView::rowActionsDoWhatAClickDoes()
{
    ResultsView view;
    QVERIFY(showResults(view));
    // Nothing is checked, so the first toggle checks the row.
    resetChecks();
    m_list.selectCategory(CategoryTable::Images);
    QAccessibleInterface *files = QAccessible::queryAccessibleInterface(view.contentTable());
    QCOMPARE(files->role(), QAccessible::List);
    QCOMPARE(files->text(QAccessible::Name), QStringLiteral("Items"));
    QCOMPARE(files->childCount(), 2);
    // child(1) is the second row, and indexOfChild returns it to 1.
    QAccessibleInterface *second = files->child(1);
    // A row with a box is met as a check box: readers say "not checked".
    QCOMPARE(second->role(), QAccessible::CheckBox);
    QCOMPARE(files->indexOfChild(second), 1);
    QCOMPARE(second->actionInterface()->actionNames(),
             (QStringList{QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::setFocusAction()}));
    // PathRole gives the full path. The text after the last slash is the file name that
    // recordNamed looks up.
    const QByteArray name = view.contentTable()->model()->index(1, 0).data(FileListModel::PathRole).toByteArray();
    const FileRecordPtr record = recordNamed(name.mid(name.lastIndexOf('/') + 1));
    QVERIFY(record);

    // Toggle is a click on the box: the row becomes the current one, alone
    // selected, and its box flips.
    view.contentTable()->selectionModel()->setCurrentIndex(view.contentTable()->model()->index(0, 0),
                                                           QItemSelectionModel::ClearAndSelect);
    second->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(record->isChecked(), qint64(1));
    QCOMPARE(view.contentTable()->currentIndex().row(), 1);
    QCOMPARE(view.contentTable()->selectionModel()->selectedRows().size(), 1);
    QVERIFY(second->state().checked);
    // A second toggle unchecks the row, which stays checkable.
    second->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(record->isChecked(), qint64(0));
    QVERIFY(!second->state().checked);
    QVERIFY(second->state().checkable);
    // Under a running deletion's mask a click reaches no row; no action does.
    view.setMasked(true);
    // Masked: the row offers no actions, a toggle changes nothing, and the row reads as disabled.
    QVERIFY(second->actionInterface()->actionNames().isEmpty());
    second->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(record->isChecked(), qint64(0));
    QVERIFY(second->state().disabled);
    view.setMasked(false);

    // A category has no box and nothing to toggle; choosing it, through its
    // action or the list's row selection, shows its files as a click does.
    QAccessibleInterface *categories = QAccessible::queryAccessibleInterface(view.featureTable());
    QCOMPARE(categories->text(QAccessible::Name), QStringLiteral("Categories"));
    // The category list's children are indexed by category number, as with cellAt above.
    QAccessibleInterface *movies = categories->child(int(CategoryTable::Movies));
    QCOMPARE(movies->role(), QAccessible::ListItem);
    QVERIFY(!movies->state().checkable);
    QCOMPARE(movies->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::setFocusAction()});
    // Setting focus on Movies selects that category, so the file list now holds Movies' contents.
    movies->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QCOMPARE(m_list.selectedRow(), qint64(CategoryTable::Movies));
    QVERIFY(movies->state().selected);
    QCOMPARE(files->childCount(), int(m_list.categories()[CategoryTable::Movies]->contents().size()));
    // selectRow on the table interface chooses Images as a click would, and the file list follows
    // back to its 2 rows.
    QVERIFY(categories->tableInterface()->selectRow(int(CategoryTable::Images)));
    QCOMPARE(m_list.selectedRow(), qint64(CategoryTable::Images));
    QCOMPARE(files->childCount(), 2);
}

void TestResultsView::viewNamesItselfAndTakesFocusAtItsCategories()
{
    ResultsView view;
    view.setResultList(&m_list);
    view.setResult(m_result);
    // Asked before the view is shown, so the name comes from the result alone.
    QAccessibleInterface *region = QAccessible::queryAccessibleInterface(&view);
    QCOMPARE(region->role(), QAccessible::Grouping);
    const QString name = region->text(QAccessible::Name);
    // "Scan Results, <folder>, <size>": what was scanned, by its name.
    QVERIFY2(name.startsWith(QStringLiteral("Scan Results, ") + QFileInfo(QFile::decodeName(m_result.roots.front())).fileName()
                             + QStringLiteral(", ")),
             qPrintable(name));
    // The size ends the name, written in a unit that ends in B.
    QVERIFY2(name.endsWith(QStringLiteral("B")), qPrintable(name));
    view.resize(900, 600);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Polled, because focus reaches the category list only once the window is active.
    QTRY_VERIFY(view.featureTable()->hasFocus());
    // The search field and its clear button are named too.
    auto *search = view.findChild<QLineEdit *>(QStringLiteral("search_field"));
    QCOMPARE(search->accessibleName(), QStringLiteral("Search"));
    QStringList buttons;
    // Gathers the accessible names of every QToolButton inside the field; the clear button is one
    // of them.
    for (const QToolButton *button : search->findChildren<QToolButton *>())
        buttons << button->accessibleName();
    QVERIFY2(buttons.contains(QStringLiteral("Clear Search")), qPrintable(buttons.join(',')));
}

void TestResultsView::scanProblemsNameFoldersUpToABound_data()
{
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<int>("named");
    QTest::addColumn<QString>("lastLine");
    // Columns: folders that could not be listed, how many are named, and the last line. Eleven are
    // all named rather than ending in "and 1 more"; 250 name ten and count the other 240.
    QTest::newRow("two: both named") << 2 << 2 << QString();
    QTest::newRow("one past the bound: named, never \"and 1 more\"") << 11 << 11 << QString();
    QTest::newRow("many: ten named, the rest counted") << 250 << 10 << QStringLiteral("and 240 more");
}

void TestResultsView::scanProblemsNameFoldersUpToABound()
{
    QFETCH(int, unreadable);
    QFETCH(int, named);
    QFETCH(QString, lastLine);
    ScanResult result = m_result;
    const QByteArray root = QFile::encodeName(m_dir.path());
    // Adds that many EACCES failures, each under its own numbered path.
    for (int i = 0; i < unreadable; ++i)
        result.failures.push_back(
            FileOpResult::failure(EACCES, root + "/locked-" + QByteArray::number(i) + "-end", QStringLiteral("Could not list")));
    ResultsView view;
    view.setResultList(&m_list);
    view.setResult(result);
    // The notice is split at line feeds: the heading, one line per named failure, then "and N
    // more" when some are left unnamed.
    const QStringList lines = view.scanProblemsLabel()->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.front(), QStringLiteral("Some folders could not be read, so these results are incomplete:"));
    for (int i = 0; i < unreadable; ++i)
        QCOMPARE(lines.count(result.failures[std::size_t(i)].message), i < named ? 1 : 0);
    QCOMPARE(lines.size(), 1 + named + (lastLine.isEmpty() ? 0 : 1));
    if (!lastLine.isEmpty())
        QCOMPARE(lines.back(), lastLine);
}

void TestResultsView::scanProblemsKeepEachFolderOnItsLine()
{
    // A name may hold a line break: it must not add a line of its own making
    // to the notice, such as one that seems to speak for the scan.
    ScanResult result = m_result;
    const QByteArray root = QFile::encodeName(m_dir.path());
    // A path with a line feed and further control bytes inside it.
    result.failures.push_back(FileOpResult::failure(EACCES, root + "/locked\nEvery other folder was read\x1b[2J",
                                                    QStringLiteral("Could not list")));
    // A second path with a line separator between its two parts.
    result.failures.push_back(FileOpResult::failure(EACCES, root + "/separated\xe2\x80\xa8" "All read",
                                                    QStringLiteral("Could not list")));
    ResultsView view;
    view.setResultList(&m_list);
    view.setResult(result);
    const QStringList lines = view.scanProblemsLabel()->text().split(QLatin1Char('\n'));
    // The heading plus one line per failure: neither path adds a line of its own.
    QCOMPARE(lines.size(), 3);
    // The odd bytes are written out as \x escapes. Each line ends with the quoted path and the
    // error text for EACCES.
    QVERIFY2(lines.at(1).endsWith(QStringLiteral("locked\\x0aEvery other folder was read\\x1b[2J\u201d: Permission denied")),
             qPrintable(lines.at(1)));
    // The line separator breaks a label's line as a line feed does.
    QVERIFY2(lines.back().endsWith(QStringLiteral("separated\\xe2\\x80\\xa8All read\u201d: Permission denied")),
             qPrintable(lines.back()));
}

void TestResultsView::barsPaintTheirSurfaces_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("topFill");
    QTest::addColumn<QColor>("bottomFill");
    // The dark top fill is checked against the test palette's Base colour; the other fills against
    // fixed colours.
    const QPalette dark = ThemeTestPalettes::make(true);
    QTest::newRow("light") << false << QColor(250, 250, 250) << QColor(Qt::white);
    QTest::newRow("dark") << true << dark.color(QPalette::Base) << QColor(30, 30, 30);
}

void TestResultsView::barsPaintTheirSurfaces()
{
    QFETCH(bool, dark);
    QFETCH(QColor, topFill);
    QFETCH(QColor, bottomFill);
    // The separator is the palette's Mid colour in both themes.
    const QColor separator = ThemeTestPalettes::make(dark).color(QPalette::Mid);
    ResultsView view;
    view.setPalette(ThemeTestPalettes::make(dark));
    QVERIFY(showResults(view));
    // The top bar in the top-bar colour with its line below; the bottom bar
    // in the line-view colour with its line above.
    auto *top = view.findChild<QWidget *>(QStringLiteral("topBar"));
    auto *bottom = view.findChild<QWidget *>(QStringLiteral("bottomBar"));
    QVERIFY(top && bottom);
    // grab renders each bar to an image. x = 5 keeps away from the edges; the middle row gives the
    // fill, and the top bar's last row and the bottom bar's first row give the separator.
    const QImage topImage = top->grab().toImage();
    const QImage bottomImage = bottom->grab().toImage();
    QCOMPARE(topImage.pixelColor(5, top->height() / 2), topFill);
    QCOMPARE(topImage.pixelColor(5, top->height() - 1), separator);
    QCOMPARE(bottomImage.pixelColor(5, bottom->height() / 2), bottomFill);
    QCOMPARE(bottomImage.pixelColor(5, 0), separator);
}

void TestResultsView::moveChooserOpensWhereTheLastMoveWent_data()
{
    QTest::addColumn<QString>("last");      // the destination the settings hold
    QTest::addColumn<QString>("opensAt");   // where the chooser opens
    // The names are resolved inside a temporary folder. "gone" is never made and "file" is a plain
    // file, so both fall back to the home folder, as does an empty setting.
    QTest::newRow("none chosen yet") << QString() << "home";
    QTest::newRow("still a folder") << "kept" << "kept";
    QTest::newRow("folder gone") << "gone" << "home";
    QTest::newRow("now a file") << "file" << "home";
}

void TestResultsView::moveChooserOpensWhereTheLastMoveWent()
{
    QFETCH(QString, last);
    QFETCH(QString, opensAt);
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    QVERIFY(makeDir(base + "/home"));
    QVERIFY(makeDir(base + "/kept"));
    QVERIFY(makeDir(base + "/chosen"));
    QVERIFY(writeFile(base + "/file"));
    // HOME points into the temporary folder so the fallback can be checked. The scope guard
    // restores it however the test ends.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", base + "/home");
    const auto restoreHome = qScopeGuard([home] { qputenv("HOME", home); });
    // A fresh settings store, so no destination from earlier is read.
    SettingsRecord::setStore(std::make_shared<SettingsRecord>());
    // An empty value is passed unchanged to mean no destination chosen yet.
    SettingsRecord::store()->setMoveDestination(last.isEmpty() ? last : dir.filePath(last));
    ResultsView view;
    QVERIFY(showResults(view));
    m_list.selectCategory(CategoryTable::Images);
    // Checks every row so the move has items to take. The guard unchecks them afterwards, because
    // m_list is shared.
    m_list.setIsSelectAll(true);
    const auto uncheck = qScopeGuard([this] { m_list.setIsSelectAll(false); });

    view.askToMove();
    QFileDialog *chooser = view.moveChooser();
    QVERIFY(chooser);
    QCOMPARE(chooser->directory().absolutePath(), dir.filePath(opensAt));

    // The folder chosen now is where the next chooser opens, after a restart too.
    QSignalSpy stored(&view, &ResultsView::settingsChanged);
    QSignalSpy moved(&view, &ResultsView::moveRequested);
    chooser->setDirectory(dir.filePath(QStringLiteral("chosen")));
    chooser->selectFile(dir.filePath(QStringLiteral("chosen")));
    // Accepting the chooser emits moveRequested once, with the chosen folder's encoded bytes as
    // its second argument, and settingsChanged once, with the store's destination updated.
    static_cast<QDialog *>(chooser)->accept();
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(1).toByteArray(), base + "/chosen");
    QCOMPARE(stored.count(), 1);
    QCOMPARE(SettingsRecord::store()->moveDestination(), dir.filePath(QStringLiteral("chosen")));
    {
        // The block writes the store to a file and closes it. The store is then dropped and read
        // back from that file, as after a restart.
        SettingsFile defaults(dir.filePath(QStringLiteral("defaults.json")));
        QVERIFY(SettingsRecord::storeTo(defaults));
    }
    SettingsRecord::setStore(nullptr);
    SettingsFile reread(dir.filePath(QStringLiteral("defaults.json")));
    QVERIFY(SettingsRecord::readFrom(reread));
    ResultsView restarted;
    QVERIFY(showResults(restarted));
    restarted.askToMove();
    QVERIFY(restarted.moveChooser());
    // The restarted view's chooser opens at the folder chosen before.
    QCOMPARE(restarted.moveChooser()->directory().absolutePath(), dir.filePath(QStringLiteral("chosen")));
    restarted.moveChooser()->reject();
    // Drops the store so later tests do not read this one.
    SettingsRecord::setStore(nullptr);
}

// The pop-up names the order of the category shown, and choosing an order
// sorts that category alone.
void TestResultsView::sortPopUpFollowsTheCategory()
{
    // Three images, each listed in both Images and Other, so the same records are sorted two ways.
    auto table = std::make_shared<CategoryTable>();
    for (const auto &[path, size] : {std::pair<QByteArray, qint64>{"/d/b10.png", 1}, {"/d/b9.png", 9}, {"/d/A.png", 5}}) {
        FileRecordPtr f = FileRecord::create();
        f->setFilePath(path);
        f->setFileSize(size);
        f->setFileType("image/png");
        table->at(CategoryTable::Images).contents().push_back(f);
        table->at(CategoryTable::Other).contents().push_back(f);
    }
    // Sorted once by name under the English locale before the list takes the table.
    ListOrder::arrangeTable(*table, SortKey::PerCategory{}, QLocale(QLocale::English));
    ScanResult result;
    result.table = table;
    ResultList list;
    list.setTable(table, SortKey::PerCategory{});
    ResultsView view;
    view.setResultList(&list);
    view.setResult(result);
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Names of the rows shown, from the top down.
    const auto rows = [&view] {
        QStringList names;
        const QAbstractItemModel *model = view.contentTable()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    };

    TranslatedComboBox *pop = view.sortPopButton();
    // Five orders are offered.
    QCOMPARE(pop->count(), 5);
    list.selectCategory(CategoryTable::Images);
    QCOMPARE(pop->currentText(), QStringLiteral("Sort by Name"));
    // By name: A before b, and b9 before b10, with the digits compared as numbers.
    QCOMPARE(rows(), (QStringList{"A.png", "b9.png", "b10.png"}));
    emit pop->activated(SortKey::Size);
    // Size puts the largest first: 9, 5, then 1 byte.
    QCOMPARE(rows(), (QStringList{"b9.png", "A.png", "b10.png"}));
    list.selectCategory(CategoryTable::Other);
    QCOMPARE(pop->currentText(), QStringLiteral("Sort by Name"));
    // Other keeps its name order: the order chosen for Images does not reach it.
    QCOMPARE(rows(), (QStringList{"A.png", "b9.png", "b10.png"}));
    // Last Used is chosen while Other is shown. Going back to Images, the pop-up still says Size.
    emit pop->activated(SortKey::LastUsed);
    list.selectCategory(CategoryTable::Images);
    QCOMPARE(pop->currentText(), QStringLiteral("Sort by Size"));
    list.selectCategory(CategoryTable::Other);
    QCOMPARE(pop->currentText(), QStringLiteral("Sort by Last Used"));
}

QTEST_MAIN(TestResultsView)
#include "tst_resultsview.moc"

void TestResultsView::selectionBarCountsWhatActionsTake_data()
{
    // checked: the names checked, in the category shown. search: begun after the checks. count and
    // freed: what the bar says. elsewhere: checked items that the shown list does not hold.
    QTest::addColumn<QByteArrayList>("checked");
    QTest::addColumn<qint64>("category");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArrayList>("freed"); // whose sizes add up to the bytes said
    QTest::addColumn<int>("elsewhere");
    // Told, as after a scan, that the table came with nothing checked: the
    // checks that follow are counted all the same.
    QTest::addColumn<bool>("toldUnchecked");
    QTest::newRow("nothing checked") << QByteArrayList{} << qint64(CategoryTable::Images) << QString() << 0
                                     << QByteArrayList{} << 0 << false;
    QTest::newRow("one in the list") << QByteArrayList{"a.jpg"} << qint64(CategoryTable::Images) << QString() << 1
                                     << QByteArrayList{"a.jpg"} << 0 << false;
    // song.mp3 is not in Images, so nothing counts here and one item counts elsewhere.
    QTest::newRow("one in another category only") << QByteArrayList{"song.mp3"} << qint64(CategoryTable::Images)
                                                  << QString() << 0 << QByteArrayList{} << 1 << false;
    QTest::newRow("here and elsewhere") << QByteArrayList{"a.jpg", "song.mp3"} << qint64(CategoryTable::Images)
                                        << QString() << 1 << QByteArrayList{"a.jpg"} << 1 << false;
    // Recent lists both a.jpg and song.mp3, so both count here once each, even though they also
    // sit in Images or Music.
    QTest::newRow("a record in two lists is one item") << QByteArrayList{"a.jpg", "song.mp3"}
                                                       << qint64(CategoryTable::Recent) << QString() << 2
                                                       << QByteArrayList{"a.jpg", "song.mp3"} << 0 << false;
    // The search "b" hides a.jpg. It stays checked, but being out of the list it counts elsewhere
    // and the buttons have nothing to act on.
    QTest::newRow("hidden by the search: left alone, so counted elsewhere")
        << QByteArrayList{"a.jpg"} << qint64(CategoryTable::Images) << QStringLiteral("b") << 0 << QByteArrayList{}
        << 1 << false;
    // The folder holds the song: two items are counted, but the bytes are the folder's alone.
    QTest::newRow("a folder and what it holds: its bytes once")
        << QByteArrayList{"unpacked", "song.mp3"} << qint64(CategoryTable::Recent) << QString() << 2
        << QByteArrayList{"unpacked"} << 0 << false;
    QTest::newRow("told unchecked, nothing checked") << QByteArrayList{} << qint64(CategoryTable::Images) << QString()
                                                     << 0 << QByteArrayList{} << 0 << true;
    QTest::newRow("told unchecked, then checked here and elsewhere")
        << QByteArrayList{"a.jpg", "song.mp3"} << qint64(CategoryTable::Images) << QString() << 1
        << QByteArrayList{"a.jpg"} << 1 << true;
}

void TestResultsView::selectionBarCountsWhatActionsTake()
{
    QFETCH(QByteArrayList, checked);
    QFETCH(qint64, category);
    QFETCH(QString, search);
    QFETCH(int, count);
    QFETCH(QByteArrayList, freed);
    QFETCH(int, elsewhere);
    QFETCH(bool, toldUnchecked);
    ResultsView view;
    resetChecks();
    // Called before the view receives its list, as after a scan.
    if (toldUnchecked)
        view.expectUncheckedTable(*m_list.table());
    QVERIFY(showResults(view));
    m_list.selectCategory(category);
    for (const QByteArray &name : checked) {
        const FileRecordPtr record = recordNamed(name);
        QVERIFY2(record, name.constData());
        // checkRecord goes through the list, so the view hears of each check.
        m_list.checkRecord(*record, true);
    }
    if (!search.isEmpty())
        m_list.beginSearch(search);

    // The bytes expected are the freed records' sizes, formatted with the same helper the bar
    // uses.
    qint64 bytes = 0;
    for (const QByteArray &name : freed)
        bytes += recordNamed(name)->fileSize();
    const QString said = view.checkedLabel()->text();
    if (count == 0) {
        QCOMPARE(said, QStringLiteral("Nothing checked"));
    } else {
        QCOMPARE(said, QStringLiteral("%1 checked · %2").arg(count).arg(TextFormat::deleteSizeString(bytes)));
    }
    QCOMPARE(view.checkedElsewhereButton()->isVisibleTo(&view), elsewhere > 0);
    if (elsewhere > 0)
        QVERIFY2(view.checkedElsewhereButton()->text().contains(
                     QStringLiteral("%1 more checked in other categories").arg(elsewhere)),
                 qPrintable(view.checkedElsewhereButton()->text()));
    // The buttons act on the list's checked items: off while it has none.
    QCOMPARE(view.moveButton()->isEnabled(), count > 0);
    QCOMPARE(view.trashButton()->isEnabled(), count > 0);
    QCOMPARE(view.deleteButton()->isEnabled(), count > 0);
    // Leaves m_list unchecked for the next row.
    resetChecks();
}

void TestResultsView::checkedElsewhereLeadsToThem()
{
    ResultsView view;
    QVERIFY(showResults(view));
    resetChecks();
    m_list.selectCategory(CategoryTable::Images);
    // song.mp3 sits in Music and Recent, and neither is shown.
    m_list.checkRecord(*recordNamed("song.mp3"), true);
    QTest::mouseClick(view.checkedElsewhereButton(), Qt::LeftButton);
    // The menu is looked for under the top-level widgets, and only a visible one is taken.
    auto *menu = openWidget<QMenu>(QStringLiteral("checkedElsewhereMenu"));
    QVERIFY(menu);
    QStringList entries;
    QAction *music = nullptr;
    for (QAction *action : menu->actions()) {
        entries << action->text();
        if (action->text().startsWith(QStringLiteral("Music")))
            music = action;
    }
    // Every list that holds it, the one shown aside.
    QVERIFY2(entries.contains(QStringLiteral("Music: 1 checked")), qPrintable(entries.join(QLatin1Char('|'))));
    QVERIFY2(entries.contains(QStringLiteral("Recent: 1 checked")), qPrintable(entries.join(QLatin1Char('|'))));
    QVERIFY(music);
    // Choosing the Music entry shows Music, where the one check now counts in the list.
    music->trigger();
    menu->close();
    QCOMPARE(m_list.selectedRow(), qint64(CategoryTable::Music));
    QCOMPARE(view.checkedLabel()->text().left(9), QStringLiteral("1 checked"));
    resetChecks();
}

void TestResultsView::spaceRepaintsTheBoxAtOnce()
{
    ResultsView view;
    QVERIFY(showResults(view));
    resetChecks();
    m_list.selectCategory(CategoryTable::Images);
    view.activateWindow();
    FileListView *table = view.contentTable();
    const QRect row = table->visualRect(table->model()->index(0, 0));
    // A click on the name makes row 0 current and gives the list focus, leaving the box as it was.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, FileRowDelegate::geometryFor(row).name.center());
    QVERIFY(table->hasFocus());
    // What is on the screen, not what a fresh paint would give: the pointer
    // is away from the list, so only a repaint the view asked for shows.
    QTest::mouseMove(&view, QPoint(5, 5));
    // The box in window coordinates, used to cut it out of a grab of the window as it is on
    // screen.
    const QRect box = FileRowDelegate::geometryFor(row).check.translated(table->viewport()->mapTo(table->window(), QPoint()));
    const auto onScreen = [&view, &box] {
        QCoreApplication::processEvents();
        // Grabs from the screen, so only what was really painted counts.
        return view.window()->windowHandle()->screen()->grabWindow(view.window()->winId()).copy(box).toImage();
    };
    // Waits 50 ms so the paint after the click lands before the first grab.
    QTest::qWait(50);
    const QImage before = onScreen();
    QVERIFY(!before.isNull());
    // The row is told to repaint by itself, whatever else changes around it.
    QSignalSpy rowChanged(table->model(), &QAbstractItemModel::dataChanged);
    QTest::keyClick(table, Qt::Key_Space);
    // Exactly one dataChanged for row 0, with CheckStateRole among its roles.
    QCOMPARE(rowChanged.count(), 1);
    QCOMPARE(rowChanged.at(0).at(0).toModelIndex().row(), 0);
    QVERIFY(rowChanged.at(0).at(2).value<QList<int>>().contains(Qt::CheckStateRole));
    QTest::qWait(50);
    const QImage after = onScreen();
    QCOMPARE(recordNamed("a.jpg")->isChecked(), qint64(1));
    QVERIFY2(after != before, "the box was not repainted");
    // And back: the second press unchecks, on screen as well.
    QTest::keyClick(table, Qt::Key_Space);
    QTest::qWait(50);
    QCOMPARE(recordNamed("a.jpg")->isChecked(), qint64(0));
    // The second press brings back the first image exactly.
    QCOMPARE(onScreen(), before);
}

void TestResultsView::keysGoThroughTheirQuestions_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("checkFirst");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("says");
    // Columns: the key, its modifiers, whether a.jpg is checked first, the object name of the box
    // expected, and text the box must hold.
    QTest::newRow("Delete moves to the Trash") << int(Qt::Key_Delete) << int(Qt::NoModifier) << true
                                               << QStringLiteral("trashConfirmation") << QStringLiteral("1 item");
    QTest::newRow("Shift+Delete deletes") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << true
                                          << QStringLiteral("deleteConfirmation") << QStringLiteral("Delete 1 item, freeing");
    // Nothing checked: a box named noSelection. The empty expected text is contained in any text.
    QTest::newRow("nothing checked: said so") << int(Qt::Key_Delete) << int(Qt::NoModifier) << false
                                              << QStringLiteral("noSelection") << QString();
}

void TestResultsView::keysGoThroughTheirQuestions()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, checkFirst);
    QFETCH(QString, question);
    QFETCH(QString, says);
    ResultsView view;
    QVERIFY(showResults(view));
    resetChecks();
    m_list.selectCategory(CategoryTable::Images);
    if (checkFirst)
        m_list.checkRecord(*recordNamed("a.jpg"), true);
    QSignalSpy deleted(&view, &ResultsView::deleteRequested);
    QSignalSpy trashed(&view, &ResultsView::trashRequested);
    view.activateWindow();
    view.contentTable()->setFocus();
    QTest::keyClick(view.contentTable(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Looked for under the view, so the box is one of its children.
    auto *box = view.findChild<QMessageBox *>(question);
    QVERIFY2(box && box->isVisible(), qPrintable(question));
    QVERIFY2((box->text() + box->informativeText()).contains(says), qPrintable(box->text()));
    // Asked, never done without an answer.
    box->reject();
    QCOMPARE(deleted.count() + trashed.count(), 0);
    QTest::qWait(1);
    resetChecks();
}

void TestResultsView::enterInTheDeleteQuestionCancels()
{
    ResultsView view;
    QVERIFY(showResults(view));
    resetChecks();
    m_list.selectCategory(CategoryTable::Images);
    m_list.checkRecord(*recordNamed("a.jpg"), true);
    QSignalSpy deleted(&view, &ResultsView::deleteRequested);
    view.activateWindow();
    view.contentTable()->setFocus();
    QTest::keyClick(view.contentTable(), Qt::Key_Delete, Qt::ShiftModifier);
    auto *box = view.findChild<QMessageBox *>(QStringLiteral("deleteConfirmation"));
    QVERIFY(box && box->isVisible());
    // Enter out of habit deletes nothing: nothing could bring it back.
    QCOMPARE(box->defaultButton()->objectName(), QStringLiteral("cancelDelete"));
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY(!box->isVisible());
    QCOMPARE(deleted.count(), 0);
    QCOMPARE(recordNamed("a.jpg")->isChecked(), qint64(1));
    // Delete is still there for the keyboard: focused, Space presses it.
    QTest::keyClick(view.contentTable(), Qt::Key_Delete, Qt::ShiftModifier);
    // Polled until a box with that name is visible again.
    QTRY_VERIFY((box = view.findChild<QMessageBox *>(QStringLiteral("deleteConfirmation"))) && box->isVisible());
    auto *remove = box->findChild<QPushButton *>(QStringLiteral("confirmDelete"));
    remove->setFocus();
    // Space on the focused Delete button presses it, so deleteRequested is emitted once.
    QTest::keyClick(remove, Qt::Key_Space);
    QTRY_COMPARE(deleted.count(), 1);
    // Ends the deletion that was asked for before the checks are reset.
    view.endDeletion(m_list.currentCategory(), nullptr);
    resetChecks();
}

void TestResultsView::ctrlAChecksEveryRowShown()
{
    ResultsView view;
    QVERIFY(showResults(view));
    resetChecks();
    m_list.selectCategory(CategoryTable::Images);
    view.activateWindow();
    view.contentTable()->setFocus();
    // Ctrl+A checks only the rows shown in Images, so song.mp3 stays unchecked. Ctrl+Shift+A
    // unchecks them again.
    QTest::keyClick(view.contentTable(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(recordNamed("a.jpg")->isChecked(), qint64(1));
    QCOMPARE(recordNamed("b.jpg")->isChecked(), qint64(1));
    QCOMPARE(recordNamed("song.mp3")->isChecked(), qint64(0));
    QCOMPARE(view.checkedLabel()->text().left(9), QStringLiteral("2 checked"));
    QTest::keyClick(view.contentTable(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(recordNamed("a.jpg")->isChecked(), qint64(0));
    QCOMPARE(recordNamed("b.jpg")->isChecked(), qint64(0));
    // In the search field the keys are the text's.
    view.searchField()->setText(QStringLiteral("jpg"));
    view.searchField()->setFocus();
    QTest::keyClick(view.searchField(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(recordNamed("a.jpg")->isChecked(), qint64(0));
    QCOMPARE(view.searchField()->selectedText(), QStringLiteral("jpg"));
    view.searchField()->clear();
}

void TestResultsView::rowMenuActsOnItsRows()
{
    ResultsView view;
    QVERIFY(showResults(view));
    resetChecks();
    m_list.selectCategory(CategoryTable::Images);
    // a.jpg is checked; the menu is opened on b.jpg, which is not.
    m_list.checkRecord(*recordNamed("a.jpg"), true);
    FileListView *table = view.contentTable();
    const int b = rowOf(view, "b.jpg");
    QVERIFY(b >= 0);
    const QPoint at = table->visualRect(table->model()->index(b, 0)).center();
    // A mouse context-menu event at b.jpg's centre, sent straight to the viewport.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &click);
    auto *menu = view.findChild<QMenu *>(QStringLiteral("rowMenu"));
    QVERIFY(menu);
    QCOMPARE(table->currentIndex().row(), b);
    // Each action is accepted whether it is a child object of the menu or only among its actions.
    for (const char *name : {"checkRows", "trashRows", "deleteRows", "moveRows"})
        QVERIFY2(menu->findChild<QAction *>(name) || [&] {
            for (QAction *action : menu->actions())
                if (action->objectName() == QLatin1String(name))
                    return true;
            return false;
        }(), name);
    QAction *remove = nullptr;
    for (QAction *action : menu->actions())
        if (action->objectName() == QLatin1String("deleteRows"))
            remove = action;
    QSignalSpy deleted(&view, &ResultsView::deleteRequested);
    remove->trigger();
    menu->close();
    auto *box = view.findChild<QMessageBox *>(QStringLiteral("deleteConfirmation"));
    QVERIFY(box);
    // The question is about the row the menu was opened on, not the checked one.
    const QString expected = QStringLiteral("Delete 1 item, freeing %1?")
                                 .arg(TextFormat::deleteSizeString(recordNamed("b.jpg")->fileSize()));
    QCOMPARE(box->text(), expected);
    box->findChild<QPushButton *>(QStringLiteral("confirmDelete"))->click();
    QCOMPARE(deleted.count(), 1);
    // The first argument carries the records to delete.
    const auto records = deleted.at(0).at(0).value<std::vector<FileRecordPtr>>();
    QCOMPARE(records.size(), std::size_t(1));
    QCOMPARE(records.front()->fileName(), QByteArrayView("b.jpg"));
    view.endDeletion(m_list.currentCategory(), nullptr);

    // Two rows selected, the menu from the keyboard: Check takes both.
    resetChecks();
    table->setFocus();
    table->selectionModel()->select(QItemSelection(table->model()->index(0, 0), table->model()->index(1, 0)),
                                    QItemSelectionModel::ClearAndSelect);
    table->selectionModel()->setCurrentIndex(table->model()->index(1, 0), QItemSelectionModel::NoUpdate);
    // Shift+F10 opens the menu from the keyboard. The menu from before may still exist, so the
    // visible one is taken.
    QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
    menu = nullptr;
    for (QMenu *open : view.findChildren<QMenu *>(QStringLiteral("rowMenu")))
        if (open->isVisible())
            menu = open;
    QVERIFY(menu);
    for (QAction *action : menu->actions())
        if (action->objectName() == QLatin1String("checkRows"))
            action->trigger();
    menu->close();
    // Both selected rows are checked, not just the current one.
    QCOMPARE(recordNamed("a.jpg")->isChecked(), qint64(1));
    QCOMPARE(recordNamed("b.jpg")->isChecked(), qint64(1));
    resetChecks();
}

void TestResultsView::pressOnTheBoxSelectsAndPreviews_data()
{
    // Offsets from the row's left edge: the box's centre as the delegate lays out a 600 by 64 row,
    // then 12 and 9 px.
    QTest::addColumn<int>("fromLeft"); // px from the row's left edge
    QTest::newRow("the box's middle") << FileRowDelegate::geometryFor(QRect(0, 0, 600, 64)).check.center().x();
    QTest::newRow("the style's own indicator place") << 12;
    QTest::newRow("left of the box, in its band") << 9;
}

void TestResultsView::pressOnTheBoxSelectsAndPreviews()
{
    QFETCH(int, fromLeft);
    ResultsView view;
    QVERIFY(showResults(view));
    resetChecks();
    m_list.selectCategory(CategoryTable::Images);
    FileListView *table = view.contentTable();
    // No current row and no selection, so the press itself has to set both.
    table->clearSelection();
    table->setCurrentIndex(QModelIndex());
    QSignalSpy previewed(&view, &ResultsView::previewRequested);
    const int b = rowOf(view, "b.jpg");
    const QRect row = table->visualRect(table->model()->index(b, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(row.left() + fromLeft, row.center().y()));
    QCOMPARE(recordNamed("b.jpg")->isChecked(), qint64(1));
    QCOMPARE(table->currentIndex().row(), b);
    QVERIFY(table->selectionModel()->isRowSelected(b, QModelIndex()));
    // A preview was asked for, and the last request carries b.jpg's path.
    QVERIFY(!previewed.isEmpty());
    QCOMPARE(previewed.last().at(0).toByteArray(), recordNamed("b.jpg")->filePath());
    resetChecks();
}

void TestResultsView::previewFollowsItsItem_data()
{
    QTest::addColumn<qint64>("category"); // shown next, or -1
    QTest::addColumn<QString>("search");  // typed next, when no category
    QTest::addColumn<bool>("kept");
    // Recent lists a.jpg and Music does not; "a.j" keeps it shown and "b.j" hides it.
    QTest::newRow("another category that lists it") << qint64(CategoryTable::Recent) << QString() << true;
    QTest::newRow("another category without it") << qint64(CategoryTable::Music) << QString() << false;
    QTest::newRow("a search that keeps it") << qint64(-1) << QStringLiteral("a.j") << true;
    QTest::newRow("a search that hides it") << qint64(-1) << QStringLiteral("b.j") << false;
}

void TestResultsView::previewFollowsItsItem()
{
    QFETCH(qint64, category);
    QFETCH(QString, search);
    QFETCH(bool, kept);
    ResultsView view;
    QVERIFY(showResults(view));
    resetChecks();
    m_list.selectCategory(CategoryTable::Images);
    FileListView *table = view.contentTable();
    const QRect row = table->visualRect(table->model()->index(rowOf(view, "a.jpg"), 0));
    // A click on the name makes a.jpg current and previewed. The spy starts after the click, so it
    // counts only what follows.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, FileRowDelegate::geometryFor(row).name.center());
    QSignalSpy previewed(&view, &ResultsView::previewRequested);
    if (category >= 0) {
        // Chooses a category through its row in the category list.
        view.featureTable()->setCurrentIndex(view.featureTable()->model()->index(int(category), 0));
    } else {
        view.searchField()->setFocus();
        QTest::keyClicks(view.searchField(), search);
    }
    QVERIFY(!previewed.isEmpty());
    const QByteArray shown = previewed.last().at(0).toByteArray();
    if (kept) {
        QCOMPARE(shown, recordNamed("a.jpg")->filePath());
        QCOMPARE(table->currentIndex().row(), rowOf(view, "a.jpg"));
    } else {
        // When the item is gone, the last request carries an empty path.
        QVERIFY(shown.isEmpty());
    }
    // Clearing the field ends the search, so the next case starts with every image shown.
    view.searchField()->clear();
}

void TestResultsView::currentRowFollowsItsItemThroughSortsAndSearches_data()
{
    QTest::addColumn<QStringList>("steps"); // "sort N" or a search text ("" clears)
    // b.jpg is the second image by name and by size, the first when the
    // search hides a.jpg.
    QTest::newRow("sorted by size, then by name") << QStringList{"sort 1", "sort 0"};
    QTest::newRow("searched, cleared") << QStringList{"b", ""};
    // Each text narrows or widens the rows; "j" shows both images again.
    QTest::newRow("searched wider, narrower, cleared") << QStringList{"b.", "b", "b.j", "j", ""};
    QTest::newRow("searched, sorted, cleared") << QStringList{"b", "sort 1", ""};
}

// The row made current stays current, wherever the list's changes take its
// item, and the preview stays on it.
void TestResultsView::currentRowFollowsItsItemThroughSortsAndSearches()
{
    QFETCH(QStringList, steps);
    ResultsView view;
    QVERIFY(showResults(view));
    resetChecks();
    m_list.selectCategory(CategoryTable::Images);
    FileListView *table = view.contentTable();
    const QRect row = table->visualRect(table->model()->index(rowOf(view, "b.jpg"), 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, FileRowDelegate::geometryFor(row).name.center());
    QCOMPARE(table->currentIndex().row(), rowOf(view, "b.jpg"));
    QSignalSpy previewed(&view, &ResultsView::previewRequested);
    for (const QString &step : steps) {
        if (step.startsWith(QStringLiteral("sort ")))
            m_list.setSortIndex(step.mid(5).toLongLong());
        else
            m_list.beginSearch(step);
        // After every step b.jpg is still shown, current and selected.
        QVERIFY(rowOf(view, "b.jpg") >= 0);
        QCOMPARE(table->currentIndex().row(), rowOf(view, "b.jpg"));
        QVERIFY(table->selectionModel()->isSelected(table->currentIndex()));
    }
    QVERIFY(!previewed.isEmpty());
    QCOMPARE(previewed.last().at(0).toByteArray(), recordNamed("b.jpg")->filePath());
    // Back to no search and sort 0, as initTestCase left m_list.
    m_list.beginSearch(QString());
    m_list.setSortIndex(0);
}

void TestResultsView::rowsNameTheirFolderAndTheirLink()
{
    ResultsView view;
    QVERIFY(showResults(view));
    m_list.selectCategory(CategoryTable::Recent);
    const QAbstractItemModel *model = view.contentTable()->model();
    // A name that is not shown gives an empty QVariant, so the comparison fails with an empty
    // string.
    const auto dataOf = [&](const QByteArray &name, int role) {
        const int row = rowOf(view, name);
        return row < 0 ? QVariant() : model->index(row, 0).data(role);
    };
    // Folders are relative to the scanned root, and empty at the top.
    QCOMPARE(dataOf("a.jpg", FileListModel::FolderRole).toString(), QString());
    QCOMPARE(dataOf("song.mp3", FileListModel::FolderRole).toString(), QStringLiteral("unpacked"));
    QCOMPARE(dataOf("notes.txt", FileListModel::FolderRole).toString(), QStringLiteral("unpacked/deep"));
    // A link's info is its target as written.
    QCOMPARE(dataOf("shortcut", FileListModel::InfoRole).toString(), QStringLiteral("link to ../b.jpg"));
    // A screen reader hears where it is too.
    QVERIFY(dataOf("notes.txt", Qt::AccessibleTextRole).toString().endsWith(QStringLiteral(", in unpacked/deep")));
}

void TestResultsView::infoLineGivesWayFromTheFolder_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected"); // "*" where the line is elided
    // The info is fixed; only the width and the folder change.
    const QString info = QStringLiteral("40.96 KB | 13 Dec 2026");
    QTest::newRow("room for all") << 2000 << QStringLiteral("Summer/out") << info + QStringLiteral(" · in Summer/out");
    QTest::newRow("no folder") << 2000 << QString() << info;
    QTest::newRow("the folder's middle goes first") << 0 << QStringLiteral("Summer/a very long folder name/out")
                                                    << info + QStringLiteral(" · in Summer*out");
    QTest::newRow("too narrow for any folder") << -1 << QStringLiteral("Summer/out") << QStringLiteral("40.96 KB*");
}

void TestResultsView::infoLineGivesWayFromTheFolder()
{
    QFETCH(int, width);
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    const QString info = QStringLiteral("40.96 KB | 13 Dec 2026");
    const QFontMetrics metrics(QApplication::font());
    if (width == 0) // the info, the words around the folder and a little of it
        width = metrics.horizontalAdvance(info + QStringLiteral(" · in Summer/a ve…r/out"));
    // Only the info's own width: no room for the folder or its words, so the info is shortened
    // instead.
    if (width < 0)
        width = metrics.horizontalAdvance(info);
    // The line must never be wider than the width it was given.
    const QString line = FileRowDelegate::infoLine(metrics, info, folder, width);
    QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
    // The expected text is escaped for a regular expression, and its "*" becomes any text around
    // an ellipsis. For example, "Summer*out" matches "Summer/a ve…r/out".
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(expected).replace(QStringLiteral("\\*"), QStringLiteral(".*….*"))));
    QVERIFY2(pattern.match(line).hasMatch(), qPrintable(line + QStringLiteral(" / ") + expected));
}

// Each group of Duplicates opens with a header over its first listed copy,
// painted in that row and heard with it; the row's box is where it is drawn.
void TestResultsView::duplicatesShowAHeaderAboveEachGroup()
{
    Copies copies;
    QVERIFY(copies.show());
    // With the groups in, the list shows 5 copies: 2 photos and 3 reports.
    copies.list.setDuplicates(copies.groups);
    const QAbstractItemModel *model = copies.view.contentTable()->model();
    QCOMPARE(model->rowCount(), 5);
    // Reclaimable is the bytes of every copy but one: 1 × 5000 for the photos, and 2 × 2000 = 4000
    // for the reports.
    const QString photos = QStringLiteral("2 copies, %1 each, %1 reclaimable").arg(TextFormat::decimalSizeString(5000));
    const QString reports = QStringLiteral("3 copies, %1 each, %2 reclaimable")
                                .arg(TextFormat::decimalSizeString(2000), TextFormat::decimalSizeString(4000));
    const auto header = [model](int row) { return model->index(row, 0).data(FileListModel::GroupHeaderRole).toString(); };
    QCOMPARE(header(0), photos);
    QCOMPARE(header(1), QString());
    QCOMPARE(header(2), reports);
    QCOMPARE(header(3), QString());
    // The header is read before the row's own text, and photo-2.jpg is the first listed copy.
    QVERIFY(model->index(0, 0).data(Qt::AccessibleTextRole).toString().startsWith(photos + QStringLiteral(". photo-2.jpg")));
    QVERIFY(!model->index(1, 0).data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("copies")));
    // The first row is taller by its header; the others are rows as elsewhere.
    FileListView *table = copies.view.contentTable();
    const QRect first = table->visualRect(model->index(0, 0));
    QCOMPARE(first.height(), FileRowDelegate::kRowHeight + FileRowDelegate::kGroupHeaderHeight);
    QCOMPARE(table->visualRect(model->index(1, 0)).height(), FileRowDelegate::kRowHeight);
    // Row 2 starts below the tall row 0 and the plain row 1.
    QCOMPARE(table->visualRect(model->index(2, 0)).top(), first.bottom() + 1 + FileRowDelegate::kRowHeight);
    // itemRect gives the part of the row below its header. The click must land on the box drawn
    // there.
    const QRect box = FileRowDelegate::geometryFor(FileRowDelegate::itemRect(first, model->index(0, 0))).check;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(copies.checkedNames(), QStringList{QStringLiteral("photo-2.jpg")});
    // A search that hides a group's first copies: the header goes to the first shown.
    copies.list.beginSearch(QStringLiteral("(1)"));
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(header(0), reports);
    // Elsewhere no row has a header.
    copies.list.beginSearch(QString());
    copies.list.selectCategory(CategoryTable::Images);
    QCOMPARE(header(0), QString());
    // Outside Duplicates, GroupRole is -1.
    QCOMPARE(model->index(0, 0).data(FileListModel::GroupRole).toLongLong(), qint64(-1));
}

void TestResultsView::keepOneOnlyInDuplicates_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("checked");
    // From the fixture's ages and names: newest are photo-2.jpg and report (1).pdf; oldest are
    // photo.jpg and old report.pdf; shortest names are photo.jpg and report.pdf. Every other copy
    // ends checked.
    QTest::newRow("all but the newest") << 0 << QStringList{"old report.pdf", "photo.jpg", "report.pdf"};
    QTest::newRow("all but the oldest") << 1 << QStringList{"photo-2.jpg", "report (1).pdf", "report.pdf"};
    QTest::newRow("all but the shortest name") << 2 << QStringList{"old report.pdf", "photo-2.jpg", "report (1).pdf"};
}

void TestResultsView::keepOneOnlyInDuplicates()
{
    QFETCH(int, action);
    QFETCH(QStringList, checked);
    Copies copies;
    QVERIFY(copies.show());
    QPushButton *keepOne = copies.view.keepOneButton();
    // Progress is set and there are no groups yet, so Keep One shows but is disabled.
    copies.list.setDuplicateSearchProgress(0, 100);
    QVERIFY(keepOne->isVisible());
    QVERIFY(!keepOne->isEnabled());
    copies.list.setDuplicates(copies.groups);
    QVERIFY(keepOne->isEnabled());
    copies.list.selectCategory(CategoryTable::Images);
    QVERIFY(!keepOne->isVisible());
    copies.list.selectCategory(CategoryTable::Duplicates);
    QVERIFY(keepOne->isVisible());
    // The kept copy starts checked: it is unchecked.
    copies.named("report.pdf")->setIsChecked(1);
    copies.named("photo.jpg")->setIsChecked(1);
    // Three actions, in the order of the data rows, so the row's index picks one.
    QCOMPARE(keepOne->menu()->actions().size(), 3);
    keepOne->menu()->actions().at(action)->trigger();
    QCOMPARE(copies.checkedNames(), checked);
    // The rows and the selection bar follow.
    const QAbstractItemModel *model = copies.view.contentTable()->model();
    int checkedRows = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        checkedRows += model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? 1 : 0;
    // One checked row for each copy checked, and the bar counts the same 3.
    QCOMPARE(checkedRows, 3);
    QVERIFY2(copies.view.checkedLabel()->text().startsWith(QStringLiteral("3 checked")),
             qPrintable(copies.view.checkedLabel()->text()));
    // No groups: nothing to keep.
    copies.list.setDuplicates(nullptr);
    QVERIFY(!keepOne->isEnabled());
}

// While the content search runs, Duplicates' row says how far it is and its
// list that it is checking; then the row counts and the list shows what was
// found, or says that nothing was.
void TestResultsView::duplicatesSayTheyAreBeingChecked_data()
{
    QTest::addColumn<quint64>("read");
    QTest::addColumn<quint64>("toRead");
    QTest::addColumn<QString>("info");
    // 0 of 0 shows no percentage.
    QTest::newRow("nothing to read yet") << quint64(0) << quint64(0) << QStringLiteral("Checking…");
    QTest::newRow("under way") << quint64(42) << quint64(100) << QStringLiteral("Checking… 42%");
    // 999 of 1000 shows 99, rounded down rather than up.
    QTest::newRow("nearly: rounded down") << quint64(999) << quint64(1000) << QStringLiteral("Checking… 99%");
    // Counts beyond 32 bits, 3 × 2^33 of 12 × 2^33, still read as 25%.
    QTest::newRow("beyond 32 bits") << quint64(3) * (quint64(1) << 33) << quint64(12) * (quint64(1) << 33)
                                    << QStringLiteral("Checking… 25%");
    QTest::newRow("all read") << quint64(7) << quint64(7) << QStringLiteral("Checking… 100%");
}

void TestResultsView::duplicatesSayTheyAreBeingChecked()
{
    QFETCH(quint64, read);
    QFETCH(quint64, toRead);
    QFETCH(QString, info);
    Copies copies;
    QVERIFY(copies.show());
    // The Duplicates row of the category list.
    const QModelIndex row = copies.view.featureTable()->model()->index(CategoryTable::Duplicates, 0);
    FileListArea *area = copies.view.contentSuperView();
    copies.list.setDuplicateSearchProgress(read, toRead);
    QVERIFY(copies.list.isCheckingDuplicates());
    QCOMPARE(row.data(CategoryListModel::InfoTextRole).toString(), info);
    QCOMPARE(row.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Duplicates, ") + info);
    QVERIFY(area->isShowingEmpty());
    QVERIFY(area->emptyLabel()->isVisible());
    QCOMPARE(area->emptyLabel()->text(), QStringLiteral("Checking for duplicates…"));

    // Empty groups end the checking: the row counts zero and the list says none were found.
    copies.list.setDuplicates(std::make_shared<DuplicateGroups>());
    QVERIFY(!copies.list.isCheckingDuplicates());
    QCOMPARE(row.data(CategoryListModel::InfoTextRole).toString(),
             TextFormat::itemCountString(0) + QStringLiteral(" · ") + TextFormat::decimalSizeString(0));
    QCOMPARE(area->emptyLabel()->text(), QStringLiteral("No duplicates found"));
    QVERIFY(area->emptyLabel()->isVisible());

    // Checking again, then the fixture's groups arrive. The row counts their 5 copies along with
    // the size its SizeRole gives.
    copies.list.setDuplicateSearchProgress(read, toRead);
    copies.list.setDuplicates(copies.groups);
    QCOMPARE(row.data(CategoryListModel::InfoTextRole).toString(),
             TextFormat::itemCountString(5) + QStringLiteral(" · ")
                 + TextFormat::decimalSizeString(row.data(CategoryListModel::SizeRole).toLongLong()));
    QVERIFY(!area->isShowingEmpty());
    QVERIFY(!area->emptyLabel()->isVisible());
}

// The questions of a clean-up that takes copies say how many groups keep one.
void TestResultsView::confirmationsCountTheGroupsKeepingACopy_data()
{
    QTest::addColumn<bool>("trash");
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QString>("says");
    const QString two = QStringLiteral("A copy stays in each of 2 groups of duplicates.");
    const QString one = QStringLiteral("A copy stays in its group of duplicates.");
    // photo.jpg and report.pdf each leave a copy in their group, so two groups are counted.
    QTest::newRow("delete: a copy of each group") << false << QList<QByteArray>{"photo.jpg", "report.pdf"} << two;
    QTest::newRow("trash: a copy of each group") << true << QList<QByteArray>{"photo.jpg", "report.pdf"} << two;
    // Taking two reports leaves report (1).pdf, and notes.txt is in no group, so one group is
    // counted.
    QTest::newRow("delete: two copies of one group")
        << false << QList<QByteArray>{"report.pdf", "old report.pdf", "notes.txt"} << one;
    QTest::newRow("trash: every copy of one group") << true << QList<QByteArray>{"photo.jpg", "photo-2.jpg"} << one;
    // notes.txt alone touches no group, so no such line appears.
    QTest::newRow("delete: no copy") << false << QList<QByteArray>{"notes.txt"} << QString();
}

void TestResultsView::confirmationsCountTheGroupsKeepingACopy()
{
    QFETCH(bool, trash);
    QFETCH(QList<QByteArray>, names);
    QFETCH(QString, says);
    Copies copies;
    QVERIFY(copies.show());
    copies.list.setDuplicates(copies.groups);
    std::vector<FileRecordPtr> records;
    for (const QByteArray &name : names)
        records.push_back(copies.named(name));
    QSignalSpy deleted(&copies.view, &ResultsView::deleteRequested);
    QSignalSpy trashed(&copies.view, &ResultsView::trashRequested);
    // The records are passed directly; askToDelete's first argument is left empty.
    if (trash)
        copies.view.askToTrash(records);
    else
        copies.view.askToDelete({}, records);
    auto *box = copies.view.findChild<QMessageBox *>(trash ? QStringLiteral("trashConfirmation")
                                                           : QStringLiteral("deleteConfirmation"));
    QVERIFY(box && box->isVisible());
    if (says.isEmpty())
        QVERIFY2(!box->informativeText().contains(QStringLiteral("A copy stays")), qPrintable(box->informativeText()));
    else
        QVERIFY2(box->informativeText().endsWith(QStringLiteral("\n\n") + says), qPrintable(box->informativeText()));
    // Rejected, so neither request is emitted.
    box->reject();
    QCOMPARE(deleted.count() + trashed.count(), 0);
}
