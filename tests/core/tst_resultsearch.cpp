#include "results/ResultList.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace tarnwick;

namespace {

constexpr qint64 kOther = CategoryTable::Other;
constexpr qint64 kRecent = CategoryTable::Recent;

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
    ResultList::sort(table->at(kOther).contents(), 0);
    return table;
}

QList<QByteArray> namesOf(const std::vector<FileRecordPtr> &list)
{
    QList<QByteArray> names;
    for (const auto &f : list)
        names.append(f->fileName().toByteArray());
    return names;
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
};

void TestResultSearch::search_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QByteArray>>("listed");

    const QList<QByteArray> pdfs{"report.pdf", "REPORT.PDF", "notes.txt"};
    QTest::newRow("capitals find small letters") << pdfs << "PDF" << QList<QByteArray>{"REPORT.PDF", "report.pdf"};
    QTest::newRow("small letters find capitals") << pdfs << "pdf" << QList<QByteArray>{"REPORT.PDF", "report.pdf"};
    const QList<QByteArray> cafes{"cafe.txt", "caf\xc3\xa9.txt"};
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
    QTest::newRow("not UTF-8: the decodable rest")
        << QList<QByteArray>{"caf\xe9-Menu.pdf", "bistro.pdf"} << "menu" << QList<QByteArray>{"caf\xe9-Menu.pdf"};
    QTest::newRow("Chinese") << QList<QByteArray>{"\xe7\x85\xa7\xe7\x89\x87.jpg", "\xe6\x96\x87\xe4\xbb\xb6.pdf"}
                             << QString::fromUtf8("\xe7\x85\xa7") << QList<QByteArray>{"\xe7\x85\xa7\xe7\x89\x87.jpg"};
    QTest::newRow("ASCII capitals beside Chinese")
        << QList<QByteArray>{"IMG_\xe7\x85\xa7.JPG", "img.png"} << QString::fromUtf8("img_\xe7\x85\xa7")
        << QList<QByteArray>{"IMG_\xe7\x85\xa7.JPG"};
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

    QCOMPARE(namesOf(other.contents()), listed);
    QCOMPARE(other.browsing().keyWord(), text.toLower());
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
    QTest::newRow("by name") << qint64(0) << QStringList{"b", ""} << qint64(-1) << byName;
    QTest::newRow("by size") << qint64(1) << QStringList{"b", ""} << qint64(-1) << bySize;
    QTest::newRow("narrowed, widened, cleared") << qint64(0) << QStringList{"x", "", "c", "", "a", ""}
                                                << qint64(-1) << byName;
    QTest::newRow("widened while searching") << qint64(1) << QStringList{"c", "b"} << qint64(-1)
                                             << QList<QByteArray>{"b", "B"};
    QTest::newRow("sort changed while hidden") << qint64(0) << QStringList{"a", ""} << qint64(1) << bySize;
}

void TestResultSearch::clearedSearchReturnsHiddenRecordsSorted()
{
    QFETCH(qint64, sortIndex);
    QFETCH(QStringList, texts);
    QFETCH(qint64, sortWhileHidden);
    QFETCH(QList<QByteArray>, listed);

    auto table = std::make_shared<CategoryTable>();
    table->at(kOther).contents() = {record("c", 2), record("b", 4), record("a", 1), record("B", 3)};
    ResultList::sort(table->at(kOther).contents(), sortIndex);
    ResultList list;
    list.setTable(table, sortIndex);
    list.selectCategory(kOther);
    for (const QString &text : texts) {
        list.beginSearch(text);
        if (sortWhileHidden >= 0 && text != QString()) {
            list.setSortIndex(sortWhileHidden);
        }
    }
    QCOMPARE(namesOf(list.contents()), listed);
}

void TestResultSearch::searchLeavesOtherCategoriesAlone()
{
    auto table = tableOf({"alpha.txt", "beta.txt", "gamma.txt"});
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
    table->at(kRecent).contents().assign(other.rbegin(), other.rend());
    ResultList first;
    ResultList second;
    first.setTable(table, 0);
    second.setTable(table, 0);
    first.selectCategory(kOther);
    second.selectCategory(kRecent);
    for (int round = 0; round < 2; ++round) {
        first.beginSearch(QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
        second.beginSearch(QString::fromUtf8("r\xc3\xa9sum"));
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
    QCOMPARE(about.count(), 3);
    QCOMPARE(reset.count(), 3);
    QCOMPARE(rows.count(), 2);
}

QTEST_GUILESS_MAIN(TestResultSearch)
#include "tst_resultsearch.moc"
