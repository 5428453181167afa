#include "results/ResultList.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarnwick;

namespace {

constexpr qint64 kImages = CategoryTable::Images;
constexpr qint64 kOther = CategoryTable::Other;

// Records named by the last component of path.
std::vector<FileRecordPtr> recordsOf(const QList<QByteArray> &paths, const QList<qint64> &sizes)
{
    std::vector<FileRecordPtr> list;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        FileRecordPtr f = FileRecord::create();
        f->setFilePath(paths[i]);
        f->setFileSize(sizes.value(i));
        list.push_back(f);
    }
    return list;
}

QList<QByteArray> pathsOf(const std::vector<FileRecordPtr> &list)
{
    QList<QByteArray> paths;
    for (const auto &f : list)
        paths.append(f->filePath());
    return paths;
}

} // namespace

class TestResultSort : public QObject
{
    Q_OBJECT

private slots:
    void sort_data();
    void sort();
    void sortKeyIsPerCategory();
    void aTableShowsTheOrderItWasSortedIn();
    void aListChangedElsewhereIsSortedAgain();
    void nameOrderWhateverRanksTheRecordsCarry_data();
    void nameOrderWhateverRanksTheRecordsCarry();
};

void TestResultSort::sort_data()
{
    QTest::addColumn<qint64>("by");
    QTest::addColumn<QList<QByteArray>>("paths");
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<QList<QByteArray>>("sorted");

    QTest::newRow("size, largest first") << qint64(1) << QList<QByteArray>{"/d/x", "/d/y", "/d/z"}
                                         << QList<qint64>{5, 9, 1} << QList<QByteArray>{"/d/y", "/d/x", "/d/z"};
    QTest::newRow("any other key is size") << qint64(7) << QList<QByteArray>{"/d/x", "/d/y", "/d/z"}
                                           << QList<qint64>{5, 9, 1} << QList<QByteArray>{"/d/y", "/d/x", "/d/z"};
    QTest::newRow("name, capitals first") << qint64(0) << QList<QByteArray>{"/d/b", "/d/B", "/d/a"}
                                          << QList<qint64>{} << QList<QByteArray>{"/d/B", "/d/a", "/d/b"};
    QTest::newRow("name, not the path") << qint64(0) << QList<QByteArray>{"/a/z.txt", "/z/a.txt"}
                                        << QList<qint64>{} << QList<QByteArray>{"/z/a.txt", "/a/z.txt"};
    QTest::newRow("name, no numeric order") << qint64(0) << QList<QByteArray>{"/d/file10", "/d/file9", "/d/file1"}
                                            << QList<qint64>{} << QList<QByteArray>{"/d/file1", "/d/file10", "/d/file9"};
    QTest::newRow("size ties keep their order") << qint64(1) << QList<QByteArray>{"/d/c", "/d/a", "/d/b", "/d/big"}
                                                << QList<qint64>{3, 3, 3, 8}
                                                << QList<QByteArray>{"/d/big", "/d/c", "/d/a", "/d/b"};
    QTest::newRow("name ties keep their order") << qint64(0) << QList<QByteArray>{"/two/n", "/one/n", "/d/m"}
                                                << QList<qint64>{} << QList<QByteArray>{"/d/m", "/two/n", "/one/n"};
}

void TestResultSort::sort()
{
    QFETCH(qint64, by);
    QFETCH(QList<QByteArray>, paths);
    QFETCH(QList<qint64>, sizes);
    QFETCH(QList<QByteArray>, sorted);

    std::vector<FileRecordPtr> list = recordsOf(paths, sizes);
    ResultList::sort(list, by);
    QCOMPARE(pathsOf(list), sorted);

    // The pop-up sorts the shown category the same way, from the other order.
    auto table = std::make_shared<CategoryTable>();
    table->at(kOther).contents() = recordsOf(paths, sizes);
    ResultList::sort(table->at(kOther).contents(), by == 0 ? 1 : 0);
    list = table->at(kOther).contents();
    ResultList::sort(list, by);
    ResultList results;
    results.setTable(table, by == 0 ? 1 : 0);
    results.selectCategory(kOther);
    QSignalSpy key(&results, &ResultList::sortIndexChanged);
    results.setSortIndex(by);
    QCOMPARE(pathsOf(results.contents()), pathsOf(list));
    QCOMPARE(key.count(), 1);
    QCOMPARE(results.currentCategory().browsing().sort(), by);
}

void TestResultSort::sortKeyIsPerCategory()
{
    auto table = std::make_shared<CategoryTable>();
    table->at(kOther).contents() = recordsOf({"/d/a", "/d/b"}, {1, 2});
    table->at(kImages).contents() = recordsOf({"/d/p.png", "/d/q.png"}, {2, 1});
    ResultList results;
    results.setTable(table, 0);
    results.selectCategory(kOther);
    results.setSortIndex(1);
    QCOMPARE(pathsOf(results.contents()), (QList<QByteArray>{"/d/b", "/d/a"}));

    results.selectCategory(kImages);
    QCOMPARE(results.sortIndex(), 0);
    QCOMPARE(pathsOf(results.contents()), (QList<QByteArray>{"/d/p.png", "/d/q.png"}));
    results.selectCategory(kOther);
    QCOMPARE(results.sortIndex(), 1);
}

// A scan sorts every list by the sort index of its time; the categories then
// say so, and the pop-up names the order the list is shown in.
void TestResultSort::aTableShowsTheOrderItWasSortedIn()
{
    auto table = std::make_shared<CategoryTable>();
    table->at(kOther).contents() = recordsOf({"/d/a", "/d/b"}, {1, 2});
    table->sortAllCategoriesAfterScan(1);
    ResultList results;
    QSignalSpy key(&results, &ResultList::sortIndexChanged);
    results.setTable(table, 1);
    QCOMPARE(results.sortIndex(), 1);
    QCOMPARE(key.count(), 1);
    for (const auto &category : table->categories())
        QCOMPARE(category->browsing().sort(), 1);
    results.selectCategory(kOther);
    QCOMPARE(pathsOf(results.contents()), (QList<QByteArray>{"/d/b", "/d/a"}));
}

// A deletion or move changes the lists and then reloads; the next search sorts
// the list again rather than trust an order it no longer knows.
void TestResultSort::aListChangedElsewhereIsSortedAgain()
{
    auto table = std::make_shared<CategoryTable>();
    table->at(kOther).contents() = recordsOf({"/d/a", "/d/c"}, {});
    ResultList results;
    results.setTable(table, 0);
    results.selectCategory(kOther);
    table->at(kOther).contents().push_back(recordsOf({"/d/b"}, {}).front());
    results.reloadAfterChanged();
    results.beginSearch(QString());
    QCOMPARE(pathsOf(results.contents()), (QList<QByteArray>{"/d/a", "/d/b", "/d/c"}));
}

void TestResultSort::nameOrderWhateverRanksTheRecordsCarry_data()
{
    QTest::addColumn<QString>("ranks");
    QTest::newRow("none") << QStringLiteral("none");
    QTest::newRow("from the name sort after the scan") << QStringLiteral("scan");
    QTest::newRow("from the size sort after the scan") << QStringLiteral("scan by size");
    QTest::newRow("two swapped") << QStringLiteral("swapped");
}

// The shown category goes to size order and back to name order; equal names
// keep the order the size sort gave them, as a sort of the names would.
void TestResultSort::nameOrderWhateverRanksTheRecordsCarry()
{
    QFETCH(QString, ranks);

    auto table = std::make_shared<CategoryTable>();
    const QList<QByteArray> paths{"/a/same", "/b/B", "/c/same", "/d/a", "/e/same", "/f/b"};
    table->at(kOther).contents() = recordsOf(paths, {1, 5, 3, 2, 2, 4});
    table->at(kImages).contents() = recordsOf({"/g/same", "/h/c"}, {1, 9});
    table->at(CategoryTable::Recent).contents() = {table->at(kOther).contents()[2], table->at(kImages).contents()[0]};
    const qint64 sortedBy = ranks == QLatin1String("scan by size") ? 1 : 0;
    table->sortAllCategoriesAfterScan(sortedBy);
    if (ranks == QLatin1String("none"))
        for (const auto &f : table->at(kOther).contents())
            f->setSortRank(0);
    if (ranks == QLatin1String("swapped")) {
        FileRecord &first = *table->at(kOther).contents().front();
        FileRecord &last = *table->at(kOther).contents().back();
        const quint32 rank = first.sortRank();
        first.setSortRank(last.sortRank());
        last.setSortRank(rank);
    }

    ResultList results;
    results.setTable(table, sortedBy);
    results.selectCategory(kOther);
    results.setSortIndex(1);
    std::vector<FileRecordPtr> expected = results.contents();
    ResultList::sort(expected, 0);
    results.setSortIndex(0);
    QCOMPARE(pathsOf(results.contents()), pathsOf(expected));
    QCOMPARE(pathsOf(results.contents()),
             (QList<QByteArray>{"/b/B", "/d/a", "/f/b", "/c/same", "/e/same", "/a/same"}));

    results.selectCategory(CategoryTable::Recent);
    results.setSortIndex(1);
    results.setSortIndex(0);
    QCOMPARE(pathsOf(results.contents()), (QList<QByteArray>{"/c/same", "/g/same"}));
}

QTEST_GUILESS_MAIN(TestResultSort)
#include "tst_resultsort.moc"
