/*
 * Drives ResultList searches over a CategoryTable and checks how beginSearch splits the selected
 * category's records between contents, which are listed, and tempContents, which hold the hidden
 * rest. Each test builds a table, sorts its Other records by the same index it then passes to
 * setTable, selects a category and types searches. The listed names are compared with what a plain
 * substring test on ResultSearch::fold of each decoded name predicts. Further tests cover
 * switching categories, replacing the table, signal counts, typing keystroke by keystroke, records
 * removed, added or re-sorted between searches, and duplicate groups that are refilled or cleaned
 * up.
 */
#include "results/ResultList.h"

#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace tarnwick;

namespace {

// Category indices as qint64, passed to selectCategory and at(), and cast for listedBytes.
constexpr qint64 kOther = CategoryTable::Other;
constexpr qint64 kRecent = CategoryTable::Recent;

// The default size of 1 makes a category's size equal to its count of listed records.
FileRecordPtr record(const QByteArray &name, qint64 size = 1)
{
    FileRecordPtr f = FileRecord::create();
    f->setFilePath("/home/u/Downloads/" + name);
    f->setFileSize(size);
    return f;
}

// A table whose Other lists these names, by name, and a result list showing it.
std::shared_ptr<CategoryTable> tableOf(const QList<QByteArray> &names)
{
    auto table = std::make_shared<CategoryTable>();
    for (const QByteArray &name : names)
        table->at(kOther).contents().push_back(record(name));
    // Sorted by index 0, the index every caller then passes to setTable, so the table is already
    // in the order the list is told about.
    ResultList::sort(table->at(kOther).contents(), 0);
    return table;
}

// Groups of copies, each set of names one group of the records by those names.
std::shared_ptr<DuplicateGroups> groupsOf(const QMap<QByteArray, FileRecordPtr> &byName,
                                          const QList<QList<QByteArray>> &sets)
{
    // Each set must name at least one record present in byName, because the first name's record
    // supplies the group size through value() and ->fileSize().
    std::vector<DuplicateGroup> groups;
    for (const QList<QByteArray> &set : sets) {
        DuplicateGroup group;
        group.size = byName.value(set[0])->fileSize();
        // Digests differ per group: 32 bytes of 'a' for the first group, 'b' for the second, and
        // so on, so no two groups share one.
        group.digest = QByteArray(32, char('a' + groups.size()));
        for (const QByteArray &name : set)
            group.copies.push_back({byName.value(name), 0, 0});
        groups.push_back(std::move(group));
    }
    return std::make_shared<DuplicateGroups>(std::move(groups));
}

QList<QByteArray> namesOf(const std::vector<FileRecordPtr> &list)
{
    QList<QByteArray> names;
    // Names come out in list order, so comparing namesOf results also checks order unless the
    // caller sorts them.
    for (const auto &f : list)
        names.append(f->fileName().toByteArray());
    return names;
}

// After a search for text over a category holding whole: the listed records
// are those whose names hold the text, and the hidden ones the rest.
void compareSearched(const Category &category, const QString &text, QList<QByteArray> whole)
{
    // The prediction folds both the text and each decoded name with the same fold the list uses,
    // so it shares the list's handling of case and accents.
    const QByteArray key = ResultSearch::fold(text);
    QList<QByteArray> expected;
    for (const QByteArray &name : whole)
        if (ResultSearch::fold(QFile::decodeName(name)).contains(key))
            expected.append(name);
    // Listed order is ignored here; only which records are listed counts.
    QList<QByteArray> listed = namesOf(category.contents());
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(listed, expected);
    // Listed plus hidden must be exactly the whole set, so no record is lost or doubled by the
    // search. whole is taken by value so it can be sorted here.
    QList<QByteArray> all = namesOf(category.contents()) + namesOf(category.tempContents());
    std::sort(all.begin(), all.end());
    std::sort(whole.begin(), whole.end());
    QCOMPARE(all, whole);
}

} // namespace

class TestResultSearch : public QObject
{
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void clearedSearchReturnsHiddenRecordsSorted_data();
    void clearedSearchReturnsHiddenRecordsSorted();
    void searchLeavesOtherCategoriesAlone();
    void rescanClearsSearches();
    void twoListsOverOneTable();
    void oneResetPerKeystroke();
    void typedSearchesListWhatAFreshSearchLists_data();
    void typedSearchesListWhatAFreshSearchLists();
    void searchAfterTheListChanged_data();
    void searchAfterTheListChanged();
    void searchAfterDuplicatesAreRefilled_data();
    void searchAfterDuplicatesAreRefilled();
    void copiesCleanedUpWhileTheSearchRanAreLeftOut_data();
    void copiesCleanedUpWhileTheSearchRanAreLeftOut();
};

void TestResultSearch::search_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QByteArray>>("listed");

    // The listed column is in the table's name order, in which REPORT.PDF comes before report.pdf.
    const QList<QByteArray> pdfs{"report.pdf", "REPORT.PDF", "notes.txt"};
    QTest::newRow("capitals find small letters") << pdfs << "PDF" << QList<QByteArray>{"REPORT.PDF", "report.pdf"};
    QTest::newRow("small letters find capitals") << pdfs << "pdf" << QList<QByteArray>{"REPORT.PDF", "report.pdf"};
    const QList<QByteArray> cafes{"cafe.txt", "caf\xc3\xa9.txt"};
    // The accented rows check that the fold joins case and the composed and decomposed forms of
    // one accent, yet keeps an accented letter apart from its plain one.
    QTest::newRow("\xc3\xa9 does not find a plain e") << cafes << QString::fromUtf8("\xc3\xa9")
                                                     << QList<QByteArray>{"caf\xc3\xa9.txt"};
    QTest::newRow("a plain e does not find \xc3\xa9") << cafes << "cafe" << QList<QByteArray>{"cafe.txt"};
    QTest::newRow("accented capitals fold") << QList<QByteArray>{"\xc3\x89" "COLE.pdf", "ecole.pdf"}
                                            << QString::fromUtf8("\xc3\xa9" "cole")
                                            << QList<QByteArray>{"\xc3\x89" "COLE.pdf"};
    // Re + combining acute: stored decomposed, as some systems name files.
    const QList<QByteArray> decomposed{"Re\xcc\x81sume\xcc\x81.pdf", "Resume.pdf"};
    QTest::newRow("composed search, decomposed name") << decomposed << QString::fromUtf8("r\xc3\xa9sum\xc3\xa9")
                                                      << QList<QByteArray>{"Re\xcc\x81sume\xcc\x81.pdf"};
    QTest::newRow("decomposed search, composed name")
        << QList<QByteArray>{"R\xc3\xa9sum\xc3\xa9.pdf", "Resume.pdf"} << QString::fromUtf8("RE\xcc\x81SUM")
        << QList<QByteArray>{"R\xc3\xa9sum\xc3\xa9.pdf"};
    QTest::newRow("decomposed name, plain search") << decomposed << "resume" << QList<QByteArray>{"Resume.pdf"};
    // A name with a byte that does not decode is still found through the part that does.
    QTest::newRow("not UTF-8: the decodable rest")
        << QList<QByteArray>{"caf\xe9-Menu.pdf", "bistro.pdf"} << "menu" << QList<QByteArray>{"caf\xe9-Menu.pdf"};
    QTest::newRow("Chinese") << QList<QByteArray>{"\xe7\x85\xa7\xe7\x89\x87.jpg", "\xe6\x96\x87\xe4\xbb\xb6.pdf"}
                             << QString::fromUtf8("\xe7\x85\xa7") << QList<QByteArray>{"\xe7\x85\xa7\xe7\x89\x87.jpg"};
    QTest::newRow("ASCII capitals beside Chinese")
        << QList<QByteArray>{"IMG_\xe7\x85\xa7.JPG", "img.png"} << QString::fromUtf8("img_\xe7\x85\xa7")
        << QList<QByteArray>{"IMG_\xe7\x85\xa7.JPG"};
    // Every path holds /home/u/Downloads/, so any match here would mean the path was searched.
    QTest::newRow("the name only, never the path") << pdfs << "downloads" << QList<QByteArray>{};
    QTest::newRow("a space is searched like any letter")
        << QList<QByteArray>{"a b.txt", "ab.txt"} << " " << QList<QByteArray>{"a b.txt"};
}

void TestResultSearch::search()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(QString, text);
    QFETCH(QList<QByteArray>, listed);

    ResultList list;
    list.setTable(tableOf(names), 0);
    list.selectCategory(kOther);
    const Category &other = list.currentCategory();
    // Each keystroke searches again, so the result must not depend on the ones before.
    for (qsizetype typed = 1; typed <= text.size(); ++typed)
        list.beginSearch(text.left(typed));

    // For "PDF" the loop searches "P", "PD" and "PDF" in turn, and only the last result is
    // checked.
    QCOMPARE(namesOf(other.contents()), listed);
    // The stored keyword is the lower-cased text, so "PDF" is kept as "pdf".
    QCOMPARE(other.browsing().keyWord(), text.toLower());
    // Every record is 1 byte, so the category size equals the number listed.
    QCOMPARE(other.size(), qint64(listed.size()));
    // Every record is in exactly one of the two lists.
    QList<QByteArray> all = namesOf(other.contents()) + namesOf(other.tempContents());
    std::sort(all.begin(), all.end());
    std::sort(names.begin(), names.end());
    QCOMPARE(all, names);
}

void TestResultSearch::clearedSearchReturnsHiddenRecordsSorted_data()
{
    QTest::addColumn<qint64>("sortIndex");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<qint64>("sortWhileHidden");
    QTest::addColumn<QList<QByteArray>>("listed");

    // Sizes are 1 for a, 4 for b, 3 for B and 2 for c.
    const QList<QByteArray> byName{"a", "B", "b", "c"}; // natural order; B and b by their bytes
    const QList<QByteArray> bySize{"b", "B", "c", "a"};
    // By size the largest comes first: b 4, B 3, c 2, a 1.
    QTest::newRow("by name") << qint64(0) << QStringList{"b", ""} << qint64(-1) << byName;
    QTest::newRow("by size") << qint64(1) << QStringList{"b", ""} << qint64(-1) << bySize;
    // Searches that list nothing, or other records, in between must still hand every hidden record
    // back in name order once cleared.
    QTest::newRow("narrowed, widened, cleared") << qint64(0) << QStringList{"x", "", "c", "", "a", ""}
                                                << qint64(-1) << byName;
    // "c" hides all but c; "b" then lists b and B, folded for case, in size order 4 then 3, and no
    // clear follows.
    QTest::newRow("widened while searching") << qint64(1) << QStringList{"c", "b"} << qint64(-1)
                                             << QList<QByteArray>{"b", "B"};
    // The sort switches to size while "a" hides b, B and c, so on clearing they must come back in
    // the new order, not the one they left in.
    QTest::newRow("sort changed while hidden") << qint64(0) << QStringList{"a", ""} << qint64(1) << bySize;
}

void TestResultSearch::clearedSearchReturnsHiddenRecordsSorted()
{
    QFETCH(qint64, sortIndex);
    QFETCH(QStringList, texts);
    QFETCH(qint64, sortWhileHidden);
    QFETCH(QList<QByteArray>, listed);

    auto table = std::make_shared<CategoryTable>();
    // Put in unsorted, then sorted by the same index setTable is given.
    table->at(kOther).contents() = {record("c", 2), record("b", 4), record("a", 1), record("B", 3)};
    ResultList::sort(table->at(kOther).contents(), sortIndex);
    ResultList list;
    list.setTable(table, sortIndex);
    list.selectCategory(kOther);
    for (const QString &text : texts) {
        list.beginSearch(text);
        // The sort is applied only after a non-empty text, that is while records are hidden; -1
        // means no sort.
        if (sortWhileHidden >= 0 && text != QString()) {
            list.setSortIndex(sortWhileHidden);
        }
    }
    QCOMPARE(namesOf(list.contents()), listed);
}

void TestResultSearch::searchLeavesOtherCategoriesAlone()
{
    auto table = tableOf({"alpha.txt", "beta.txt", "gamma.txt"});
    // Recent holds the very records Other holds, so a search that touched the records themselves,
    // not just Other's lists, would show here.
    for (const auto &f : table->at(kOther).contents())
        table->at(kRecent).contents().push_back(f);
    ResultList list;
    list.setTable(table, 0);
    list.selectCategory(kOther);
    list.beginSearch(QStringLiteral("BETA"));

    const Category &recent = table->at(kRecent);
    QCOMPARE(namesOf(recent.contents()), (QList<QByteArray>{"alpha.txt", "beta.txt", "gamma.txt"}));
    QVERIFY(recent.tempContents().empty());
    QCOMPARE(recent.browsing().keyWord(), QString());

    // Attached after the search, so only the two selections below are counted.
    QSignalSpy shown(&list, &ResultList::currentCategoryChanged);
    list.selectCategory(kRecent);
    QCOMPARE(list.contents().size(), std::size_t(3));
    list.selectCategory(kOther);
    QCOMPARE(shown.count(), 2);
    // Switching back shows the search as it was, without searching again.
    QCOMPARE(list.currentCategory().browsing().keyWord(), QStringLiteral("beta"));
    QCOMPARE(namesOf(list.contents()), QList<QByteArray>{"beta.txt"});
}

void TestResultSearch::rescanClearsSearches()
{
    ResultList list;
    list.setTable(tableOf({"old-a.txt", "old-b.txt"}), 0);
    list.selectCategory(kOther);
    list.beginSearch(QStringLiteral("a"));

    // A new table drops the old search and its hidden records: "b" finds nothing among the new
    // names, and clearing lists only the new record, none of the old ones.
    list.setTable(tableOf({"new-a.txt"}), 0);
    QCOMPARE(list.currentCategory().browsing().keyWord(), QString());
    list.beginSearch(QStringLiteral("b"));
    QVERIFY(list.contents().empty());
    list.beginSearch(QString());
    QCOMPARE(namesOf(list.contents()), QList<QByteArray>{"new-a.txt"});
}

// The same records searched through two lists: neither may mistake what the
// other learnt about a name for its own.
void TestResultSearch::twoListsOverOneTable()
{
    const QList<QByteArray> names{"Re\xcc\x81sume\xcc\x81.pdf", "\xc3\x89" "t\xc3\xa9.jpg", "plain.txt"};
    auto table = tableOf(names);
    // In another order, so the two lists meet the names in another order.
    const auto &other = table->at(kOther).contents();
    // Recent gets Other's records in reverse order.
    table->at(kRecent).contents().assign(other.rbegin(), other.rend());
    ResultList first;
    ResultList second;
    first.setTable(table, 0);
    second.setTable(table, 0);
    first.selectCategory(kOther);
    second.selectCategory(kRecent);
    // Two rounds, so the second searches with whatever each list kept from the first.
    for (int round = 0; round < 2; ++round) {
        first.beginSearch(QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
        second.beginSearch(QString::fromUtf8("r\xc3\xa9sum"));
        // Each list sees only its own search: the first lists the second name, the second lists
        // the first.
        QCOMPARE(namesOf(first.contents()), QList<QByteArray>{names[1]});
        QCOMPARE(namesOf(second.contents()), QList<QByteArray>{names[0]});
        first.beginSearch(QString());
        second.beginSearch(QString());
    }
}

// A list model resets once per keystroke, however the steps nest.
void TestResultSearch::oneResetPerKeystroke()
{
    ResultList list;
    list.setTable(tableOf({"b", "a"}), 0);
    QSignalSpy about(&list, &ResultList::contentsAboutToBeReset);
    QSignalSpy reset(&list, &ResultList::contentsReset);
    QSignalSpy rows(&list, &ResultList::categoriesChanged);
    list.selectCategory(kOther);
    list.beginSearch(QStringLiteral("a"));
    list.beginSearch(QString());
    // Three calls follow the spies, one selection and two searches, so three resets are expected,
    // each announced beforehand; two category-row changes are expected for them.
    QCOMPARE(about.count(), 3);
    QCOMPARE(reset.count(), 3);
    QCOMPARE(rows.count(), 2);
}

void TestResultSearch::typedSearchesListWhatAFreshSearchLists_data()
{
    QTest::addColumn<qint64>("sortIndex");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<qint64>("sortAfterFirst"); // -1: none

    QTest::newRow("narrowed") << qint64(0) << QStringList{"a", "ap", "apr"} << qint64(-1);
    QTest::newRow("narrowed then widened") << qint64(1) << QStringList{"r", "re", "rep", "re", "r"} << qint64(-1);
    QTest::newRow("replaced") << qint64(0) << QStringList{"x", "q", "2"} << qint64(-1);
    QTest::newRow("cleared between") << qint64(1) << QStringList{"e", "", "o", "or"} << qint64(-1);
    QTest::newRow("widened to nothing") << qint64(0) << QStringList{"rep", "re", "r", ""} << qint64(-1);
    QTest::newRow("accents folded") << qint64(0) << QStringList{"\u00e9", "\u00e9t", "E\u0301T", "\u00e9"}
                                    << qint64(-1);
    QTest::newRow("sorted while searching") << qint64(0) << QStringList{"a", "ap", "a", ""} << qint64(1);
    QTest::newRow("sorted, then narrowed") << qint64(1) << QStringList{"r", "re", "rep"} << qint64(0);
}

// However the search got to its text, keystroke by keystroke, the list shows
// what one search for it shows, in the same order, every record keeps its
// check box, the hidden ones keep the list's order, and the category's bytes
// are those of what is listed.
void TestResultSearch::typedSearchesListWhatAFreshSearchLists()
{
    QFETCH(qint64, sortIndex);
    QFETCH(QStringList, texts);
    QFETCH(qint64, sortAfterFirst);

    QList<QByteArray> names;
    // Twelve stems with three endings give 36 names, and three accented ones bring the total to 39
    // records.
    for (const char *stem : {"april", "report", "Report-final", "apple", "rapport", "zeta", "q2", "x-ray", "Apricot",
                             "reprise", "order", "ore"})
        for (const char *end : {".pdf", " (1).pdf", ".txt"})
            names.append(QByteArray(stem) + end);
    names.append("\xc3\xa9t\xc3\xa9.jpg");
    names.append("E\xcc\x81te\xcc\x81 2.jpg");
    names.append("\xc3\x89TAT.png");
    // Sizes and checks that tell the records apart.
    const auto makeTable = [&names] {
        auto table = std::make_shared<CategoryTable>();
        for (qsizetype i = 0; i < names.size(); ++i) {
            // Sizes run from 1 to 11, e.g. i = 2 gives 1 + 14 % 11 = 4; every third record starts
            // checked.
            FileRecordPtr f = record(names[i], 1 + (i * 7) % 11);
            f->setIsChecked(i % 3 == 0 ? 1 : 0);
            table->at(kOther).contents().push_back(f);
        }
        return table;
    };
    // Clears the search on the given list and returns its whole order, so calling it changes that
    // list.
    const auto wholeOrder = [](ResultList &list) {
        list.beginSearch(QString());
        return namesOf(list.contents());
    };

    auto typedTable = makeTable();
    ResultList::sort(typedTable->at(kOther).contents(), sortIndex);
    ResultList typed;
    typed.setTable(typedTable, sortIndex);
    typed.selectCategory(kOther);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        typed.beginSearch(texts[i]);
        // Sorting after the first keystroke makes the later keystrokes work on a list re-sorted
        // while records were hidden.
        if (i == 0 && sortAfterFirst >= 0)
            typed.setSortIndex(sortAfterFirst);
        // After each keystroke the bytes counted as listed must match the category's own size.
        QCOMPARE(typed.listedBytes(std::size_t(kOther)), typed.currentCategory().size());
    }
    const qint64 finalSort = sortAfterFirst >= 0 ? sortAfterFirst : sortIndex;

    auto freshTable = makeTable();
    // The fresh list starts sorted by the final index and searches once for the last text; this is
    // the reference the typed list must match.
    ResultList::sort(freshTable->at(kOther).contents(), finalSort);
    ResultList fresh;
    fresh.setTable(freshTable, finalSort);
    fresh.selectCategory(kOther);
    fresh.beginSearch(texts.last());

    const Category &got = typed.currentCategory();
    const Category &want = fresh.currentCategory();
    QCOMPARE(namesOf(got.contents()), namesOf(want.contents()));
    QCOMPARE(got.browsing().keyWord(), want.browsing().keyWord());
    QCOMPARE(typed.sortIndex(), finalSort);
    const auto checksOf = [](const std::vector<FileRecordPtr> &list) {
        QList<QByteArray> checked;
        for (const FileRecordPtr &f : list)
            if (f->isChecked() == 1)
                checked.append(f->fileName().toByteArray());
        std::sort(checked.begin(), checked.end());
        return checked;
    };
    // Checks are compared as sorted names for the listed and hidden sides, so any record that lost
    // or swapped its state on the way fails.
    QCOMPARE(checksOf(got.contents()), checksOf(want.contents()));
    QCOMPARE(checksOf(got.tempContents()), checksOf(want.tempContents()));
    QCOMPARE(typed.isSelectAll(), fresh.isSelectAll());

    // The hidden records are in the list's order, as the listed ones are,
    // unless the list was sorted while they were hidden.
    const QList<QByteArray> hidden = namesOf(got.tempContents());
    // The full list's order, taken from fresh once its search is cleared.
    const QList<QByteArray> whole = wholeOrder(fresh);
    QList<QByteArray> wholeHidden;
    for (const QByteArray &name : whole)
        if (hidden.contains(name))
            wholeHidden.append(name);
    // When a sort ran mid-search, the hidden records' order is left unchecked.
    if (sortAfterFirst < 0)
        QCOMPARE(hidden, wholeHidden);
    // Cleared, both show the whole list in its order, and the bytes of all.
    QCOMPARE(wholeOrder(typed), whole);
    QCOMPARE(typed.listedBytes(std::size_t(kOther)), typed.currentCategory().size());
    QVERIFY(typed.currentCategory().tempContents().empty());
}


void TestResultSearch::searchAfterTheListChanged_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<QByteArray>>("gone");
    QTest::addColumn<QString>("after");

    // "r" lists Report.pdf and ore.txt but hides apple.pdf, so this removal takes records from
    // both sides.
    QTest::newRow("a clean-up took listed records")
        << "r" << "remove" << QList<QByteArray>{"apple.pdf", "Report.pdf", "ore.txt"} << "re";
    QTest::newRow("a clean-up took hidden records, then widened")
        << "rep" << "remove" << QList<QByteArray>{"apple.pdf", "zeta.txt", "caf\xe9-menu.pdf"} << "";
    QTest::newRow("a clean-up took hidden records, then another text")
        << "rep" << "remove" << QList<QByteArray>{"apple.pdf", "zeta.txt", "caf\xe9-menu.pdf"} << "a";
    QTest::newRow("sorted by size, then widened") << "e" << "sort" << QList<QByteArray>{} << "";
    QTest::newRow("sorted by size, then another text") << "e" << "sort" << QList<QByteArray>{} << "men";
    QTest::newRow("sorted by size, not UTF-8 names") << "" << "sort" << QList<QByteArray>{} << "menu";
    QTest::newRow("a record came in behind its back") << "a" << "append" << QList<QByteArray>{} << "al";
}

// Whatever changed the list since the last search, a search lists exactly the
// records whose names hold its text: what it knows of the names must still
// be about the records the list holds, in the order it holds them.
void TestResultSearch::searchAfterTheListChanged()
{
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QList<QByteArray>, gone);
    QFETCH(QString, after);

    // Twelve names, including one that does not decode, composed and decomposed accents, and
    // capitals. Sizes 100 - (i * 37) % 97 give e.g. 63 for i = 1 and 86 for i = 3, so a size sort
    // reorders them.
    const QList<QByteArray> names{"apple.pdf", "Report.pdf", "ore.txt", "zeta.txt", "caf\xe9-menu.pdf",
                                  "R\xc3\xa9sum\xc3\xa9.txt", "Re\xcc\x81sume\xcc\x81 2.txt", "MENU.txt",
                                  "reprise.pdf", "x-ray.png", "\xe7\x85\xa7\xe7\x89\x87.jpg", "re\xffport.txt"};
    auto table = std::make_shared<CategoryTable>();
    for (qsizetype i = 0; i < names.size(); ++i)
        table->at(kOther).contents().push_back(record(names[i], 100 - (i * 37) % 97));
    ResultList::sort(table->at(kOther).contents(), 0);
    ResultList list;
    list.setTable(table, 0);
    list.selectCategory(kOther);
    Category &other = list.currentCategory();
    // Each list's names are learnt by a first search.
    list.beginSearch(QStringLiteral("e"));
    list.beginSearch(before);

    QList<QByteArray> left = names;
    if (change == QLatin1String("remove")) {
        std::vector<FileRecord *> records;
        // Records are taken from both sides, so a clean-up can remove listed and hidden records
        // alike.
        for (const auto *side : {&other.contents(), &other.tempContents()})
            for (const FileRecordPtr &f : *side)
                if (gone.contains(f->fileName().toByteArray()))
                    records.push_back(f.get());
        // removeRecords returns how many records it took, which must be one per gone name.
        QCOMPARE(list.removeRecords(records), std::size_t(gone.size()));
        for (const QByteArray &name : gone)
            left.removeOne(name);
    } else if (change == QLatin1String("sort")) {
        list.setSortIndex(SortKey::Size);
    } else {
        // A record is put straight into contents, at the front and out of name order;
        // reloadAfterChanged is what tells the list about it.
        other.contents().insert(other.contents().begin(), record("alpha-new.txt"));
        list.reloadAfterChanged();
        left.append("alpha-new.txt");
    }
    list.beginSearch(after);

    compareSearched(other, after, left);
    // QCOMPARE inside a helper returns only from the helper, so a failure there is checked before
    // going on.
    if (QTest::currentTestFailed())
        return;
    qint64 bytes = 0;
    for (const FileRecordPtr &f : other.contents())
        bytes += f->fileSize();
    // listedBytes must match the sum counted from contents after the change and the new search.
    QCOMPARE(list.listedBytes(kOther), bytes);
}

void TestResultSearch::searchAfterDuplicatesAreRefilled_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("the same text") << "a" << "a";
    QTest::newRow("a longer text") << "a" << "ab";
    QTest::newRow("another text") << "be" << "c";
}

// Duplicates filled anew holds other records: a search over it lists the
// copies of the new groups whose names hold its text, none of the old ones.
void TestResultSearch::searchAfterDuplicatesAreRefilled()
{
    QFETCH(QString, before);
    QFETCH(QString, after);

    const QList<QByteArray> names{"alpha.txt", "alpha copy.txt", "abc.txt", "abc (1).txt", "beta.txt", "beta 2.txt"};
    auto table = std::make_shared<CategoryTable>();
    QMap<QByteArray, FileRecordPtr> byName;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Sizes of 10 * (1 + i / 2) give each pair one size: the alpha pair 10, the abc pair 20,
        // the beta pair 30.
        byName.insert(names[i], record(names[i], 10 * (1 + i / 2)));
        table->at(kOther).contents().push_back(byName.value(names[i]));
    }
    ResultList::sort(table->at(kOther).contents(), 0);
    ResultList list;
    list.setTable(table, 0);
    list.setDuplicates(groupsOf(byName, {{"alpha.txt", "alpha copy.txt"}, {"beta.txt", "beta 2.txt"}}));
    list.selectCategory(CategoryTable::Duplicates);
    // "t" matches every name, so the first search covers all of the first groups' copies.
    list.beginSearch(QStringLiteral("t"));
    list.beginSearch(before);
    const QList<QByteArray> refilled{"abc.txt", "abc (1).txt", "alpha.txt", "alpha copy.txt"};
    // Refilled with the abc and alpha pairs; the beta pair's records leave Duplicates and must not
    // come back through the hidden list.
    list.setDuplicates(groupsOf(byName, {{"abc.txt", "abc (1).txt"}, {"alpha.txt", "alpha copy.txt"}}));
    list.beginSearch(after);

    // The new groups' four names are the whole set: nothing of the beta pair may be listed or
    // hidden.
    compareSearched(list.currentCategory(), after, refilled);
}

void TestResultSearch::copiesCleanedUpWhileTheSearchRanAreLeftOut_data()
{
    QTest::addColumn<QByteArrayList>("gone");           // files a clean-up took while the search ran
    QTest::addColumn<QByteArrayList>("goneFolders");    // folders it took, with what they held
    QTest::addColumn<QByteArrayList>("listed");         // what Duplicates lists then
    QTest::newRow("none") << QByteArrayList{} << QByteArrayList{}
                          << QByteArrayList{"a.txt", "a copy.txt", "unpacked/a (1).txt", "b.txt", "b copy.txt"};
    QTest::newRow("one copy of three") << QByteArrayList{"a copy.txt"} << QByteArrayList{}
                                       << QByteArrayList{"a.txt", "unpacked/a (1).txt", "b.txt", "b copy.txt"};
    // Taking b copy.txt leaves b.txt alone in its group, so that group is dropped.
    QTest::newRow("a group left with one copy goes") << QByteArrayList{"b copy.txt"} << QByteArrayList{}
                                                     << QByteArrayList{"a.txt", "a copy.txt", "unpacked/a (1).txt"};
    QTest::newRow("a copy inside a folder that went")
        << QByteArrayList{} << QByteArrayList{"unpacked"} << QByteArrayList{"a.txt", "a copy.txt", "b.txt", "b copy.txt"};
    // c.txt is in no group, so Duplicates is unchanged.
    QTest::newRow("not a copy") << QByteArrayList{"c.txt"} << QByteArrayList{}
                                << QByteArrayList{"a.txt", "a copy.txt", "unpacked/a (1).txt", "b.txt", "b copy.txt"};
}

// The content search reads the records when it starts; a clean-up may take
// some before its groups come back. Those are left out of the groups, and a
// group left with one copy is no group.
void TestResultSearch::copiesCleanedUpWhileTheSearchRanAreLeftOut()
{
    QFETCH(QByteArrayList, gone);
    QFETCH(QByteArrayList, goneFolders);
    QFETCH(QByteArrayList, listed);

    const QByteArray root = "/home/u/Downloads/";
    const QByteArrayList names{"a.txt", "a copy.txt", "unpacked/a (1).txt", "b.txt", "b copy.txt", "c.txt"};
    auto table = std::make_shared<CategoryTable>();
    QMap<QByteArray, FileRecordPtr> byName;
    for (const QByteArray &name : names) {
        FileRecordPtr f = FileRecord::create();
        f->setFilePath(root + name);
        // The a group's three copies, including unpacked/a (1).txt through its "/a", get 10 bytes;
        // b and c get 20.
        f->setFileSize(name.startsWith("a") || name.contains("/a") ? 10 : 20);
        byName.insert(name, f);
        table->at(kOther).contents().push_back(f);
    }
    ResultList::sort(table->at(kOther).contents(), 0);
    // The groups are found before the clean-up, as a content search that started earlier would
    // have found them.
    const auto found = groupsOf(byName, {{"a.txt", "a copy.txt", "unpacked/a (1).txt"}, {"b.txt", "b copy.txt"}});
    ResultList list;
    list.setTable(table, 0);

    std::vector<FileRecord *> records;
    for (const QByteArray &name : gone)
        records.push_back(byName.value(name).get());
    QSet<QByteArray> folders;
    for (const QByteArray &folder : goneFolders)
        folders.insert(root + folder);
    // Removal runs first, with whole folders given as full paths; setDuplicates must then leave
    // out what was taken.
    list.removeRecords(records, folders);
    list.setDuplicates(found);

    QByteArrayList shown;
    // Paths are cut to the part after root so they compare with the row names.
    for (const FileRecordPtr &f : list.table()->at(CategoryTable::Duplicates).contents())
        shown.append(f->filePath().mid(root.size()));
    std::sort(shown.begin(), shown.end());
    std::sort(listed.begin(), listed.end());
    QCOMPARE(shown, listed);
}

QTEST_GUILESS_MAIN(TestResultSearch)
#include "tst_resultsearch.moc"
