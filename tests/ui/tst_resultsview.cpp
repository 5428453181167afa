#include "controls/RoundButton.h"
#include "controls/TranslatedComboBox.h"
#include "results/CategoryListView.h"
#include "results/FileListArea.h"
#include "results/FileListModel.h"
#include "results/FileListView.h"
#include "results/FileRowDelegate.h"
#include "results/ListOrder.h"
#include "results/ResultList.h"
#include "results/ResultsView.h"
#include "scan/ScanJob.h"

#include "TestSupport.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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
    void emptyStates();
    void realTotalCountsEachByteOnce();
    void keyboardDrivesSearchCategoriesAndBack();
    void rowsTellAssistiveToolsNameInfoAndCheckState();
    void scanProblemsNameFoldersUpToABound_data();
    void scanProblemsNameFoldersUpToABound();
    void scanProblemsKeepEachFolderOnItsLine();
    void sortPopUpFollowsTheCategory();

private:
    // The view over the fixture's scan, on screen.
    bool showResults(ResultsView &view)
    {
        view.setResultList(&m_list);
        view.setResult(m_result);
        view.resize(900, 600);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }

    QTemporaryDir m_dir;
    ScanResult m_result;
    ResultList m_list;
};

void TestResultsView::initTestCase()
{
    const QByteArray root = QFile::encodeName(m_dir.path());
    QVERIFY(writeFile(root + "/b.jpg", 5000));
    QVERIFY(writeFile(root + "/a.jpg", 9000));
    QVERIFY(makeDir(root + "/unpacked"));
    QVERIFY(writeFile(root + "/unpacked/song.mp3", 20000));
    ScanJob job({root}, ScanThresholds{}, 0);
    const std::atomic<bool> isStop{false};
    m_result = job.run(isStop);
    m_list.setTable(m_result.table, 0);
}

void TestResultsView::scrollTail_data()
{
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("viewport");
    QTest::addColumn<int>("maximum");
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
    QCOMPARE(FileListView::scrollMaximumFor(content, viewport), maximum);
}

void TestResultsView::checkBoxIsAHitAreaOfTheRow()
{
    ResultsView view;
    QVERIFY(showResults(view));
    m_list.selectCategory(CategoryTable::Images);
    FileListView *table = view.contentTable();
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("a.jpg"));

    QSignalSpy changed(&m_list, &ResultList::ItemCheckStateChanged);
    const QRect row = table->visualRect(table->model()->index(0, 0));
    const QRect box = FileRowDelegate::geometryFor(row).check;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.takeFirst().at(0).toBool(), true);
    auto *record = static_cast<FileRecord *>(table->model()->index(0, 0).data(FileListModel::RecordRole).value<void *>());
    QCOMPARE(record->isChecked(), qint64(1));
    // A click on the name selects the row and leaves the box alone.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, FileRowDelegate::geometryFor(row).name.center());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(table->currentIndex().row(), 0);
    // Space on the current row is its box.
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(record->isChecked(), qint64(0));
}

void TestResultsView::emptyStates()
{
    ResultsView view;
    QVERIFY(showResults(view));
    FileListArea *area = view.contentSuperView();

    m_list.selectCategory(CategoryTable::Archives); // nothing was found there
    QVERIFY(area->isShowingEmpty());
    QVERIFY(view.contentTable()->isHidden());
    QVERIFY(area->clearSearchButton()->isHidden());

    m_list.selectCategory(CategoryTable::Images);
    QVERIFY(!area->isShowingEmpty());
    view.searchField()->setText(QStringLiteral("zzz"));
    m_list.beginSearch(QStringLiteral("zzz"));
    QVERIFY(area->isShowingEmpty());
    QVERIFY(!area->clearSearchButton()->isHidden());
    QVERIFY(area->emptyLabel()->text().contains(QStringLiteral("zzz")));
    // Clear Search brings the rows back.
    QTest::mouseClick(area->clearSearchButton(), Qt::LeftButton);
    QVERIFY(!area->isShowingEmpty());
    QCOMPARE(view.contentTable()->model()->rowCount(), 2);
}

void TestResultsView::realTotalCountsEachByteOnce()
{
    // The folder holds the song, whose bytes its size already counts.
    qint64 expected = 0;
    for (const QByteArray name : {"a.jpg", "b.jpg", "unpacked"}) {
        for (qint64 type = 0; type <= CategoryTable::Other; ++type)
            for (const auto &record : m_result.table->at(type).contents())
                if (record->fileName() == name)
                    expected += record->fileSize();
    }
    QVERIFY(expected >= 34000);
    QCOMPARE(ResultsView::realTotalOf(m_result), expected);
}

void TestResultsView::keyboardDrivesSearchCategoriesAndBack()
{
    ResultsView view;
    QVERIFY(showResults(view));
    view.activateWindow();
    m_list.selectCategory(CategoryTable::Images);
    QSignalSpy back(&view, &ResultsView::backRequested);

    // Ctrl+F, then typing, searches the list shown.
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(view.searchField()->hasFocus());
    QTest::keyClicks(view.searchField(), QStringLiteral("B.J"));
    QCOMPARE(view.contentTable()->model()->rowCount(), 1);
    QCOMPARE(view.contentTable()->model()->index(0, 0).data().toString(), QStringLiteral("b.jpg"));
    // Escape clears the search first, and only then goes back.
    QTest::keyClick(view.searchField(), Qt::Key_Escape);
    QCOMPARE(view.contentTable()->model()->rowCount(), 2);
    QCOMPARE(back.count(), 0);

    // The arrow keys walk the category list.
    view.featureTable()->setFocus();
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
    QAccessibleInterface *row = files->tableInterface()->cellAt(0, 0);
    QVERIFY(row);
    const QModelIndex first = view.contentTable()->model()->index(0, 0);
    const QString info = first.data(FileListModel::InfoRole).toString();
    QVERIFY(!info.isEmpty());
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("a.jpg, ") + info);
    QVERIFY(row->state().checkable);
    QVERIFY(!row->state().checked);
    QVERIFY(view.contentTable()->model()->setData(first, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(files->tableInterface()->cellAt(0, 0)->state().checked);
    QVERIFY(view.contentTable()->model()->setData(first, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!files->tableInterface()->cellAt(0, 0)->state().checked);

    // The category list reads each title with its count and size.
    QAccessibleInterface *categories = QAccessible::queryAccessibleInterface(view.featureTable());
    QVERIFY(categories && categories->tableInterface());
    const QString images = categories->tableInterface()->cellAt(int(CategoryTable::Images), 0)->text(QAccessible::Name);
    QVERIFY2(images.startsWith(QStringLiteral("Images, 2 items, ")), qPrintable(images));
}

void TestResultsView::scanProblemsNameFoldersUpToABound_data()
{
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<int>("named");
    QTest::addColumn<QString>("lastLine");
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
    for (int i = 0; i < unreadable; ++i)
        result.failures.push_back(
            FileOpResult::failure(EACCES, root + "/locked-" + QByteArray::number(i) + "-end", QStringLiteral("Could not list")));
    ResultsView view;
    view.setResultList(&m_list);
    view.setResult(result);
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
    result.failures.push_back(FileOpResult::failure(EACCES, root + "/locked\nEvery other folder was read\x1b[2J",
                                                    QStringLiteral("Could not list")));
    result.failures.push_back(FileOpResult::failure(EACCES, root + "/separated\xe2\x80\xa8" "All read",
                                                    QStringLiteral("Could not list")));
    ResultsView view;
    view.setResultList(&m_list);
    view.setResult(result);
    const QStringList lines = view.scanProblemsLabel()->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(1).endsWith(QStringLiteral("locked\\x0aEvery other folder was read\\x1b[2J\u201d: Permission denied")),
             qPrintable(lines.at(1)));
    // The line separator breaks a label's line as a line feed does.
    QVERIFY2(lines.back().endsWith(QStringLiteral("separated\\xe2\\x80\\xa8All read\u201d: Permission denied")),
             qPrintable(lines.back()));
}

// The pop-up names the order of the category shown, and choosing an order
// sorts that category alone.
void TestResultsView::sortPopUpFollowsTheCategory()
{
    auto table = std::make_shared<CategoryTable>();
    for (const auto &[path, size] : {std::pair<QByteArray, qint64>{"/d/b10.png", 1}, {"/d/b9.png", 9}, {"/d/A.png", 5}}) {
        FileRecordPtr f = FileRecord::create();
        f->setFilePath(path);
        f->setFileSize(size);
        f->setFileType("image/png");
        table->at(CategoryTable::Images).contents().push_back(f);
        table->at(CategoryTable::Other).contents().push_back(f);
    }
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
    const auto rows = [&view] {
        QStringList names;
        const QAbstractItemModel *model = view.contentTable()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    };

    TranslatedComboBox *pop = view.sortPopButton();
    QCOMPARE(pop->count(), 5);
    list.selectCategory(CategoryTable::Images);
    QCOMPARE(pop->currentText(), QStringLiteral("Sort by Name"));
    QCOMPARE(rows(), (QStringList{"A.png", "b9.png", "b10.png"}));
    emit pop->activated(SortKey::Size);
    QCOMPARE(rows(), (QStringList{"b9.png", "A.png", "b10.png"}));
    list.selectCategory(CategoryTable::Other);
    QCOMPARE(pop->currentText(), QStringLiteral("Sort by Name"));
    QCOMPARE(rows(), (QStringList{"A.png", "b9.png", "b10.png"}));
    emit pop->activated(SortKey::LastUsed);
    list.selectCategory(CategoryTable::Images);
    QCOMPARE(pop->currentText(), QStringLiteral("Sort by Size"));
    list.selectCategory(CategoryTable::Other);
    QCOMPARE(pop->currentText(), QStringLiteral("Sort by Last Used"));
}

QTEST_MAIN(TestResultsView)
#include "tst_resultsview.moc"
