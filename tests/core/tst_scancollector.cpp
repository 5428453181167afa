#include "scan/TWCategoryTable.h"
#include "scan/TWItemMeasurements.h"
#include "scan/TWScanCollector.h"
#include "settings/TWStoreObject.h"

#include "TestSupport.h"
#include "platform/FileTypes.h"
#include "platform/KTFileManager_FileHandle.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <thread>

using namespace TestSupport;

namespace {

std::vector<KTFileobjPtr> allRecords(const TWCategoryTable &table)
{
    std::vector<KTFileobjPtr> records;
    for (qint64 type = 0; type <= TWCategoryTable::Other; ++type)
        for (const auto &f : table.at(type).contents())
            records.push_back(f);
    return records;
}

// Three roots of nested folders, together several times more items than the
// walk hands over at once. Answers the roots.
std::vector<QByteArray> makeLargeRoots(const QByteArray &base)
{
    std::vector<QByteArray> roots;
    for (int r = 0; r < 3; ++r) {
        const QByteArray root = base + "/root" + QByteArray::number(r);
        if (!makeDir(root))
            return {};
        for (int d = 0; d < 6; ++d) {
            const QByteArray folder = root + "/dir" + QByteArray::number(d);
            if (!makeDir(folder) || !makeDir(folder + "/inner"))
                return {};
            for (int f = 0; f < 60; ++f) {
                const QByteArray where = f % 3 == 0 ? folder + "/inner" : folder;
                const char *ext = f % 2 ? ".png" : ".mp3";
                if (!writeFile(where + "/f" + QByteArray::number(f) + ext, 100 * (f + 1)))
                    return {};
            }
        }
        roots.push_back(root);
    }
    return roots;
}

} // namespace

class TestScanCollector : public QObject
{
    Q_OBJECT

private slots:
    void init() { TWStoreObject::set_store(std::make_shared<TWStoreObject>()); }
    void folderSizesMatchTheirDefinition();
    void skippedRootReportMakesNoRecordAndNoProgress();
    void severalRootsShareTheProgress();
    void unreadableRootIsReportedAndTheRestScanned();
    void stopEndsTheWholeRun();
    void largeRunsArriveWhole();
    void nothingIsPlacedAfterTheStop_data();
    void nothingIsPlacedAfterTheStop();
};

void TestScanCollector::folderSizesMatchTheirDefinition()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(makeDir(root + "/pkg"));
    QVERIFY(makeDir(root + "/pkg/lib"));
    QVERIFY(makeDir(root + "/pkg/lib/deep"));
    QVERIFY(makeDir(root + "/pkg/empty"));
    QVERIFY(writeFile(root + "/pkg/lib/deep/a.so", 70000));
    QVERIFY(writeFile(root + "/pkg/lib/.hidden", 9000));
    QVERIFY(writeFile(root + "/pkg/readme", 100));
    QVERIFY(writeFile(root + "/pkg/lib/caf\xe9", 5000));
    QVERIFY(::symlink("/usr", (root + "/pkg/lib/usr").constData()) == 0);
    QVERIFY(writeFile(root + "/loose.bin", 12345));

    TWCategoryTable table;
    TWScanEngine engine;
    TWScanCollector collector(table);
    std::atomic<bool> stop{false};
    QVERIFY(collector.scan(engine, {root}, stop).empty());

    const auto records = allRecords(table);
    QCOMPARE(records.size(), std::size_t(10)); // everything but the root
    quint64 expectedTotal = 0;
    for (const auto &f : records) {
        // The sum the walk built equals a fresh measurement of the item.
        QCOMPARE(quint64(f->fileSize()), TWItemMeasurements::itemSizeAtPath(f->filePath()));
        expectedTotal += quint64(f->fileSize());
    }
    QVERIFY(table.at(TWCategoryTable::Folders).contents().size() == 4);
    // The running totals the charts read during a scan match the lists at its end.
    for (qint64 type = 0; type <= TWCategoryTable::Other; ++type)
        QCOMPARE(collector.runningSize(type), table.at(type).size());
    QCOMPARE(table.at(TWCategoryTable::EmptyFolders).contents().size(), std::size_t(1));
    QCOMPARE(table.at(TWCategoryTable::EmptyFolders).contents().front()->fileName().toByteArray(), QByteArray("empty"));
    // The root's own report is dropped from the lists but counts in the running total.
    QCOMPARE(collector.t_size(), expectedTotal + TWItemMeasurements::itemSizeAtPath(root));
    QVERIFY(KTFileManager_FileHandle::removePath(root + "/pkg").ok());
}

void TestScanCollector::skippedRootReportMakesNoRecordAndNoProgress()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(writeFile(root + "/a.pdf", 10));
    QVERIFY(writeFile(root + "/b.png", 10));

    TWCategoryTable table;
    TWScanEngine engine;
    TWScanCollector collector(table);
    collector.setSkippedReportPath(root);
    QList<double> progress;
    collector.setProgressHandler([&](double p, quint64) { progress.append(p); });
    std::atomic<bool> stop{false};
    collector.scan(engine, {root}, stop);
    QCOMPARE(progress, (QList<double>{0.5, 1.0}));
    QCOMPARE(allRecords(table).size(), std::size_t(2));
}

void TestScanCollector::severalRootsShareTheProgress()
{
    QTemporaryDir a;
    QTemporaryDir b;
    const QByteArray rootA = QFile::encodeName(a.path());
    const QByteArray rootB = QFile::encodeName(b.path());
    QVERIFY(makeDir(rootA + "/sub"));
    QVERIFY(writeFile(rootB + "/f.mp3", 10));

    TWCategoryTable table;
    TWScanEngine engine;
    TWScanCollector collector(table);
    QList<double> progress;
    collector.setProgressHandler([&](double p, quint64) { progress.append(p); });
    std::atomic<bool> stop{false};
    collector.scan(engine, {rootA, rootB}, stop);

    // A's empty subfolder, A itself (0.5), then B's file and B (1.0).
    QCOMPARE(progress, (QList<double>{0.5, 0.5, 1.0, 1.0}));
    QCOMPARE(table.at(TWCategoryTable::Folders).contents().size(), std::size_t(1));
    QCOMPARE(table.at(TWCategoryTable::Folders).contents().front()->filePath(), rootA + "/sub");
    QCOMPARE(table.at(TWCategoryTable::Music).contents().size(), std::size_t(1));
}

void TestScanCollector::unreadableRootIsReportedAndTheRestScanned()
{
    QTemporaryDir b;
    const QByteArray rootB = QFile::encodeName(b.path());
    QVERIFY(writeFile(rootB + "/f.mp3", 10));
    TWCategoryTable table;
    TWScanEngine engine;
    TWScanCollector collector(table);
    std::atomic<bool> stop{false};
    const auto failures = collector.scan(engine, {rootB + "/missing", rootB}, stop);
    QCOMPARE(failures.size(), std::size_t(1));
    QCOMPARE(failures.front().errorCode, ENOENT);
    QCOMPARE(table.at(TWCategoryTable::Music).contents().size(), std::size_t(1));
}

void TestScanCollector::stopEndsTheWholeRun()
{
    QTemporaryDir a;
    QTemporaryDir b;
    const QByteArray rootA = QFile::encodeName(a.path());
    const QByteArray rootB = QFile::encodeName(b.path());
    for (const char *name : {"1.mp3", "2.mp3", "3.mp3"})
        QVERIFY(writeFile(rootA + '/' + name, 10));
    QVERIFY(writeFile(rootB + "/other.pdf", 10));

    TWCategoryTable table;
    TWScanEngine engine;
    TWScanCollector collector(table);
    std::atomic<bool> stop{false};
    collector.setProgressHandler([&](double, quint64) { stop = true; }); // stop at the first item
    collector.scan(engine, {rootA, rootB}, stop);
    QCOMPARE(table.at(TWCategoryTable::Music).contents().size(), std::size_t(1));
    QVERIFY(table.at(TWCategoryTable::PDFDocuments).contents().empty()); // the second root is not entered
}

void TestScanCollector::largeRunsArriveWhole()
{
    QTemporaryDir dir;
    const std::vector<QByteArray> roots = makeLargeRoots(QFile::encodeName(dir.path()));
    QCOMPARE(roots.size(), std::size_t(3));

    TWCategoryTable table;
    TWScanEngine engine;
    TWScanCollector collector(table);
    QList<double> progress;
    const auto scanningThread = std::this_thread::get_id();
    bool handlerOnScanningThread = true;
    collector.setProgressHandler([&](double p, quint64) {
        progress.append(p);
        handlerOnScanningThread = handlerOnScanningThread && std::this_thread::get_id() == scanningThread;
    });
    std::atomic<bool> stop{false};
    QVERIFY(collector.scan(engine, roots, stop).empty());

    // Every file and both folder levels, each once; the roots are not listed.
    const auto records = allRecords(table);
    QCOMPARE(records.size(), std::size_t(3 * 6 * (60 + 2)));
    QCOMPARE(table.at(TWCategoryTable::Music).contents().size(), std::size_t(3 * 6 * 30));
    QCOMPARE(table.at(TWCategoryTable::Images).contents().size(), std::size_t(3 * 6 * 30));
    QSet<QByteArray> paths;
    for (const auto &f : records) {
        paths.insert(f->filePath());
        if (f->fileType() == FileTypes::kFolderType) // sums built across hand-over batches and roots
            QCOMPARE(quint64(f->fileSize()), TWItemMeasurements::itemSizeAtPath(f->filePath()));
    }
    QCOMPARE(std::size_t(paths.size()), records.size());

    QVERIFY(handlerOnScanningThread);
    QCOMPARE(progress.size(), qsizetype(3 * (6 * 62 + 1)));
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QCOMPARE(progress.back(), 1.0);
    // The running total counts every report, a folder's sum as well as what it holds.
    quint64 total = 0;
    for (const auto &f : records)
        total += quint64(f->fileSize());
    for (const QByteArray &root : roots)
        total += TWItemMeasurements::itemSizeAtPath(root);
    QCOMPARE(collector.t_size(), total);
}

void TestScanCollector::nothingIsPlacedAfterTheStop_data()
{
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<int>("records");
    QTest::newRow("first item") << 1 << 1;
    QTest::newRow("inside the first hand-over") << 200 << 200;
    QTest::newRow("past the first hand-over") << 700 << 699; // the first root's own report is no record
    QTest::newRow("in the second root") << 373 + 200 << 372 + 200;
}

void TestScanCollector::nothingIsPlacedAfterTheStop()
{
    QFETCH(int, stopAt);
    QFETCH(int, records);
    QTemporaryDir dir;
    const std::vector<QByteArray> roots = makeLargeRoots(QFile::encodeName(dir.path()));
    QCOMPARE(roots.size(), std::size_t(3));

    TWCategoryTable table;
    TWScanEngine engine;
    TWScanCollector collector(table);
    std::atomic<bool> stop{false};
    int seen = 0;
    // The walk runs ahead of the placing; what it found past the stop is dropped.
    collector.setProgressHandler([&](double, quint64) {
        if (++seen == stopAt)
            stop = true;
    });
    collector.scan(engine, roots, stop);
    QCOMPARE(seen, stopAt);
    QCOMPARE(allRecords(table).size(), std::size_t(records));
}

QTEST_GUILESS_MAIN(TestScanCollector)
#include "tst_scancollector.moc"
