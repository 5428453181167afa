#include "results/TWResultList.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr qint64 kImages = TWCategoryTable::Images;
constexpr qint64 kOther = TWCategoryTable::Other;
constexpr qint64 kLargeFiles = TWCategoryTable::LargeFiles;

KTFileobjPtr record(const QByteArray &name, qint64 state = 0)
{
    KTFileobjPtr f = KTFileobj::create();
    f->setFilePath("/dl/" + name);
    f->setIsChecked(state);
    return f;
}

std::vector<KTFileobjPtr> recordsIn(const QList<qint64> &states)
{
    std::vector<KTFileobjPtr> list;
    for (const qint64 state : states)
        list.push_back(record("f" + QByteArray::number(list.size()), state));
    return list;
}

} // namespace

class TestCheckState : public QObject
{
    Q_OBJECT

private slots:
    void isSeletedAllWithItems_data();
    void isSeletedAllWithItems();
    void selectWithItems_data();
    void selectWithItems();
    void emptyCategoryKeepsTheBoxOff();
    void rowsDriveTheBox();
    void checkedInOneCategoryCheckedInAll();
    void selectAllTakesOnlyWhatASearchShows();
};

void TestCheckState::isSeletedAllWithItems_data()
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

void TestCheckState::isSeletedAllWithItems()
{
    QFETCH(QList<qint64>, states);
    QFETCH(bool, all);
    QCOMPARE(TWResultList::isSeletedAllWithItems(recordsIn(states)), all);
}

void TestCheckState::selectWithItems_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<qint64>("state");
    QTest::newRow("on") << true << qint64(1);
    QTest::newRow("off") << false << qint64(0);
}

void TestCheckState::selectWithItems()
{
    QFETCH(bool, flag);
    QFETCH(qint64, state);
    const std::vector<KTFileobjPtr> list = recordsIn({0, -1, 1});
    TWResultList::selectWithItems(list, flag);
    for (const auto &f : list)
        QCOMPARE(f->isChecked(), state);
}

void TestCheckState::emptyCategoryKeepsTheBoxOff()
{
    auto table = std::make_shared<TWCategoryTable>();
    table->at(kOther).contents() = recordsIn({0});
    TWResultList results;
    results.setTable(table, 0);
    results.selectCategory(kImages);
    QVERIFY(!results.isSelectAll());

    QSignalSpy box(&results, &TWResultList::isSelectAllChanged);
    results.setIsSelectAll(true);
    QVERIFY(!results.isSelectAll());
    // The box toggled itself on; it is told to go back off.
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.front().front().toBool(), false);
    QCOMPARE(table->at(kOther).contents().front()->isChecked(), 0);
}

void TestCheckState::rowsDriveTheBox()
{
    auto table = std::make_shared<TWCategoryTable>();
    table->at(kOther).contents() = recordsIn({0, 0});
    TWResultList results;
    results.setTable(table, 0);
    results.selectCategory(kOther);
    QSignalSpy posted(&results, &TWResultList::TWItemCheckStateChanged);
    KTFileobj &first = *results.contents()[0];
    KTFileobj &second = *results.contents()[1];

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

    results.setIsSelectAll(true);
    QVERIFY(results.isSelectAll());
    QCOMPARE(first.isChecked(), 1);
    results.setIsSelectAll(false);
    QCOMPARE(second.isChecked(), 0);
}

void TestCheckState::checkedInOneCategoryCheckedInAll()
{
    auto table = std::make_shared<TWCategoryTable>();
    const KTFileobjPtr photo = record("holiday.raw");
    table->at(kImages).contents() = {photo, record("small.png")};
    table->at(kLargeFiles).contents() = {photo};
    TWResultList results;
    results.setTable(table, 0);
    results.selectCategory(kLargeFiles);
    results.checkRecord(*results.contents().front(), true);
    QVERIFY(results.isSelectAll());

    results.selectCategory(kImages);
    QCOMPARE(results.contents().front()->isChecked(), 1);
    QVERIFY(!results.isSelectAll());
    results.checkRecord(*results.contents().back(), true);
    QVERIFY(results.isSelectAll());
    results.selectCategory(kLargeFiles);
    results.setIsSelectAll(false);
    results.selectCategory(kImages);
    QCOMPARE(photo->isChecked(), 0);
    QVERIFY(!results.isSelectAll());
}

void TestCheckState::selectAllTakesOnlyWhatASearchShows()
{
    auto table = std::make_shared<TWCategoryTable>();
    table->at(kOther).contents() = {record("a.txt"), record("b.txt", 1), record("c.txt")};
    TWResultList results;
    results.setTable(table, 0);
    results.selectCategory(kOther);
    results.beginSearch(QStringLiteral("A"));
    results.setIsSelectAll(true);
    QVERIFY(results.isSelectAll());

    results.beginSearch(QString());
    QVERIFY(!results.isSelectAll());
    QList<qint64> states;
    for (const auto &f : results.contents())
        states.append(f->isChecked());
    QCOMPARE(states, (QList<qint64>{1, 1, 0}));
}

QTEST_GUILESS_MAIN(TestCheckState)
#include "tst_checkstate.moc"
