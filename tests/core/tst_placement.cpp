/*
 * Checks how CategoryTable files records into its thirteen lists: a placed record goes into its
 * type list, then into whichever size, date and empty-folder lists its size, ages, kind and
 * thresholds call for. makeRecord builds records with times measured back from the fixed kNow, so
 * every age is exact. Thresholds come from SettingsRecord, reset before each test function, and a
 * table keeps the ones it was made with. Further tests cover whole-day counting, the two sort
 * orders applied after a scan, and the titles and icons of the lists.
 */
#include "scan/CategoryTable.h"
#include "scan/ItemMeasurements.h"
#include "settings/SettingsRecord.h"

#include "TestSupport.h"
#include "desktop/FileTypes.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <string_view>

using namespace tarnwick;

using namespace TestSupport;

namespace {

// A fixed moment in UTC, so every age below is the same on any machine and day.
const QDateTime kNow = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// Fractions count: 1.5 days is 129,600,000 ms before kNow.
QDateTime daysAgo(double days)
{
    return kNow.addMSecs(-static_cast<qint64>(days * 86400.0 * 1000.0));
}

// Paths are /dl/name. A folder gets the folder type, anything else the type its file name gives.
FileRecordPtr makeRecord(const QByteArray &name, qint64 size, const QDateTime &created, const QDateTime &lastUsed,
                         bool folder = false)
{
    auto f = FileRecord::create();
    f->setFilePath("/dl/" + name);
    f->setFileSize(size);
    f->setFileType(folder ? FileTypes::kFolderType : FileTypes::internType(FileTypes::typeForFileName(name)));
    f->setCreateTime(created);
    f->setLastAccessTime(lastUsed);
    return f;
}

// The lists that hold f, in table order.
QList<qint64> placesOf(const CategoryTable &table, const FileRecordPtr &f)
{
    // Compares by pointer, so only this record counts, not another of the same name. Places come
    // as contentType values in table order.
    QList<qint64> places;
    for (const auto &category : table.categories())
        for (const auto &record : category->contents())
            if (record == f)
                places.append(category->contentType());
    return places;
}

} // namespace

// Slots ending in _data supply rows, and QTest calls the matching slot once per row, with QFETCH
// reading that row's columns.
class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void placement_data();
    void placement();
    void thresholdsFollowTheSettings_data();
    void thresholdsFollowTheSettings();
    void thresholdsAreFixedWhenTheTableIsMade();
    void rootsAreNeverListed();
    void emptyFolderTestCountsHiddenEntries();
    void daysOf_data();
    void daysOf();
    void sortAfterScan();
    void sortLongNamesAndTies();
    void sortByNameIsByteOrderInEveryList_data();
    void sortByNameIsByteOrderInEveryList();
    void tableOrderAndTitles();
};

// QTest calls init before every test function, so settings changed by one test start from the
// defaults in the next.
void TestPlacement::init()
{
    SettingsRecord::setStore(std::make_shared<SettingsRecord>()); // defaults: 20 MB, 5 KB, 90 and 360 days
}

// Each row lists every place the record must end up, type list first. Under the defaults, above
// 20,000,000 bytes is large and below 5,000 is small, so both exact limits are neither.
void TestPlacement::placement_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<double>("createdDaysAgo");
    QTest::addColumn<double>("lastUsedDaysAgo");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("emptyHint");
    QTest::addColumn<QList<qint64>>("places");

    using P = QList<qint64>;
    QTest::newRow("photo added 10 days ago") << QByteArray("photo.JPG") << qint64(3000000) << 10.0 << 10.0 << false
                                             << false << P{CategoryTable::Images, CategoryTable::Recent};
    QTest::newRow("exactly miniSize is not large") << QByteArray("a.zip") << qint64(20000000) << 100.0 << 100.0
                                                   << false << false << P{CategoryTable::Archives};
    QTest::newRow("one byte over miniSize") << QByteArray("a.zip") << qint64(20000001) << 100.0 << 100.0 << false
                                            << false << P{CategoryTable::Archives, CategoryTable::LargeFiles};
    QTest::newRow("exactly smallerSize is not small") << QByteArray("a.mp3") << qint64(5000) << 100.0 << 100.0
                                                      << false << false << P{CategoryTable::Music};
    QTest::newRow("one byte under smallerSize") << QByteArray("a.mp3") << qint64(4999) << 100.0 << 100.0 << false
                                                << false << P{CategoryTable::Music, CategoryTable::SmallFiles};
    // A hidden name stays out of Recent and Old Files, although it was used a day ago and created
    // 400 days ago.
    QTest::newRow("hidden file never in date groups")
        << QByteArray(".profile") << qint64(100) << 400.0 << 1.0 << false << false
        << P{CategoryTable::Other, CategoryTable::SmallFiles};
    // The hint says the walk found the folder empty, so this two-day-old folder goes to Folders,
    // Recent and Empty Folders.
    QTest::newRow("empty subfolder") << QByteArray("new") << qint64(0) << 2.0 << 2.0 << true << true
                                     << P{CategoryTable::Folders, CategoryTable::Recent,
                                          CategoryTable::EmptyFolders};
    QTest::newRow("big folder is never a large file")
        << QByteArray("unpacked") << qint64(900000000) << 500.0 << 500.0 << true << false
        << P{CategoryTable::Folders, CategoryTable::OldFiles};
    // daysOf gives 90 here, and Recent needs fewer than 90 whole days; 89.9 gives 89 and is
    // recent. Likewise 360.5 gives 360, which is not old, while 361 is.
    QTest::newRow("90 days and an hour is not recent")
        << QByteArray("clip.mkv") << qint64(10000) << 90.05 << 90.05 << false << false << P{CategoryTable::Movies};
    QTest::newRow("just under 90 days is recent") << QByteArray("clip.mkv") << qint64(10000) << 89.9 << 89.9 << false
                                                  << false << P{CategoryTable::Movies, CategoryTable::Recent};
    QTest::newRow("360 days and a bit is not old yet")
        << QByteArray("doc.pdf") << qint64(10000) << 360.5 << 360.5 << false << false << P{CategoryTable::PDFDocuments};
    QTest::newRow("361 days is old") << QByteArray("doc.pdf") << qint64(10000) << 361.0 << 361.0 << false << false
                                     << P{CategoryTable::PDFDocuments, CategoryTable::OldFiles};
    // Recent follows the last use and Old Files the creation, so one record can be in both.
    QTest::newRow("recently used, created long ago")
        << QByteArray("notes.txt") << qint64(10000) << 800.0 << 3.0 << false << false
        << P{CategoryTable::Other, CategoryTable::Recent, CategoryTable::OldFiles};
    // Both dates equal kNow, giving 0 days, which is recent.
    QTest::newRow("no dates known: now") << QByteArray("x.tar.gz") << qint64(10000) << 0.0 << 0.0 << false << false
                                         << P{CategoryTable::Archives, CategoryTable::Recent};
    // No list takes .DS_Store, so appendFile returns -1 and the table stays empty.
    QTest::newRow(".DS_Store is dropped") << QByteArray(".DS_Store") << qint64(10) << 1.0 << 1.0 << false << false
                                          << P{};
}

void TestPlacement::placement()
{
    QFETCH(QByteArray, name);
    QFETCH(qint64, size);
    QFETCH(double, createdDaysAgo);
    QFETCH(double, lastUsedDaysAgo);
    QFETCH(bool, folder);
    QFETCH(bool, emptyHint);
    QFETCH(QList<qint64>, places);

    CategoryTable table;
    const auto f = makeRecord(name, size, daysAgo(createdDaysAgo), daysAgo(lastUsedDaysAgo), folder);
    // Only folders pass the emptiness hint; files get nullopt.
    const qint64 placed = table.appendFile(f, kNow, folder ? std::optional<bool>(emptyHint) : std::nullopt);
    // appendFile returns the type list, which is the first place, or -1 when the record is
    // dropped.
    QCOMPARE(placed, places.isEmpty() ? qint64(-1) : places.first());
    QCOMPARE(placesOf(table, f), places);
    QCOMPARE(table.isEmptyInEveryCategory(), places.isEmpty());
}

// Per the row names, large index 3 means a 100 MB limit, large index 0 a 5 MB one, and small index
// 3 a 100 KB one, under which 99,999 bytes is small.
void TestPlacement::thresholdsFollowTheSettings_data()
{
    QTest::addColumn<qint64>("largeIndex");
    QTest::addColumn<qint64>("smallIndex");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<qint64>>("places");
    using P = QList<qint64>;
    QTest::newRow("100 MB limit, 60 MB file") << qint64(3) << qint64(0) << qint64(60000000) << P{CategoryTable::Other};
    QTest::newRow("5 MB limit, 6 MB file") << qint64(0) << qint64(0) << qint64(6000000)
                                          << P{CategoryTable::Other, CategoryTable::LargeFiles};
    QTest::newRow("100 KB small limit") << qint64(1) << qint64(3) << qint64(99999)
                                        << P{CategoryTable::Other, CategoryTable::SmallFiles};
}

void TestPlacement::thresholdsFollowTheSettings()
{
    QFETCH(qint64, largeIndex);
    QFETCH(qint64, smallIndex);
    QFETCH(qint64, size);
    QFETCH(QList<qint64>, places);
    SettingsRecord::store()->setLargeMinSizeIndex(largeIndex);
    SettingsRecord::store()->setSmallerMaxIndex(smallIndex);
    // The table takes its thresholds from the store after the setters have run.
    CategoryTable table(SettingsRecord::store()->scanThresholds());
    const auto f = makeRecord("blob.bin", size, daysAgo(100), daysAgo(100));
    table.appendFile(f, kNow);
    QCOMPARE(placesOf(table, f), places);
}

// The changes below come after the table copied its thresholds, so the second record must be
// placed like the first.
void TestPlacement::thresholdsAreFixedWhenTheTableIsMade()
{
    // Defaults: Large Files above 20 MB, Recent within 90 days.
    CategoryTable table(SettingsRecord::store()->scanThresholds());
    const auto before = makeRecord("a.bin", 30'000'000, daysAgo(100), daysAgo(60));
    table.appendFile(before, kNow);
    // The preferences change while the scan runs: its later items keep its rules.
    SettingsRecord::store()->setLargeMinSizeIndex(3);
    SettingsRecord::store()->setLastAccessedIndex(2);
    const auto after = makeRecord("b.bin", 30'000'000, daysAgo(100), daysAgo(60));
    table.appendFile(after, kNow);
    // Under the defaults, a 30 MB file used 60 days ago is large and recent, and at 100 days since
    // creation it is not old.
    const QList<qint64> places{CategoryTable::Other, CategoryTable::Recent, CategoryTable::LargeFiles};
    QCOMPARE(placesOf(table, before), places);
    QCOMPARE(placesOf(table, after), places);
}

void TestPlacement::rootsAreNeverListed()
{
    // A scan folder itself is never placed, but a folder below it is.
    CategoryTable table;
    table.setScanFolders({"/dl/a", "/dl/b"});
    const auto root = makeRecord("a", 0, daysAgo(1), daysAgo(1), true);
    const auto sub = makeRecord("c", 0, daysAgo(1), daysAgo(1), true);
    sub->setFilePath("/dl/a/c");
    QCOMPARE(table.appendFile(root, kNow, true), qint64(-1));
    QCOMPARE(table.appendFile(sub, kNow, true), qint64(CategoryTable::Folders));
    QVERIFY(placesOf(table, root).isEmpty());
    // Folders, Recent and Empty Folders: it is one day old and the hint is true.
    QCOMPARE(placesOf(table, sub).size(), 3);
}

// With no hint, the table has to look at the folder on disk. A folder holding only a .DS_Store is
// not empty, although .DS_Store itself is never listed.
void TestPlacement::emptyFolderTestCountsHiddenEntries()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(makeDir(root + "/empty"));
    QVERIFY(makeDir(root + "/dsstore"));
    QVERIFY(writeFile(root + "/dsstore/.DS_Store", 10));

    CategoryTable table;
    auto empty = makeRecord("empty", 0, daysAgo(500), daysAgo(500), true);
    empty->setFilePath(root + "/empty");
    auto dsstore = makeRecord("dsstore", 4096, daysAgo(500), daysAgo(500), true);
    dsstore->setFilePath(root + "/dsstore");
    // Without a hint from the walk, the folder is listed.
    table.appendFile(empty, kNow);
    table.appendFile(dsstore, kNow);
    QCOMPARE(placesOf(table, empty), (QList<qint64>{CategoryTable::Folders, CategoryTable::OldFiles,
                                                    CategoryTable::EmptyFolders}));
    // Both are 500 days old, hence Old Files; only the truly empty folder is in Empty Folders.
    QCOMPARE(placesOf(table, dsstore), (QList<qint64>{CategoryTable::Folders, CategoryTable::OldFiles}));
}

// Whole days, truncated toward zero: 1.5 gives 1, 90 days and an hour gives 90, and 2.5 days in
// the future gives -2, not -3.
void TestPlacement::daysOf_data()
{
    QTest::addColumn<double>("ago");
    QTest::addColumn<qint64>("days");
    QTest::newRow("now") << 0.0 << qint64(0);
    QTest::newRow("1.5 days") << 1.5 << qint64(1);
    QTest::newRow("89.9 days") << 89.9 << qint64(89);
    QTest::newRow("90 days and an hour") << 90.0 + 1.0 / 24 << qint64(90);
    QTest::newRow("future") << -2.5 << qint64(-2);
}

void TestPlacement::daysOf()
{
    QFETCH(double, ago);
    QFETCH(qint64, days);
    QCOMPARE(ItemMeasurements::daysOf(daysAgo(ago), kNow), days);
}

// All three land in Other and, being under 5,000 bytes, in Small Files too.
void TestPlacement::sortAfterScan()
{
    CategoryTable table;
    for (auto [name, size] : {std::pair<const char *, qint64>{"b", 5}, {"B", 9}, {"a", 1}})
        table.appendFile(makeRecord(name, size, daysAgo(100), daysAgo(100)), kNow);
    auto names = [&] {
        QByteArrayList list;
        for (const auto &f : table.at(CategoryTable::Other).contents())
            list << f->fileName().toByteArray();
        return list;
    };
    // Order 0 sorts by name bytes, so "B" (0x42) comes before the lower-case names.
    table.sortAllCategoriesAfterScan(0);
    QCOMPARE(names(), (QByteArrayList{"B", "a", "b"}));
    // Order 1 sorts by size, largest first: 9, 5, 1.
    table.sortAllCategoriesAfterScan(1);
    QCOMPARE(names(), (QByteArrayList{"B", "b", "a"}));
    // Small Files is sorted too.
    QCOMPARE(table.at(CategoryTable::SmallFiles).contents().front()->fileSize(), 9);
}

void TestPlacement::sortLongNamesAndTies()
{
    CategoryTable table;
    for (auto [name, size] : {std::pair<const char *, qint64>{"download-2.zip", 7}, {"download-10.zip", 7},
                              {"download-1.zip", 7}, {"download-1.zip.7z", 3}, {"\xe9t\xe9.zip", 7}})
        table.appendFile(makeRecord(name, size, daysAgo(100), daysAgo(100)), kNow);
    auto names = [&] {
        QByteArrayList list;
        for (const auto &f : table.at(CategoryTable::Archives).contents())
            list << f->fileName().toByteArray();
        return list;
    };
    // "download-1.zip" is a prefix of "download-1.zip.7z", so it comes first. It also precedes
    // "download-10.zip" because '.' (0x2E) is below '0' (0x30), and '1' below '2' puts
    // "download-10.zip" before "download-2.zip".
    table.sortAllCategoriesAfterScan(0);
    // Plain byte order, past the first eight bytes too; bytes above 0x7f after ASCII.
    QCOMPARE(names(), (QByteArrayList{"download-1.zip", "download-1.zip.7z", "download-10.zip", "download-2.zip",
                                      "\xe9t\xe9.zip"}));
    // The one 3-byte archive goes after the four 7-byte ones.
    table.sortAllCategoriesAfterScan(1);
    // Equal sizes keep the order they had.
    QCOMPARE(names(), (QByteArrayList{"download-1.zip", "download-10.zip", "download-2.zip", "\xe9t\xe9.zip",
                                      "download-1.zip.7z"}));
}

// Names alike for exactly 8 or 16 bytes, names that are prefixes of others, repeated names, and
// bytes above 0x7f.
void TestPlacement::sortByNameIsByteOrderInEveryList_data()
{
    QTest::addColumn<QByteArrayList>("names");
    QTest::newRow("eight-byte boundary") << QByteArrayList{"abcdefgh", "abcdefg", "abcdefghi", "abcdefgA", "abcdefgh"};
    QTest::newRow("sixteen-byte boundary")
        << QByteArrayList{"abcdefghijklmnop", "abcdefghijklmnopq", "abcdefghijklmno", "abcdefghijklmnoa",
                          "abcdefghijklmnop", "abcdefghijklmnopa"};
    QTest::newRow("alike past sixteen bytes")
        << QByteArrayList{"Screenshot 2026-12-13 at 10.01.png", "Screenshot 2026-12-13 at 9.59.png",
                          "Screenshot 2026-12-13 at 10.01 (1).png", "Screenshot 2026-12-13 at 10.01.png",
                          "Screenshot 2026-12-13 at 10.0"};
    QTest::newRow("bytes above 0x7f") << QByteArrayList{"\xff", "\x80" "a", "z", "\xe9t\xe9", "Z", "\x80"};

    // Enough records for the sort to share its work between threads, alike in
    // their first bytes and often equal, spread over every list.
    const QByteArrayList stems{"", "a", "download-", "Screenshot 2026-12-13 at ", "abcdefghijklmnop", "\xe9t\xe9-"};
    const QByteArrayList tails{"", "1", "10", "2", ".png", ".mp3", ".zip", ".pdf", " (1).png", "x.mov"};
    QByteArrayList many;
    // Stems cycle every 6 values of i, tails every 60 and middles every 211. For i = 1 the stem is
    // "a", the middle (7919 mod 211) is 112 and the tail is empty, giving "a112".
    for (std::size_t i = 0; many.size() < qsizetype(CategoryTable::kSharedSortRecords) + 3001; ++i) {
        const QByteArray stem = stems[qsizetype(i % 6)];
        const QByteArray middle = QByteArray::number(qulonglong((i * 7919) % 211));
        many << stem + middle + tails[qsizetype((i / 6) % 10)];
    }
    QTest::newRow("large, shared between threads") << many;
}

void TestPlacement::sortByNameIsByteOrderInEveryList()
{
    QFETCH(QByteArrayList, names);
    CategoryTable table;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A distinct folder for each, so equal names are still told apart.
        auto f = makeRecord(names[i], i % 7 == 0 ? 10 : 50'000'000 + i, daysAgo(double(i % 300)), daysAgo(double(i % 3)));
        f->setFilePath("/dl/" + QByteArray::number(i) + '/' + names[i]);
        table.appendFile(f, kNow);
    }
    // The expected order is each list as filled, stable-sorted by bytes. std::string_view compares
    // chars as unsigned, so bytes above 0x7f come after ASCII, and equal names keep their
    // insertion order.
    std::vector<std::vector<FileRecordPtr>> expected;
    for (const auto &category : table.categories()) {
        std::vector<FileRecordPtr> list = category->contents();
        std::stable_sort(list.begin(), list.end(), [](const FileRecordPtr &a, const FileRecordPtr &b) {
            const QByteArrayView x = a->fileName();
            const QByteArrayView y = b->fileName();
            return std::string_view(x.data(), std::size_t(x.size())) < std::string_view(y.data(), std::size_t(y.size()));
        });
        expected.push_back(std::move(list));
    }
    table.sortAllCategoriesAfterScan(0);
    for (std::size_t type = 0; type < expected.size(); ++type) {
        const auto &list = table.categories()[type]->contents();
        QCOMPARE(list.size(), expected[type].size());
        // Compared by pointer, so two equal names swapped still fail.
        for (std::size_t i = 0; i < list.size(); ++i)
            QVERIFY2(list[i] == expected[type][i], qPrintable(QStringLiteral("list %1, place %2: %3 before %4")
                                                                  .arg(type)
                                                                  .arg(i)
                                                                  .arg(list[i]->displayPath(), expected[type][i]->displayPath())));
    }
}

// The index, contentType, title and icon name of each of the 13 lists, all empty in a new table.
void TestPlacement::tableOrderAndTitles()
{
    CategoryTable table;
    QCOMPARE(table.categories().size(), std::size_t(13));
    const char *titles[] = {"Images", "Movies", "Music", "Archives", "Folders", "PDF Documents", "Other",
                            "Recent", "Old Files", "Large Files", "Empty Folders", "Small Files", "Duplicates"};
    const char *icons[] = {"pictures", "movies", "audio", "archive", "folders", "pdf", "other",
                           "recent", "older", "large", "emptyf", "tiny", "duplicates"};
    for (qint64 i = 0; i < 13; ++i) {
        QCOMPARE(table.at(i).contentType(), i);
        QCOMPARE(table.at(i).title(), QString::fromLatin1(titles[i]));
        QCOMPARE(table.at(i).attachImage(), QString::fromLatin1(icons[i]));
        QVERIFY(table.at(i).contents().empty());
    }
}

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
