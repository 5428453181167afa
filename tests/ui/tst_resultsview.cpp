#include "results/KTFilelistCellBaseView.h"
#include "results/KTTableView.h"
#include "results/TWContentSuperView.h"
#include "results/TWContentViewController.h"
#include "results/TWCustomTable.h"
#include "results/TWFileListModel.h"
#include "results/TWResultList.h"
#include "scan/TWScanJob.h"
#include "scanbutton/PVSpriteDiv.h"

#include "TestSupport.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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

private:
    // The view over the fixture's scan, on screen.
    bool showResults(TWContentViewController &view)
    {
        view.setResultList(&m_list);
        view.setResult(m_result);
        view.resize(900, 600);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }

    QTemporaryDir m_dir;
    TWScanResult m_result;
    TWResultList m_list;
};

void TestResultsView::initTestCase()
{
    const QByteArray root = QFile::encodeName(m_dir.path());
    QVERIFY(writeFile(root + "/b.jpg", 5000));
    QVERIFY(writeFile(root + "/a.jpg", 9000));
    QVERIFY(makeDir(root + "/unpacked"));
    QVERIFY(writeFile(root + "/unpacked/song.mp3", 20000));
    TWScanJob job({root}, TWScanThresholds{}, 0);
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
    QCOMPARE(TWCustomTable::scrollMaximumFor(content, viewport), maximum);
}

void TestResultsView::checkBoxIsAHitAreaOfTheRow()
{
    TWContentViewController view;
    QVERIFY(showResults(view));
    m_list.selectCategory(TWCategoryTable::Images);
    TWCustomTable *table = view.contentTable();
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("a.jpg"));

    QSignalSpy changed(&m_list, &TWResultList::TWItemCheckStateChanged);
    const QRect row = table->visualRect(table->model()->index(0, 0));
    const QRect box = KTFilelistCellBaseView::geometryFor(row).check;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.takeFirst().at(0).toBool(), true);
    auto *record = static_cast<KTFileobj *>(table->model()->index(0, 0).data(TWFileListModel::RecordRole).value<void *>());
    QCOMPARE(record->isChecked(), qint64(1));
    // A click on the name selects the row and leaves the box alone.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, KTFilelistCellBaseView::geometryFor(row).name.center());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(table->currentIndex().row(), 0);
    // Space on the current row is its box.
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(record->isChecked(), qint64(0));
}

void TestResultsView::emptyStates()
{
    TWContentViewController view;
    QVERIFY(showResults(view));
    TWContentSuperView *area = view.contentSuperView();

    m_list.selectCategory(TWCategoryTable::Archives); // nothing was found there
    QVERIFY(area->isShowingEmpty());
    QVERIFY(view.contentTable()->isHidden());
    QVERIFY(area->clearSearchButton()->isHidden());

    m_list.selectCategory(TWCategoryTable::Images);
    QVERIFY(!area->isShowingEmpty());
    view.search_field()->setText(QStringLiteral("zzz"));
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
        for (qint64 type = 0; type <= TWCategoryTable::Other; ++type)
            for (const auto &record : m_result.table->at(type).contents())
                if (record->fileName() == name)
                    expected += record->fileSize();
    }
    QVERIFY(expected >= 34000);
    QCOMPARE(TWContentViewController::realTotalOf(m_result), expected);
}

void TestResultsView::keyboardDrivesSearchCategoriesAndBack()
{
    TWContentViewController view;
    QVERIFY(showResults(view));
    view.activateWindow();
    m_list.selectCategory(TWCategoryTable::Images);
    QSignalSpy back(&view, &TWContentViewController::backRequested);

    // Ctrl+F, then typing, searches the list shown.
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(view.search_field()->hasFocus());
    QTest::keyClicks(view.search_field(), QStringLiteral("B.J"));
    QCOMPARE(view.contentTable()->model()->rowCount(), 1);
    QCOMPARE(view.contentTable()->model()->index(0, 0).data().toString(), QStringLiteral("b.jpg"));
    // Escape clears the search first, and only then goes back.
    QTest::keyClick(view.search_field(), Qt::Key_Escape);
    QCOMPARE(view.contentTable()->model()->rowCount(), 2);
    QCOMPARE(back.count(), 0);

    // The arrow keys walk the category list.
    view.featureTable()->setFocus();
    QTest::keyClick(view.featureTable(), Qt::Key_Down);
    QCOMPARE(m_list.selectedRow(), qint64(TWCategoryTable::Movies));
    QTest::keyClick(view.featureTable(), Qt::Key_Up);
    QCOMPARE(m_list.selectedRow(), qint64(TWCategoryTable::Images));

    // Under the mask neither Escape nor Alt+Left leaves the view.
    view.renderMask(true);
    QTest::keyClick(view.deleteBtn(), Qt::Key_Escape);
    QTest::keyClick(&view, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(back.count(), 0);
    view.renderMask(false);
    QTest::keyClick(view.featureTable(), Qt::Key_Escape);
    QCOMPARE(back.count(), 1);
}

void TestResultsView::rowsTellAssistiveToolsNameInfoAndCheckState()
{
    TWContentViewController view;
    QVERIFY(showResults(view));
    m_list.selectCategory(TWCategoryTable::Images);
    // What a screen reader reads is what Qt's accessibility layer answers.
    QAccessibleInterface *files = QAccessible::queryAccessibleInterface(view.contentTable());
    QVERIFY(files && files->tableInterface());
    QCOMPARE(files->tableInterface()->rowCount(), 2);
    QAccessibleInterface *row = files->tableInterface()->cellAt(0, 0);
    QVERIFY(row);
    const QModelIndex first = view.contentTable()->model()->index(0, 0);
    const QString info = first.data(TWFileListModel::InfoRole).toString();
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
    const QString images = categories->tableInterface()->cellAt(int(TWCategoryTable::Images), 0)->text(QAccessible::Name);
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
    TWScanResult result = m_result;
    const QByteArray root = QFile::encodeName(m_dir.path());
    for (int i = 0; i < unreadable; ++i)
        result.failures.push_back(
            FileOpResult::failure(EACCES, root + "/locked-" + QByteArray::number(i) + "-end", QStringLiteral("Could not list")));
    TWContentViewController view;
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
    TWScanResult result = m_result;
    const QByteArray root = QFile::encodeName(m_dir.path());
    result.failures.push_back(FileOpResult::failure(EACCES, root + "/locked\nEvery other folder was read\x1b[2J",
                                                    QStringLiteral("Could not list")));
    result.failures.push_back(FileOpResult::failure(EACCES, root + "/separated\xe2\x80\xa8" "All read",
                                                    QStringLiteral("Could not list")));
    TWContentViewController view;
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

QTEST_MAIN(TestResultsView)
#include "tst_resultsview.moc"
