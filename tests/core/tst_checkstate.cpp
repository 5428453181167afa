/*
 * Tests ResultList's check states: the static helpers that test or set a whole list, and the
 * select-all box of a ResultList that shows one category of a shared CategoryTable at a time. Each
 * test builds records with record or recordsIn, passes a table to setTable and picks a category
 * with selectCategory. It then drives either the rows, through checkRecord, or the box, through
 * setIsSelectAll, and reads back isChecked and the signals caught by QSignalSpy. Records are
 * shared pointers, so a record listed in two categories carries one state into both.
 */
#include "results/ResultList.h"

#include "DuplicateTables.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarnwick;

namespace {

// Category keys, used as indexes through CategoryTable::at.
constexpr qint64 kImages = CategoryTable::Images;
constexpr qint64 kOther = CategoryTable::Other;
constexpr qint64 kLargeFiles = CategoryTable::LargeFiles;

// Every record lives under /dl/, and its state is stored as given, so 1, 0 and the rows' "mixed"
// -1 all pass through.
FileRecordPtr record(const QByteArray &name, qint64 state = 0)
{
    FileRecordPtr f = FileRecord::create();
    f->setFilePath("/dl/" + name);
    f->setIsChecked(state);
    return f;
}

// Each name comes from the list's size before the push, so {1, 0} gives f0 checked and f1
// unchecked.
std::vector<FileRecordPtr> recordsIn(const QList<qint64> &states)
{
    std::vector<FileRecordPtr> list;
    for (const qint64 state : states)
        list.push_back(record("f" + QByteArray::number(list.size()), state));
    return list;
}

} // namespace

class TestCheckState : public QObject
{
    Q_OBJECT

private slots:
    void areAllChecked_data();
    void areAllChecked();
    void checkAll_data();
    void checkAll();
    void emptyCategoryKeepsTheBoxOff();
    void rowsDriveTheBox();
    void checkedInOneCategoryCheckedInAll();
    void selectAllTakesOnlyWhatASearchShows();
    void keepOneInEachGroup_data();
    void keepOneInEachGroup();
};

// An empty list answers false, and a -1 anywhere makes the answer false just as a 0 does.
void TestCheckState::areAllChecked_data()
{
    QTest::addColumn<QList<qint64>>("states");
    QTest::addColumn<bool>("all");

    QTest::newRow("empty") << QList<qint64>{} << false;
    QTest::newRow("one checked") << QList<qint64>{1} << true;
    QTest::newRow("every one checked") << QList<qint64>{1, 1, 1} << true;
    QTest::newRow("one unchecked among checked") << QList<qint64>{1, 0, 1} << false;
    QTest::newRow("mixed counts as not checked") << QList<qint64>{1, -1} << false;
    QTest::newRow("mixed alone") << QList<qint64>{-1} << false;
}

void TestCheckState::areAllChecked()
{
    QFETCH(QList<qint64>, states);
    QFETCH(bool, all);
    QCOMPARE(ResultList::areAllChecked(recordsIn(states)), all);
}

void TestCheckState::checkAll_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<qint64>("state");
    QTest::newRow("on") << true << qint64(1);
    QTest::newRow("off") << false << qint64(0);
}

void TestCheckState::checkAll()
{
    QFETCH(bool, flag);
    QFETCH(qint64, state);
    // One record of each state shows that checkAll overwrites the mixed -1 as well as 0 and 1.
    const std::vector<FileRecordPtr> list = recordsIn({0, -1, 1});
    ResultList::checkAll(list, flag);
    for (const auto &f : list)
        QCOMPARE(f->isChecked(), state);
}

void TestCheckState::emptyCategoryKeepsTheBoxOff()
{
    // Images is left empty, while Other holds one unchecked record.
    auto table = std::make_shared<CategoryTable>();
    table->at(kOther).contents() = recordsIn({0});
    ResultList results;
    results.setTable(table, 0);
    results.selectCategory(kImages);
    QVERIFY(!results.isSelectAll());

    QSignalSpy box(&results, &ResultList::isSelectAllChanged);
    // Turning the box on with no rows must fall back to false, emit exactly one change carrying
    // false, and leave the record in Other unchecked.
    results.setIsSelectAll(true);
    QVERIFY(!results.isSelectAll());
    // The box toggled itself on; it is told to go back off.
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.front().front().toBool(), false);
    QCOMPARE(table->at(kOther).contents().front()->isChecked(), 0);
}

void TestCheckState::rowsDriveTheBox()
{
    auto table = std::make_shared<CategoryTable>();
    table->at(kOther).contents() = recordsIn({0, 0});
    ResultList results;
    results.setTable(table, 0);
    results.selectCategory(kOther);
    // One emission is expected per checkRecord call, and its first argument is the box state after
    // that call.
    QSignalSpy posted(&results, &ResultList::ItemCheckStateChanged);
    FileRecord &first = *results.contents()[0];
    FileRecord &second = *results.contents()[1];

    // Checking first alone leaves second at 0, so the box stays off. Checking second turns it on,
    // and unchecking first turns it off again; entries 1 and 2 record true, then false.
    results.checkRecord(first, true);
    QVERIFY(!results.isSelectAll());
    results.checkRecord(second, true);
    QVERIFY(results.isSelectAll());
    results.checkRecord(first, false);
    QVERIFY(!results.isSelectAll());
    QCOMPARE(first.isChecked(), 0);
    QCOMPARE(posted.count(), 3);
    QCOMPARE(posted.at(1).front().toBool(), true);
    QCOMPARE(posted.at(2).front().toBool(), false);

    // Driven the other way, the box writes every row: on sets first back to 1, and off clears
    // second to 0.
    results.setIsSelectAll(true);
    QVERIFY(results.isSelectAll());
    QCOMPARE(first.isChecked(), 1);
    results.setIsSelectAll(false);
    QCOMPARE(second.isChecked(), 0);
}

void TestCheckState::checkedInOneCategoryCheckedInAll()
{
    auto table = std::make_shared<CategoryTable>();
    // photo is one record listed under both Images and LargeFiles.
    const FileRecordPtr photo = record("holiday.raw");
    table->at(kImages).contents() = {photo, record("small.png")};
    table->at(kLargeFiles).contents() = {photo};
    ResultList results;
    results.setTable(table, 0);
    results.selectCategory(kLargeFiles);
    results.checkRecord(*results.contents().front(), true);
    QVERIFY(results.isSelectAll());

    // In Images, photo shows as checked but small.png does not, so the box stays off until
    // small.png is checked too.
    results.selectCategory(kImages);
    QCOMPARE(results.contents().front()->isChecked(), 1);
    QVERIFY(!results.isSelectAll());
    results.checkRecord(*results.contents().back(), true);
    QVERIFY(results.isSelectAll());
    results.selectCategory(kLargeFiles);
    // Clearing the box in LargeFiles unchecks photo, which Images then shows, turning its box off.
    results.setIsSelectAll(false);
    results.selectCategory(kImages);
    QCOMPARE(photo->isChecked(), 0);
    QVERIFY(!results.isSelectAll());
}

void TestCheckState::selectAllTakesOnlyWhatASearchShows()
{
    auto table = std::make_shared<CategoryTable>();
    table->at(kOther).contents() = {record("a.txt"), record("b.txt", 1), record("c.txt")};
    ResultList results;
    results.setTable(table, 0);
    results.selectCategory(kOther);
    // Only a.txt shows under "A", so checking that one row turns the box on.
    results.beginSearch(QStringLiteral("A"));
    results.setIsSelectAll(true);
    QVERIFY(results.isSelectAll());

    // Clearing the search brings back c.txt, still 0, so the box goes off; b.txt keeps the 1 it
    // started with, giving {1, 1, 0}.
    results.beginSearch(QString());
    QVERIFY(!results.isSelectAll());
    QList<qint64> states;
    for (const auto &f : results.contents())
        states.append(f->isChecked());
    QCOMPARE(states, (QList<qint64>{1, 1, 0}));
}

QTEST_GUILESS_MAIN(TestCheckState)

// Keep One checks every copy of each group but the one kept, which it
// unchecks, whether the search of Duplicates shows the copy or hides it;
// the views hear it as they hear the select-all box.
void TestCheckState::keepOneInEachGroup_data()
{
    // choice carries a DuplicateGroups::Keep as an int; kept names, by file name, the copy each
    // group must keep.
    QTest::addColumn<int>("choice");
    QTest::addColumn<QList<QByteArray>>("kept");
    QTest::newRow("newest") << int(DuplicateGroups::Keep::Newest)
                            << QList<QByteArray>{"b2.bin", "Z report.md", "c.png"};
    QTest::newRow("oldest, an undated copy counting as oldest")
        << int(DuplicateGroups::Keep::Oldest) << QList<QByteArray>{"B10.bin", "m.txt", "d.png"};
    QTest::newRow("shortest name, then oldest")
        << int(DuplicateGroups::Keep::ShortestName) << QList<QByteArray>{"b2.bin", "m.txt", "d.png"};
}

void TestCheckState::keepOneInEachGroup()
{
    QFETCH(int, choice);
    QFETCH(QList<QByteArray>, kept);
    const DuplicateTables fixture;
    ResultList results;
    results.setTable(fixture.table, SortKey::defaults());
    results.setDuplicates(fixture.groups);
    results.selectCategory(CategoryTable::Duplicates);
    // The second search narrows the first to ".t", so some copies are hidden when Keep One runs.
    results.beginSearch(QStringLiteral("."));
    results.beginSearch(QStringLiteral(".t"));
    // The kept copies checked, the others not: each must turn over.
    for (const FileRecordPtr &record : fixture.table->at(kOther).contents())
        record->setIsChecked(kept.contains(record->fileName().toByteArray()) ? 1 : 0);
    // The whole action must report through a single checkStatesChanged, not one per record.
    QSignalSpy states(&results, &ResultList::checkStatesChanged);
    QSignalSpy box(&results, &ResultList::isSelectAllChanged);
    results.keepOneInEachGroup(DuplicateGroups::Keep(choice));
    // Each kept copy must turn from 1 to 0 and every other copy from 0 to 1; a failure names the
    // record's path.
    for (const FileRecordPtr &record : fixture.table->at(kOther).contents())
        QVERIFY2(record->isChecked() == (kept.contains(record->fileName().toByteArray()) ? 0 : 1),
                 record->filePath().constData());
    QCOMPARE(states.count(), 1);
    QVERIFY(!box.isEmpty());
    // The box may change more than once, but its last emitted value must equal the final state.
    QCOMPARE(box.last().at(0).toBool(), results.isSelectAll());
}

#include "tst_checkstate.moc"
