/*
 * Tests how result lists are ordered through three paths: ResultList::sort on a plain vector,
 * ListOrder::arrangeTable as a scan leaves a CategoryTable, and a ResultList bound to a table that
 * re-sorts its selected category when setSortIndex changes the key. Every key is expected to break
 * ties by natural, case-insensitive, locale-aware name order and then by the order the records
 * already had, and the paths are checked to agree. Sort keys are kept per category and survive a
 * new table and a search that is later cleared. The Duplicates category keeps each group's copies
 * together whatever key is chosen. Helpers build records and read lists back as paths or names,
 * and DefaultLocale swaps the default QLocale for one test.
 */
#include "results/ListOrder.h"
#include "results/NameRanks.h"
#include "results/ResultList.h"

#include "DuplicateTables.h"

#include <QCollator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

using namespace tarnwick;

namespace {

// Shorthands for the two categories most tests fill; CategoryTable::at takes them as indices.
constexpr qint64 kImages = CategoryTable::Images;
constexpr qint64 kOther = CategoryTable::Other;

// Records named by the last component of path.
std::vector<FileRecordPtr> recordsOf(const QList<QByteArray> &paths, const QList<qint64> &sizes)
{
    std::vector<FileRecordPtr> list;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        FileRecordPtr f = FileRecord::create();
        f->setFilePath(paths[i]);
        // QList::value gives 0 past the end, so passing an empty sizes list makes every record
        // size 0.
        f->setFileSize(sizes.value(i));
        list.push_back(f);
    }
    return list;
}

// Lists are compared as full paths so that records with equal names in different folders can still
// be told apart.
QList<QByteArray> pathsOf(const std::vector<FileRecordPtr> &list)
{
    QList<QByteArray> paths;
    for (const auto &f : list)
        paths.append(f->filePath());
    return paths;
}

// Names alone, for fixtures whose records all sit in one folder or where only the order of names
// matters.
QList<QByteArray> namesOf(const std::vector<FileRecordPtr> &list)
{
    QList<QByteArray> names;
    for (const auto &f : list)
        names.append(f->fileName().toByteArray());
    return names;
}

// Five records in /d with ties in every order: sizes, added and last-used
// dates and types shared, and one without dates.
std::vector<FileRecordPtr> fiveRecords()
{
    // A fixed base time in UTC keeps every derived date the same on any machine and in any time
    // zone.
    const QDateTime base(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    struct Row
    {
        const char *name;
        qint64 size;
        int addedDaysAgo; // -1: no dates
        int usedDaysAgo;
        const char *type;
    };
    // Ties by design: b10.txt and b9.txt share size 5 and were last used 1 day back; A.png and
    // nodate share size 7; A.png and b9.txt were both added 30 days back; A.png and c.pdf were
    // both last used 5 days back.
    const Row rows[] = {
        {"b10.txt", 5, 10, 1, "text/plain"},
        {"nodate", 7, -1, -1, "application/octet-stream"},
        {"c.pdf", 1, 20, 5, "application/pdf"},
        {"b9.txt", 5, 30, 1, "text/plain"},
        {"A.png", 7, 30, 5, "image/png"},
    };
    std::vector<FileRecordPtr> list;
    for (const Row &row : rows) {
        FileRecordPtr f = FileRecord::create();
        f->setFilePath(QByteArray("/d/") + row.name);
        f->setFileSize(row.size);
        // A row with addedDaysAgo -1 gets neither date, so its usedDaysAgo is ignored; nodate
        // shows where undated records land.
        if (row.addedDaysAgo >= 0) {
            f->setCreateTime(base.addDays(-row.addedDaysAgo));
            f->setLastAccessTime(base.addDays(-row.usedDaysAgo));
        }
        f->setFileType(row.type);
        list.push_back(f);
    }
    return list;
}

// The default locale for the span of a test.
class DefaultLocale
{
public:
    // m_before is default-constructed before this body runs, so it captures the default locale in
    // force before the new one is set.
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    // Restores the earlier default when the scope ends, which also happens when a failing QCOMPARE
    // returns early from the test.
    ~DefaultLocale() { QLocale::setDefault(m_before); }
    // Copying is deleted so that only one object restores the locale, once.
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QLocale m_before;
};

} // namespace

// Each slot ending in _data adds rows that QTest runs through the slot of the same name, which
// reads them with QFETCH.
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
    void naturalNameOrder_data();
    void naturalNameOrder();
    void fiveSortsWithTies_data();
    void fiveSortsWithTies();
    void searchThenClearKeepsTheOrder_data();
    void searchThenClearKeepsTheOrder();
    void keysSurviveARescan();
    void largeTableRanksAsASmallOne();
    void longListsSortAsComparedOneByOne_data();
    void longListsSortAsComparedOneByOne();
    void duplicatesKeepTheirGroupsInEveryOrder_data();
    void duplicatesKeepTheirGroupsInEveryOrder();
    void duplicatesSearchThenClearKeepsTheGroups();
    void removedCopiesLeaveTheirGroups_data();
    void removedCopiesLeaveTheirGroups();
};

void TestResultSort::sort_data()
{
    // by is the sort index the rows use: 0 for name and 1 for size.
    QTest::addColumn<qint64>("by");
    QTest::addColumn<QList<QByteArray>>("paths");
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<QList<QByteArray>>("sorted");

    // Sizes 5, 9 and 1 give y (9), then x (5), then z (1).
    QTest::newRow("size, largest first") << qint64(1) << QList<QByteArray>{"/d/x", "/d/y", "/d/z"}
                                         << QList<qint64>{5, 9, 1} << QList<QByteArray>{"/d/y", "/d/x", "/d/z"};
    // Case is ignored, so the capitalized name comes after backup even though its first byte is
    // lower.
    QTest::newRow("name, case aside") << qint64(0) << QList<QByteArray>{"/d/b", "/d/Fedora", "/d/a", "/d/backup"}
                                      << QList<qint64>{} << QList<QByteArray>{"/d/a", "/d/b", "/d/backup", "/d/Fedora"};
    // Only the last path component counts: a.txt comes before z.txt although folder /a precedes
    // /z.
    QTest::newRow("name, not the path") << qint64(0) << QList<QByteArray>{"/a/z.txt", "/z/a.txt"}
                                        << QList<qint64>{} << QList<QByteArray>{"/z/a.txt", "/a/z.txt"};
    // Digit runs compare by value: file1, then file9, then file10.
    QTest::newRow("name, numbers by value") << qint64(0) << QList<QByteArray>{"/d/file10", "/d/file9", "/d/file1"}
                                            << QList<qint64>{} << QList<QByteArray>{"/d/file1", "/d/file9", "/d/file10"};
    // big (size 8) leads; the three of size 3 tie and fall back to name order, with a, B and c
    // ordered case aside.
    QTest::newRow("size ties in name order") << qint64(1) << QList<QByteArray>{"/d/c", "/d/a", "/d/B", "/d/big"}
                                             << QList<qint64>{3, 3, 3, 8}
                                             << QList<QByteArray>{"/d/big", "/d/a", "/d/B", "/d/c"};
    // The two records named n are equal, so /two/n stays ahead of /one/n as it was in the input.
    QTest::newRow("name ties keep their order") << qint64(0) << QList<QByteArray>{"/two/n", "/one/n", "/d/m"}
                                                << QList<qint64>{} << QList<QByteArray>{"/d/m", "/two/n", "/one/n"};
}

void TestResultSort::sort()
{
    QFETCH(qint64, by);
    QFETCH(QList<QByteArray>, paths);
    QFETCH(QList<qint64>, sizes);
    QFETCH(QList<QByteArray>, sorted);

    // First path: the static sort on a plain vector, whose result becomes the reference for the
    // pop-up below.
    std::vector<FileRecordPtr> list = recordsOf(paths, sizes);
    ResultList::sort(list, by);
    QCOMPARE(pathsOf(list), sorted);

    // The pop-up sorts the shown category the same way, from the other order.
    auto table = std::make_shared<CategoryTable>();
    table->at(kOther).contents() = recordsOf(paths, sizes);
    // The table's list is put in the opposite key (0 swapped with 1) so that setSortIndex has to
    // reorder it rather than find it done.
    ResultList::sort(table->at(kOther).contents(), by == 0 ? 1 : 0);
    ResultList results;
    // The second argument tells the ResultList which key the table's lists are already in.
    results.setTable(table, by == 0 ? 1 : 0);
    results.selectCategory(kOther);
    // Exactly one sortIndexChanged is expected when the key really changes.
    QSignalSpy key(&results, &ResultList::sortIndexChanged);
    results.setSortIndex(by);
    QCOMPARE(pathsOf(results.contents()), pathsOf(list));
    QCOMPARE(key.count(), 1);
    // The chosen key is also stored on the category's browsing state, which is where later
    // selections read it from.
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
    // Other by size: b (2) before a (1).
    results.setSortIndex(1);
    QCOMPARE(pathsOf(results.contents()), (QList<QByteArray>{"/d/b", "/d/a"}));

    // Images was never re-sorted: it still reads key 0 and stays p before q, although its sizes 2
    // and 1 would not reverse that order by size either way.
    results.selectCategory(kImages);
    QCOMPARE(results.sortIndex(), 0);
    QCOMPARE(pathsOf(results.contents()), (QList<QByteArray>{"/d/p.png", "/d/q.png"}));
    results.selectCategory(kOther);
    // Going back to Other restores the key chosen for it, so keys are held per category rather
    // than on the list as a whole.
    QCOMPARE(results.sortIndex(), 1);
}

// A scan sorts every list by the sort index of its time; the categories then
// say so, and the pop-up names the order the list is shown in.
void TestResultSort::aTableShowsTheOrderItWasSortedIn()
{
    auto table = std::make_shared<CategoryTable>();
    table->at(kOther).contents() = recordsOf({"/d/a", "/d/b"}, {1, 2});
    // Sorts every category by size, as a scan does when it finishes.
    table->sortAllCategoriesAfterScan(1);
    ResultList results;
    QSignalSpy key(&results, &ResultList::sortIndexChanged);
    // Binding a table in key 1 counts as one change of the shown key, even on a fresh ResultList.
    results.setTable(table, 1);
    QCOMPARE(results.sortIndex(), 1);
    QCOMPARE(key.count(), 1);
    for (const auto &category : table->categories())
        QCOMPARE(category->browsing().sort(), 1);
    results.selectCategory(kOther);
    // The list is shown as the scan left it: b (size 2) before a (size 1).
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
    // b is appended after c, so the list is now a, c, b and no longer in name order.
    table->at(kOther).contents().push_back(recordsOf({"/d/b"}, {}).front());
    // After the outside change the list must not trust its old order; the empty search below shows
    // the re-sorted result.
    results.reloadAfterChanged();
    results.beginSearch(QString());
    QCOMPARE(pathsOf(results.contents()), (QList<QByteArray>{"/d/a", "/d/b", "/d/c"}));
}

void TestResultSort::nameOrderWhateverRanksTheRecordsCarry_data()
{
    QTest::addColumn<qint64>("toolsOrder"); // the tools' sort the table had; -1: none
    QTest::addColumn<QList<QByteArray>>("sames"); // equal names, in the order the table lists them
    QTest::newRow("none") << qint64(-1) << QList<QByteArray>{"/a/same", "/c/same", "/e/same"};
    QTest::newRow("the tools' byte order") << qint64(0) << QList<QByteArray>{"/a/same", "/c/same", "/e/same"};
    // The tools' size sort gives c (3), e (2), a (1); the later name sort keeps equal names in
    // that table order.
    QTest::newRow("the tools' size order") << qint64(1) << QList<QByteArray>{"/c/same", "/e/same", "/a/same"};
}

// The shown category goes to size order and back to name order: natural
// order, equal names as the table lists them, whatever order the lists had
// and whatever ranks the tools' byte sort used on the way.
void TestResultSort::nameOrderWhateverRanksTheRecordsCarry()
{
    QFETCH(qint64, toolsOrder);
    QFETCH(QList<QByteArray>, sames);

    auto table = std::make_shared<CategoryTable>();
    const QList<QByteArray> paths{"/a/same", "/b/B", "/c/same", "/d/a", "/e/same", "/f/b"};
    table->at(kOther).contents() = recordsOf(paths, {1, 5, 3, 2, 2, 4});
    table->at(kImages).contents() = recordsOf({"/g/same", "/h/c"}, {1, 9});
    // Recent shares records with the other categories: /c/same from Other and /g/same from Images.
    table->at(CategoryTable::Recent).contents() = {table->at(kOther).contents()[2], table->at(kImages).contents()[0]};
    if (toolsOrder >= 0)
        table->sortAllCategoriesAfterScan(toolsOrder);

    ResultList results;
    // Only the size row leaves the table in size order; the others are declared as name order.
    results.setTable(table, toolsOrder == 1 ? 1 : 0);
    results.selectCategory(kOther);
    // Going to size and back forces a fresh name sort that starts from size order rather than from
    // the table's own order.
    results.setSortIndex(1);
    results.setSortIndex(0);
    // a, B and b sort case aside, with B before b by bytes; the three equal names then follow in
    // the order the row expects.
    QCOMPARE(pathsOf(results.contents()), (QList<QByteArray>{"/d/a", "/b/B", "/f/b"} + sames));

    // Images come first in the table: its "same" goes first.
    results.selectCategory(CategoryTable::Recent);
    results.setSortIndex(1);
    results.setSortIndex(0);
    QCOMPARE(pathsOf(results.contents()), (QList<QByteArray>{"/g/same", "/c/same"}));
}

void TestResultSort::naturalNameOrder_data()
{
    // The locale column is a name such as en_US, passed to QLocale.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QList<QByteArray>>("paths");
    QTest::addColumn<QList<QByteArray>>("sorted");

    // Digit runs by value: 1, 2, 10, 11.
    QTest::newRow("numbers by value")
        << "en_US" << QList<QByteArray>{"/d/Invoice-10.pdf", "/d/Invoice-2.pdf", "/d/Invoice-1.pdf", "/d/Invoice-11.pdf"}
        << QList<QByteArray>{"/d/Invoice-1.pdf", "/d/Invoice-2.pdf", "/d/Invoice-10.pdf", "/d/Invoice-11.pdf"};
    QTest::newRow("case aside") << "en_US" << QList<QByteArray>{"/d/Fedora.iso", "/d/backup.tar", "/d/Zoo", "/d/alpha"}
                                << QList<QByteArray>{"/d/alpha", "/d/backup.tar", "/d/Fedora.iso", "/d/Zoo"};
    // Names equal but for case fall back to their bytes, where uppercase letters sort lower:
    // README, Readme, readme.
    QTest::newRow("alike but for case: by their bytes")
        << "en_US" << QList<QByteArray>{"/d/readme", "/d/Readme", "/d/README"}
        << QList<QByteArray>{"/d/README", "/d/Readme", "/d/readme"};
    // The same four names in both accent rows; only the locale moves the escaped name, after ol in
    // English and to the end in Swedish.
    QTest::newRow("accents by English rules") << "en_US" << QList<QByteArray>{"/d/zebra", "/d/\xc3\xb6l", "/d/ol", "/d/pan"}
                                              << QList<QByteArray>{"/d/ol", "/d/\xc3\xb6l", "/d/pan", "/d/zebra"};
    QTest::newRow("accents by Swedish rules") << "sv_SE" << QList<QByteArray>{"/d/zebra", "/d/\xc3\xb6l", "/d/ol", "/d/pan"}
                                              << QList<QByteArray>{"/d/ol", "/d/pan", "/d/zebra", "/d/\xc3\xb6l"};
    // The two escaped spellings stay as separate names, both between cafe and cafz, in the order
    // the row gives.
    QTest::newRow("composed and decomposed: two names")
        << "en_US" << QList<QByteArray>{"/d/cafz", "/d/caf\xc3\xa9", "/d/cafe\xcc\x81", "/d/cafe"}
        << QList<QByteArray>{"/d/cafe", "/d/cafe\xcc\x81", "/d/caf\xc3\xa9", "/d/cafz"};
    // Bytes that are not UTF-8 still sort: the two B names fall between a and c.
    QTest::newRow("names that are not UTF-8") << "en_US" << QList<QByteArray>{"/d/c", "/d/B\xff", "/d/a", "/d/B\xfe"}
                                              << QList<QByteArray>{"/d/a", "/d/B\xfe", "/d/B\xff", "/d/c"};
    // The C locale keeps numeric mode and ignores case, so File1 still comes first.
    QTest::newRow("C locale: numbers by value too") << "C" << QList<QByteArray>{"/d/file10", "/d/file9", "/d/File1"}
                                                    << QList<QByteArray>{"/d/File1", "/d/file9", "/d/file10"};
    // same and same are equal, so /y stays ahead of /x; Same9 then precedes Same10 by value.
    QTest::newRow("equal names in two folders keep their order")
        << "en_US" << QList<QByteArray>{"/y/same", "/z/Same10", "/x/same", "/v/Same9"}
        << QList<QByteArray>{"/y/same", "/x/same", "/v/Same9", "/z/Same10"};
}

void TestResultSort::naturalNameOrder()
{
    QFETCH(QString, locale);
    QFETCH(QList<QByteArray>, paths);
    QFETCH(QList<QByteArray>, sorted);

    // As a scan's worker leaves the table.
    auto table = std::make_shared<CategoryTable>();
    table->at(kOther).contents() = recordsOf(paths, {});
    // An empty PerCategory with an explicit locale, as a scan's worker passes it; the rows expect
    // name order.
    ListOrder::arrangeTable(*table, SortKey::PerCategory{}, QLocale(locale));
    QCOMPARE(pathsOf(table->at(kOther).contents()), sorted);

    // The pop-up and the list's own sort, in that locale, agree.
    const DefaultLocale scope{QLocale(locale)};
    ResultList results;
    table->at(kOther).contents() = recordsOf(paths, {});
    // The contents are back in input order but declared as size order, so choosing name must sort
    // them.
    results.setTable(table, SortKey::Size);
    results.selectCategory(kOther);
    results.setSortIndex(SortKey::Name);
    QCOMPARE(pathsOf(results.contents()), sorted);
    std::vector<FileRecordPtr> list = recordsOf(paths, {});
    ResultList::sort(list, SortKey::Name);
    QCOMPARE(pathsOf(list), sorted);
}

void TestResultSort::fiveSortsWithTies_data()
{
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QList<QByteArray>>("sorted");
    QTest::newRow("name") << qint64(SortKey::Name)
                          << QList<QByteArray>{"A.png", "b9.txt", "b10.txt", "c.pdf", "nodate"};
    // A.png and nodate tie at 7 and b9.txt and b10.txt tie at 5; each pair falls back to natural
    // name order.
    QTest::newRow("size, largest first") << qint64(SortKey::Size)
                                         << QList<QByteArray>{"A.png", "nodate", "b9.txt", "b10.txt", "c.pdf"};
    // A.png and b9.txt were both added 30 days back and go by name; nodate has no date and comes
    // last.
    QTest::newRow("date added, oldest first, none last")
        << qint64(SortKey::DateAdded) << QList<QByteArray>{"A.png", "b9.txt", "c.pdf", "b10.txt", "nodate"};
    QTest::newRow("last used, oldest first, none last")
        << qint64(SortKey::LastUsed) << QList<QByteArray>{"A.png", "c.pdf", "b9.txt", "b10.txt", "nodate"};
    // MIME type strings compare as text: application/octet-stream, application/pdf, image/png,
    // then the two text/plain records by name.
    QTest::newRow("kind, by MIME type") << qint64(SortKey::Kind)
                                        << QList<QByteArray>{"nodate", "c.pdf", "A.png", "b9.txt", "b10.txt"};
    // An unknown number such as 9 sorts as name; the test reads it back through SortKey::of.
    QTest::newRow("a number that names no order is name")
        << qint64(9) << QList<QByteArray>{"A.png", "b9.txt", "b10.txt", "c.pdf", "nodate"};
}

// Ties of every order in natural name order, whichever order the list was in.
void TestResultSort::fiveSortsWithTies()
{
    QFETCH(qint64, key);
    QFETCH(QList<QByteArray>, sorted);

    // Starting from every key in turn shows that the result does not depend on the order the list
    // was in before.
    for (qint32 from = 0; from < SortKey::kCount; ++from) {
        auto table = std::make_shared<CategoryTable>();
        table->at(kOther).contents() = fiveRecords();
        SortKey::PerCategory keys{};
        keys[kOther] = from;
        ListOrder::arrangeTable(*table, keys, QLocale(QLocale::English));
        ResultList results;
        results.setTable(table, keys);
        results.selectCategory(kOther);
        results.setSortIndex(key);
        QCOMPARE(namesOf(results.contents()), sorted);
        // The reported index is SortKey::of(key), so an unknown number reads back as the key it
        // stands for.
        QCOMPARE(results.sortIndex(), qint64(SortKey::of(key)));
        QCOMPARE(results.currentCategory().browsing().sort(), SortKey::of(key));
    }
    // The worker's first sort, and the list's own sort.
    auto table = std::make_shared<CategoryTable>();
    table->at(kOther).contents() = fiveRecords();
    SortKey::PerCategory keys{};
    keys[kOther] = qint32(key);
    // The same rows must also come from the worker's arrangeTable and from the static sort, with
    // no ResultList involved.
    ListOrder::arrangeTable(*table, keys, QLocale(QLocale::English));
    QCOMPARE(namesOf(table->at(kOther).contents()), sorted);
    std::vector<FileRecordPtr> list = fiveRecords();
    ResultList::sort(list, key);
    QCOMPARE(namesOf(list), sorted);
}

void TestResultSort::searchThenClearKeepsTheOrder_data()
{
    QTest::addColumn<qint64>("key");
    QTest::newRow("name") << qint64(SortKey::Name);
    QTest::newRow("size") << qint64(SortKey::Size);
    QTest::newRow("date added") << qint64(SortKey::DateAdded);
    QTest::newRow("last used") << qint64(SortKey::LastUsed);
    QTest::newRow("kind") << qint64(SortKey::Kind);
}

void TestResultSort::searchThenClearKeepsTheOrder()
{
    QFETCH(qint64, key);
    auto table = std::make_shared<CategoryTable>();
    table->at(kOther).contents() = fiveRecords();
    SortKey::PerCategory keys{};
    keys[kOther] = qint32(key);
    ListOrder::arrangeTable(*table, keys, QLocale(QLocale::English));
    ResultList results;
    results.setTable(table, keys);
    results.selectCategory(kOther);
    const QList<QByteArray> sorted = namesOf(results.contents());
    QList<QByteArray> found = sorted;
    // Every fixture name but nodate contains a dot, so the filtered list is the sorted one without
    // nodate.
    found.removeIf([](const QByteArray &name) { return !name.contains('.'); });

    // The filter keeps the sorted order of what it leaves.
    results.beginSearch(QStringLiteral("."));
    QCOMPARE(namesOf(results.contents()), found);
    // Narrowing the search and then clearing it must bring back the full list in its sorted order,
    // with the key unchanged.
    results.beginSearch(QStringLiteral(".t"));
    results.beginSearch(QString());
    QCOMPARE(namesOf(results.contents()), sorted);
    QCOMPARE(results.sortIndex(), key);
}

// Each category keeps its key: a new table (a rescan) is taken in the keys
// the list kept, and only choosing another key is worth storing.
void TestResultSort::keysSurviveARescan()
{
    // Each call builds an identical fresh table, standing in for a rescan of the same files.
    const auto scanned = [] {
        auto table = std::make_shared<CategoryTable>();
        table->at(kOther).contents() = fiveRecords();
        table->at(kImages).contents() = recordsOf({"/d/p.png", "/d/q.png"}, {1, 9});
        return table;
    };
    ResultList results;
    // sortKeysChanged counts only choices the user makes, not tables taken in.
    QSignalSpy chosen(&results, &ResultList::sortKeysChanged);
    auto first = scanned();
    ListOrder::arrangeTable(*first, SortKey::PerCategory{}, QLocale(QLocale::English));
    results.setTable(first, SortKey::PerCategory{});
    results.selectCategory(kImages);
    results.setSortIndex(SortKey::Size);
    results.selectCategory(kOther);
    results.setSortIndex(SortKey::Kind);
    // Choosing the key already shown changes nothing, so the count stays at 2 (Size for Images,
    // Kind for Other).
    results.setSortIndex(SortKey::Kind);
    QCOMPARE(chosen.count(), 2);
    SortKey::PerCategory expected{};
    expected[kImages] = SortKey::Size;
    expected[kOther] = SortKey::Kind;
    QVERIFY(results.sortKeys() == expected);

    auto second = scanned();
    const SortKey::PerCategory kept = results.sortKeys();
    // The new table is arranged in the kept keys, as a scan's worker would arrange it.
    ListOrder::arrangeTable(*second, kept, QLocale(QLocale::English));
    QSignalSpy shown(&results, &ResultList::sortIndexChanged);
    // Taking in a table already in the kept keys changes neither the stored keys nor the shown
    // key, since Other is still selected with Kind.
    results.setTable(second, kept);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(shown.count(), 0);
    QCOMPARE(results.sortIndex(), qint64(SortKey::Kind));
    QCOMPARE(namesOf(results.contents()), (QList<QByteArray>{"nodate", "c.pdf", "A.png", "b9.txt", "b10.txt"}));
    results.selectCategory(kImages);
    QCOMPARE(results.sortIndex(), qint64(SortKey::Size));
    // q (size 9) before p (size 1).
    QCOMPARE(pathsOf(results.contents()), (QList<QByteArray>{"/d/q.png", "/d/p.png"}));
    results.selectCategory(CategoryTable::Recent);
    // Recent was never given a key and keeps Name.
    QCOMPARE(results.sortIndex(), qint64(SortKey::Name));
    QVERIFY(results.sortKeys() == expected);
}

// A table large enough for its names to be ranked on two threads ranks
// exactly as the collator compares two names, and equal names in table order.
void TestResultSort::largeTableRanksAsASmallOne()
{
    // The stems mix case variants, two escaped spellings, a byte that is not UTF-8, trailing
    // spaces and non-Latin bytes, so the collator, the raw names and table order all get to decide
    // some pairs.
    const QList<QByteArray> stems{"IMG_2025", "img_2025", "Invoice-", "r\xc3\xa9sum\xc3\xa9 ", "re\xcc\x81sume\xcc\x81 ",
                                  "b\xff", "Zeta ", "\xe6\x8a\xa5\xe5\x91\x8a"};
    auto table = std::make_shared<CategoryTable>();
    auto &list = table->at(kOther).contents();
    // Records are added until the list is 1001 past kSharedSortRecords; i%97 picks the folder, i%8
    // the stem and (i*7919)%3001 the number, so i=1 gives /d/1/img_20251917.jpg and many names
    // repeat across folders.
    for (std::size_t i = 0; list.size() < CategoryTable::kSharedSortRecords + 1001; ++i)
        list.push_back(recordsOf({"/d/" + QByteArray::number(qulonglong(i % 97)) + "/" + stems[qsizetype(i % 8)]
                                  + QByteArray::number(qulonglong((i * 7919) % 3001)) + ".jpg"},
                                 {})
                           .front());
    // The input order is kept so that equal names can be checked to stay in it.
    const std::vector<FileRecordPtr> placed = list;
    ListOrder::arrangeTable(*table, SortKey::PerCategory{}, QLocale(QLocale::English));

    // The expected comparison: English, numeric mode, case ignored.
    QCollator collator{QLocale(QLocale::English)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::unordered_map<const FileRecord *, std::size_t> placeOf;
    for (std::size_t i = 0; i < placed.size(); ++i)
        placeOf[placed[i].get()] = i;
    for (std::size_t i = 1; i < list.size(); ++i) {
        const FileRecord &a = *list[i - 1];
        const FileRecord &b = *list[i];
        const int order = collator.compare(a.displayName(), b.displayName());
        // Collator first, then the raw file names, then the position the record had before
        // sorting.
        const bool inOrder = order != 0 ? order < 0
            : a.fileName() != b.fileName() ? a.fileName() < b.fileName()
                                           : placeOf[&a] < placeOf[&b];
        QVERIFY2(inOrder, qPrintable(a.displayPath() + QStringLiteral(" before ") + b.displayPath()));
        // Ranks run consecutively along the sorted list, each one more than the record before it.
        QCOMPARE(b.sortRank(), a.sortRank() + 1);
    }
}

void TestResultSort::longListsSortAsComparedOneByOne_data()
{
    QTest::addColumn<qint64>("by");
    QTest::addColumn<int>("count");
    QTest::newRow("name") << qint64(SortKey::Name) << 5000;
    QTest::newRow("size") << qint64(SortKey::Size) << 5000;
    QTest::newRow("date added") << qint64(SortKey::DateAdded) << 5000;
    QTest::newRow("last used") << qint64(SortKey::LastUsed) << 5000;
    QTest::newRow("kind") << qint64(SortKey::Kind) << 5000;
    QTest::newRow("short list, size") << qint64(SortKey::Size) << 300;
}

// A long list is sorted by its keys' digits, a short one by comparing: both
// give the order the keys, then the names, then the list's order give when
// every two records are compared. Ties of every key, equal names in other
// folders, sizes far apart and records without dates are among them.
void TestResultSort::longListsSortAsComparedOneByOne()
{
    QFETCH(qint64, by);
    QFETCH(int, count);

    static const char *const kTypes[] = {"text/plain", "image/png", "application/pdf", "application/zip"};
    const QDateTime base(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    auto table = std::make_shared<CategoryTable>();
    auto &list = table->at(kOther).contents();
    // A fixed seed makes the generated list the same on every run.
    quint64 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 33;
    };
    for (int i = 0; i < count; ++i) {
        FileRecordPtr f = FileRecord::create();
        // Seven folders and 900 names make equal names in different folders common.
        f->setFilePath("/d/" + QByteArray::number(qulonglong(next() % 7)) + "/file"
                       + QByteArray::number(qulonglong(next() % 900)));
        const quint64 sizePick = next() % 4;
        // A quarter of sizes fall in 0 to 4 so they tie often, a quarter go up to 99999, and half
        // are large values shifted left by 10.
        f->setFileSize(sizePick == 0   ? qint64(next() % 5)
                       : sizePick == 1 ? qint64(next() % 100000)
                                       : qint64(next()) << 10);
        // Records whose draw is 0 get no dates at all, which tests where undated records land.
        if (next() % 10 != 0) {
            f->setCreateTime(base.addSecs(-qint64(next() % 500) * 3600));
            f->setLastAccessTime(base.addMSecs(-qint64(next() % 100000000000ULL)));
        }
        f->setFileType(kTypes[next() % 4]);
        list.push_back(f);
    }
    // Name ranks are assigned once here; sortIfRanked uses them as the final tie-break.
    NameRanks::rankTable(*table, QLocale(QLocale::English));
    const auto dateKey = [](const QDateTime &when) {
        // An invalid date maps to the largest qint64, which puts undated records after every dated
        // one.
        return when.isValid() ? when.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    };
    // The reference order: the key's own comparison, then sortRank, which stands for natural name
    // order and, through it, the earlier order.
    const auto before = [by, &dateKey](const FileRecordPtr &a, const FileRecordPtr &b) {
        switch (SortKey::of(by)) {
        case SortKey::Size:
            if (a->fileSize() != b->fileSize())
                return a->fileSize() > b->fileSize();
            break;
        case SortKey::DateAdded:
            if (dateKey(a->createTime()) != dateKey(b->createTime()))
                return dateKey(a->createTime()) < dateKey(b->createTime());
            break;
        case SortKey::LastUsed:
            if (dateKey(a->lastAccessTime()) != dateKey(b->lastAccessTime()))
                return dateKey(a->lastAccessTime()) < dateKey(b->lastAccessTime());
            break;
        case SortKey::Kind:
            if (const int order = std::strcmp(a->fileType().constData(), b->fileType().constData()); order != 0)
                return order < 0;
            break;
        case SortKey::Name:
            break;
        }
        return a->sortRank() < b->sortRank();
    };
    std::vector<FileRecordPtr> expected = list;
    // stable_sort with the reference comparator gives the order a compare-every-pair sort would
    // produce.
    std::stable_sort(expected.begin(), expected.end(), before);
    // sortIfRanked returns true when it sorted, which it can only do here because every record is
    // ranked.
    QVERIFY(ListOrder::sortIfRanked(list, by));
    QCOMPARE(pathsOf(list), pathsOf(expected));

    // A record without a rank: nothing moves, and the answer says so.
    FileRecordPtr unranked = FileRecord::create();
    unranked->setFilePath("/d/new");
    list.insert(list.begin() + std::ptrdiff_t(list.size() / 2), unranked);
    const QList<QByteArray> unsorted = pathsOf(list);
    // (by + 1) % kCount picks a different key; with one unranked record the call returns false and
    // leaves the list untouched.
    QVERIFY(!ListOrder::sortIfRanked(list, (by + 1) % SortKey::kCount));
    QCOMPARE(pathsOf(list), unsorted);
}

// Runs the slots under QCoreApplication, with no GUI application needed.
QTEST_GUILESS_MAIN(TestResultSort)

// Whatever the key, Duplicates lists each group's copies together, groups
// most reclaimable first; inside a group the key orders, the dates newest
// first. Chosen while the search runs or afterwards, the order is the same.
void TestResultSort::duplicatesKeepTheirGroupsInEveryOrder_data()
{
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::newRow("name") << qint64(SortKey::Name)
                          << QList<QByteArray>{"b2.bin", "B10.bin", "a-copy.txt", "m.txt", "Z report.md", "c.png", "d.png"};
    // The name row puts b2.bin before B10.bin because 2 sorts before 10 by value.
    QTest::newRow("size: equal in a group, so by name")
        << qint64(SortKey::Size)
        << QList<QByteArray>{"b2.bin", "B10.bin", "a-copy.txt", "m.txt", "Z report.md", "c.png", "d.png"};
    QTest::newRow("date added, newest first, undated last")
        << qint64(SortKey::DateAdded)
        << QList<QByteArray>{"b2.bin", "B10.bin", "Z report.md", "a-copy.txt", "m.txt", "c.png", "d.png"};
    QTest::newRow("last used, newest first")
        << qint64(SortKey::LastUsed)
        << QList<QByteArray>{"B10.bin", "b2.bin", "a-copy.txt", "m.txt", "Z report.md", "c.png", "d.png"};
    QTest::newRow("kind, then name")
        << qint64(SortKey::Kind)
        << QList<QByteArray>{"B10.bin", "b2.bin", "Z report.md", "a-copy.txt", "m.txt", "c.png", "d.png"};
}

void TestResultSort::duplicatesKeepTheirGroupsInEveryOrder()
{
    QFETCH(qint64, key);
    QFETCH(QList<QByteArray>, names);
    const DuplicateTables fixture;
    ResultList results;
    results.setTable(fixture.table, SortKey::defaults());
    results.selectCategory(CategoryTable::Duplicates);
    // Marks a duplicate search as under way, so the key below is chosen before any groups arrive.
    results.setDuplicateSearchProgress(0, 0);
    results.setSortIndex(key);
    // Taking in the groups resets the contents exactly once.
    QSignalSpy reset(&results, &ResultList::contentsReset);
    results.setDuplicates(fixture.groups);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(DuplicateTables::namesOf(results.contents()), names);
    // Switching to another key and back must give the same order as choosing it while the search
    // ran.
    results.setSortIndex(key == SortKey::Name ? SortKey::Size : SortKey::Name);
    results.setSortIndex(key);
    QCOMPARE(DuplicateTables::namesOf(results.contents()), names);
    // The other lists keep their own order: dates oldest first.
    results.selectCategory(kOther);
    results.setSortIndex(SortKey::DateAdded);
    QCOMPARE(DuplicateTables::namesOf(results.contents()).first(), QByteArray("m.txt"));
}

// A search of Duplicates shows the matching copies in their groups' order,
// and clearing it brings every copy back into its group.
void TestResultSort::duplicatesSearchThenClearKeepsTheGroups()
{
    const DuplicateTables fixture;
    ResultList results;
    results.setTable(fixture.table, SortKey::defaults());
    results.selectCategory(CategoryTable::Duplicates);
    results.setSortIndex(SortKey::Size);
    // The search starts before the groups exist.
    results.beginSearch(QStringLiteral("b"));
    // The groups arrive while the search is on: it still applies.
    results.setDuplicates(fixture.groups);
    QCOMPARE(DuplicateTables::namesOf(results.contents()), (QList<QByteArray>{"b2.bin", "B10.bin"}));
    results.beginSearch(QStringLiteral("."));
    results.beginSearch(QStringLiteral("t"));
    // Going from "." to "t" refilters the whole of Duplicates, not just what "." had left.
    QCOMPARE(DuplicateTables::namesOf(results.contents()), (QList<QByteArray>{"a-copy.txt", "m.txt", "Z report.md"}));
    results.beginSearch(QString());
    // Cleared, every copy returns to its group, in the same order as the size row.
    QCOMPARE(DuplicateTables::namesOf(results.contents()),
             (QList<QByteArray>{"b2.bin", "B10.bin", "a-copy.txt", "m.txt", "Z report.md", "c.png", "d.png"}));
}

// Removed copies leave their groups; a copy left alone leaves Duplicates,
// listed or hidden by its search, and stays in its other lists as it was.
void TestResultSort::removedCopiesLeaveTheirGroups_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<QByteArray>>("gone");
    QTest::addColumn<QList<QByteArray>>("duplicates");
    // The number of duplicate groups expected after the removal.
    QTest::addColumn<int>("groups");
    QTest::newRow("one of three: the group stays")
        << QString() << QList<QByteArray>{"m.txt"}
        << QList<QByteArray>{"B10.bin", "b2.bin", "a-copy.txt", "Z report.md", "c.png", "d.png"} << 3;
    QTest::newRow("one of two: the other leaves Duplicates")
        << QString() << QList<QByteArray>{"b2.bin"}
        << QList<QByteArray>{"a-copy.txt", "m.txt", "Z report.md", "c.png", "d.png"} << 2;
    QTest::newRow("the copy left alone is hidden by the search")
        << QStringLiteral("b2") << QList<QByteArray>{"b2.bin"}
        << QList<QByteArray>{"a-copy.txt", "m.txt", "Z report.md", "c.png", "d.png"} << 2;
    // d.png leaves c.png alone and B10.bin leaves b2.bin alone, so both leave Duplicates;
    // a-copy.txt leaves m.txt and Z report.md as the one group left.
    QTest::newRow("two groups lose a copy each")
        << QString() << QList<QByteArray>{"d.png", "B10.bin", "a-copy.txt"}
        << QList<QByteArray>{"m.txt", "Z report.md"} << 1;
}

void TestResultSort::removedCopiesLeaveTheirGroups()
{
    QFETCH(QString, search);
    QFETCH(QList<QByteArray>, gone);
    QFETCH(QList<QByteArray>, duplicates);
    QFETCH(int, groups);
    const DuplicateTables fixture;
    ResultList results;
    results.setTable(fixture.table, SortKey::defaults());
    results.setDuplicates(fixture.groups);
    results.selectCategory(CategoryTable::Duplicates);
    // Last-used order puts B10.bin before b2.bin, which the expected lists keep.
    results.setSortIndex(SortKey::LastUsed);
    // A non-empty search can hide a copy that is left alone; it must still leave Duplicates.
    results.beginSearch(search);
    // Checked copies stay as they are, wherever they stay.
    fixture.named("B10.bin")->setIsChecked(1);
    std::vector<FileRecord *> records;
    for (const QByteArray &name : gone)
        records.push_back(fixture.named(name).get());
    // Other's size is taken before the removal to count what leaves it.
    const std::size_t before = fixture.table->at(kOther).contents().size();
    results.removeRecords(records);
    // Clearing the search first means the comparison sees every copy still listed, hidden or not.
    results.beginSearch(QString());
    QCOMPARE(DuplicateTables::namesOf(results.contents()), duplicates);
    QCOMPARE(int(results.duplicates()->groups().size()), groups);
    // Every removed record leaves Other too, so its size drops by exactly the number removed.
    QCOMPARE(fixture.table->at(kOther).contents().size(), before - std::size_t(gone.size()));
    if (const FileRecordPtr kept = fixture.named("B10.bin"))
        QCOMPARE(kept->isChecked(), qint64(1));
}

#include "tst_resultsort.moc"
