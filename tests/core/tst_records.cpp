/*
 * Checks the record and category model directly, with no result list involved. New records and
 * categories start blank. A category's size is the sum of its listed contents and leaves out
 * records parked in tempContents. reSet drops both lists and the browsing state. Records are
 * shared by pointer between categories, display names survive bytes that do not decode, and chart
 * nodes have fixed defaults. Each test builds its own objects, so no state or call order is shared
 * between tests.
 */
#include "model/Category.h"
#include "model/ChartNode.h"

#include <QTest>

using namespace tarnwick;

namespace {

// Builds a record under /dl/ with the given size. The erase_if in countedSizeFollowsEveryChange
// relies on fileName() giving back the name passed here, e.g. "b" for record("b", 250).
FileRecordPtr record(const QByteArray &name, qint64 size)
{
    FileRecordPtr f = FileRecord::create();
    f->setFilePath("/dl/" + name);
    f->setFileSize(size);
    return f;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void newRecordsStartBlank();
    void categorySizeCountsListedRecordsOnly();
    void countedSizeFollowsEveryChange_data();
    void countedSizeFollowsEveryChange();
    void reSetForgetsHiddenRecordsAndSearch();
    void oneRecordInSeveralLists();
    void displayNameOfUndecodableBytes();
    void chartNodeDefaults();
};

void TestRecords::newRecordsStartBlank()
{
    const FileRecordPtr f = FileRecord::create();
    // A fresh record is unchecked: isChecked is an integer state, 0 here and 1 where a test sets
    // it.
    QCOMPARE(f->isChecked(), 0);

    const Category category(QStringLiteral("Images"), QStringLiteral("pictures"));
    QCOMPARE(category.title(), QStringLiteral("Images"));
    QCOMPARE(category.attachImage(), QStringLiteral("pictures"));
    // QString treats null and empty as equal, so this check alone cannot tell them apart; the next
    // check pins the starting keyword as empty but not null.
    QCOMPARE(category.browsing().keyWord(), QString());
    QVERIFY(!category.browsing().keyWord().isNull());
}

void TestRecords::categorySizeCountsListedRecordsOnly()
{
    Category category(QStringLiteral("Other"), QStringLiteral("other"));
    QCOMPARE(category.size(), 0);
    // Assigning contents directly shows in size() at once, with no countSize call: 100 + 250 =
    // 350.
    category.contents() = {record("a", 100), record("b", 250)};
    QCOMPARE(category.size(), 350);

    // A search hides b: the category shrinks by b's size, and grows back after.
    category.tempContents().push_back(category.contents().back());
    // Moving b (250) over to tempContents leaves only a's 100 counted.
    category.contents().pop_back();
    QCOMPARE(category.size(), 100);
    category.contents().push_back(category.tempContents().back());
    category.tempContents().clear();
    QCOMPARE(category.size(), 350);
}

void TestRecords::countedSizeFollowsEveryChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("size");
    // Every row starts from a (100) and b (250), 350 in all. Adding c (40) gives 390, hiding or
    // erasing b gives 100, and reSet empties everything to 0.
    QTest::newRow("nothing changed") << QStringLiteral("none") << qint64(350);
    QTest::newRow("a record added") << QStringLiteral("add") << qint64(390);
    QTest::newRow("a record hidden by a search") << QStringLiteral("hide") << qint64(100);
    QTest::newRow("a folder shrank, then left the list") << QStringLiteral("shrink") << qint64(100);
    QTest::newRow("every record dropped") << QStringLiteral("reset") << qint64(0);
}

void TestRecords::countedSizeFollowsEveryChange()
{
    QFETCH(QString, change);
    QFETCH(qint64, size);
    Category category(QStringLiteral("Other"), QStringLiteral("other"));
    category.contents() = {record("a", 100), record("b", 250)};
    category.countSize();
    // Sizes and contents are read through a const reference while changes go through the non-const
    // one, so the const accessors must see every change.
    const Category &shown = category;
    QCOMPARE(shown.size(), 350);
    if (change == QLatin1String("add")) {
        category.contents().push_back(record("c", 40));
    } else if (change == QLatin1String("hide")) {
        category.tempContents().push_back(shown.contents().back());
        category.contents().pop_back();
    } else if (change == QLatin1String("shrink")) {
        // The const view makes the vector read-only but not the records it points to, so b drops
        // from 250 to 50 in place before it is erased; the expected 100 means neither figure stays
        // counted.
        shown.contents().back()->setFileSize(50);
        std::erase_if(category.contents(), [](const FileRecordPtr &f) { return f->fileName() == "b"; });
    } else if (change == QLatin1String("reset")) {
        category.reSet();
    }
    // Checked before any recount, so the size must already follow the change; the recount after it
    // must agree.
    QCOMPARE(shown.size(), size);
    // Counted again, the size is the same.
    category.countSize();
    QCOMPARE(shown.size(), size);
}

void TestRecords::reSetForgetsHiddenRecordsAndSearch()
{
    Category category(QStringLiteral("Movies"), QStringLiteral("movies"));
    category.contents().push_back(record("a", 1));
    category.tempContents().push_back(record("b", 2));
    category.browsing().setKeyWord(QStringLiteral("b"));
    category.browsing().setSort(1);
    category.browsing().setIsDeleting(true);
    category.browsing().setProgress(0.5f);

    category.reSet();
    QVERIFY(category.contents().empty());
    QVERIFY(category.tempContents().empty());
    QCOMPARE(category.browsing().keyWord(), QString());
    QCOMPARE(category.browsing().sort(), 0);
    QVERIFY(!category.browsing().isDeleting());
    QCOMPARE(category.browsing().progress(), 0.0f);
}

void TestRecords::oneRecordInSeveralLists()
{
    Category images(QStringLiteral("Images"), QStringLiteral("pictures"));
    Category recent(QStringLiteral("Recent"), QStringLiteral("recent"));
    const FileRecordPtr photo = record("photo.JPG", 3000000);
    images.contents().push_back(photo);
    recent.contents().push_back(photo);
    // Both categories hold the same record object, so checking it through recent shows up in
    // images.
    recent.contents().front()->setIsChecked(1);
    QCOMPARE(images.contents().front()->isChecked(), 1);
    // Three owners: the local photo and one entry in each category's contents.
    QCOMPARE(photo.use_count(), 3);
}

void TestRecords::displayNameOfUndecodableBytes()
{
    // The name holds a byte that does not decode, yet displayName must still give text while
    // filePath keeps the raw bytes.
    const FileRecordPtr f = record("caf\xe9.txt", 1);
    QVERIFY(!f->displayName().isEmpty());
    // Display text never feeds back into the path.
    QCOMPARE(f->filePath(), QByteArray("/dl/caf\xe9.txt"));
    // The readable prefix survives in the display text.
    QVERIFY(f->displayName().startsWith(QStringLiteral("caf")));
}

void TestRecords::chartNodeDefaults()
{
    const ChartNode node;
    QCOMPARE(node.type, ChartNodeKind::unknown);
    QCOMPARE(node.size, 0);
    // These checks fix the enumerator numbering and the hash of folder, so reordering
    // ChartNodeKind fails them.
    QCOMPARE(static_cast<int>(ChartNodeKind::photo), 0);
    QCOMPARE(static_cast<int>(ChartNodeKind::unknown), 7);
    QCOMPARE(std::hash<ChartNodeKind>{}(ChartNodeKind::folder), std::size_t(6));
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
