/*
 * Drives ScanCollector over real temporary trees and checks what it places in a CategoryTable.
 * Every item but the roots should arrive as one record, folder sums should equal a fresh
 * measurement, and running totals and progress should match. Roots given as duplicates, nested
 * paths, links or missing paths should be normalised. Each test builds its tree and makes a table,
 * an engine and a collector bound to that table. It then runs scan with a stop flag and reads the
 * table afterwards, and scan answers the roots it could not read.
 */
#include "scan/CategoryTable.h"
#include "scan/ItemMeasurements.h"
#include "scan/ScanCollector.h"
#include "settings/SettingsRecord.h"

#include "DeepChains.h"
#include "TestSupport.h"
#include "desktop/FileTypes.h"
#include "fileops/FileOperations.h"

#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <climits>
#include <sys/mount.h>
#include <thread>

using namespace tarnwick;

using namespace TestSupport;

namespace {

// Gathers the records of every category from 0 to CategoryTable::Other, in category order, so
// tests can count and check them together.
std::vector<FileRecordPtr> allRecords(const CategoryTable &table)
{
    std::vector<FileRecordPtr> records;
    for (qint64 type = 0; type <= CategoryTable::Other; ++type)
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
        // Any failed step answers an empty list, which the callers catch by expecting exactly
        // three roots.
        if (!makeDir(root))
            return {};
        for (int d = 0; d < 6; ++d) {
            const QByteArray folder = root + "/dir" + QByteArray::number(d);
            if (!makeDir(folder) || !makeDir(folder + "/inner"))
                return {};
            for (int f = 0; f < 60; ++f) {
                // One file in three (f0, f3, …) goes into inner, and even numbers are .mp3 and odd
                // .png, 30 of each per folder. Each root thus holds 6 × 62 items: 60 files, the
                // folder and its inner.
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
    // Runs before every test, so settings changed by one test never reach the next.
    void init() { SettingsRecord::setStore(std::make_shared<SettingsRecord>()); }
    void folderSizesMatchTheirDefinition();
    void skippedRootReportMakesNoRecordAndNoProgress_data();
    void skippedRootReportMakesNoRecordAndNoProgress();
    void rootsAreNormalised_data();
    void rootsAreNormalised();
    void mountPointIsAListedLeaf_data();
    void mountPointIsAListedLeaf();
    void itemsPastTheLongestPathAreListed();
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
    // A name whose last byte is not valid UTF-8 must still be measured and placed by its bytes.
    QVERIFY(writeFile(root + "/pkg/lib/caf\xe9", 5000));
    // A link to a folder outside the tree becomes one item; nothing under it becomes a record, as
    // the count of ten shows.
    QVERIFY(::symlink("/usr", (root + "/pkg/lib/usr").constData()) == 0);
    QVERIFY(writeFile(root + "/loose.bin", 12345));

    CategoryTable table;
    ScanEngine engine;
    ScanCollector collector(table);
    std::atomic<bool> stop{false};
    QVERIFY(collector.scan(engine, {root}, stop).empty());

    const auto records = allRecords(table);
    // Four folders (pkg, lib, deep, empty) and six other items: a.so, .hidden, readme, the
    // non-UTF-8 name, the link usr and loose.bin.
    QCOMPARE(records.size(), std::size_t(10)); // everything but the root
    quint64 expectedTotal = 0;
    for (const auto &f : records) {
        // The sum the walk built equals a fresh measurement of the item.
        QCOMPARE(quint64(f->fileSize()), ItemMeasurements::itemSizeAtPath(f->filePath()));
        expectedTotal += quint64(f->fileSize());
        // The record names the item the walk saw.
        struct stat sb;
        // lstat rather than stat, so the link usr is compared as the link itself and not as /usr.
        QVERIFY(::lstat(f->filePath().constData(), &sb) == 0);
        QCOMPARE(f->device(), quint64(sb.st_dev));
        QCOMPARE(f->inode(), quint64(sb.st_ino));
    }
    QVERIFY(table.at(CategoryTable::Folders).contents().size() == 4);
    // The running totals the charts read during a scan match the lists at its end.
    for (qint64 type = 0; type <= CategoryTable::Other; ++type)
        QCOMPARE(collector.runningSize(type), table.at(type).size());
    QCOMPARE(table.at(CategoryTable::EmptyFolders).contents().size(), std::size_t(1));
    QCOMPARE(table.at(CategoryTable::EmptyFolders).contents().front()->fileName().toByteArray(), QByteArray("empty"));
    // The root's own report is dropped from the lists but counts in the running total.
    QCOMPARE(collector.totalSize(), expectedTotal + ItemMeasurements::itemSizeAtPath(root));
    // Removed with the project's own call, since QDir-based removal cannot remove names it cannot
    // decode.
    QVERIFY(FileOperations::removePath(root + "/pkg").ok());
}

void TestScanCollector::skippedRootReportMakesNoRecordAndNoProgress_data()
{
    QTest::addColumn<bool>("throughALink"); // the root and the skipped path name a link to the folder
    QTest::newRow("the folder") << false;
    QTest::newRow("a link to the folder") << true;
}

void TestScanCollector::skippedRootReportMakesNoRecordAndNoProgress()
{
    QFETCH(bool, throughALink);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/Downloads";
    QVERIFY(makeDir(folder));
    QVERIFY(writeFile(folder + "/a.pdf", 10));
    QVERIFY(writeFile(folder + "/b.png", 10));
    const QByteArray root = throughALink ? QFile::encodeName(dir.path()) + "/link" : folder;
    if (throughALink)
        QVERIFY(::symlink("Downloads", root.constData()) == 0);

    CategoryTable table;
    ScanEngine engine;
    ScanCollector collector(table);
    // The report at the root's own path is to be skipped, making neither a record nor a progress
    // call.
    collector.setSkippedReportPath(root);
    QList<double> progress;
    collector.setProgressHandler([&](double p, quint64) { progress.append(p); });
    std::atomic<bool> stop{false};
    collector.scan(engine, {root}, stop);
    // Two 10-byte files share the run at 0.5 and 1.0; the root's report, which would repeat 1.0,
    // gives no call.
    QCOMPARE(progress, (QList<double>{0.5, 1.0}));
    QCOMPARE(allRecords(table).size(), std::size_t(2));
    // Even through the link, roots() names the folder's real path, and the skip still applies to
    // the resolved root.
    QCOMPARE(collector.roots(), std::vector<QByteArray>{realOf(folder)});
}

void TestScanCollector::rootsAreNormalised_data()
{
    // Roots are relative to the fixture (or to cwd, when given); every row
    // lists t3's three items once, and the other folder's one when it is a root.
    QTest::addColumn<QByteArray>("cwd");
    QTest::addColumn<QList<QByteArray>>("roots");
    QTest::addColumn<QList<QByteArray>>("walked");
    const QList<QByteArray> t3{"t3"};
    QTest::newRow("as named") << QByteArray() << QList<QByteArray>{"t3"} << t3;
    QTest::newRow("trailing slash") << QByteArray() << QList<QByteArray>{"t3/"} << t3;
    QTest::newRow("dot") << QByteArray("t3") << QList<QByteArray>{"./"} << t3;
    QTest::newRow("dot dot") << QByteArray() << QList<QByteArray>{"t3/sub/.."} << t3;
    // Duplicates, nested roots in either order, a file inside a root and a link naming t3 all
    // collapse to the one root t3.
    QTest::newRow("twice") << QByteArray() << QList<QByteArray>{"t3", "t3"} << t3;
    QTest::newRow("nested root after") << QByteArray() << QList<QByteArray>{"t3", "t3/sub"} << t3;
    QTest::newRow("nested root before") << QByteArray() << QList<QByteArray>{"t3/sub", "t3/"} << t3;
    QTest::newRow("file inside a root") << QByteArray() << QList<QByteArray>{"t3/a.txt", "t3"} << t3;
    QTest::newRow("link") << QByteArray() << QList<QByteArray>{"link"} << t3;
    QTest::newRow("link and the folder") << QByteArray() << QList<QByteArray>{"link", "t3"} << t3;
    // t3/sub/out resolves to other, which is not inside t3. It becomes a root of its own after t3,
    // while the link itself stays a leaf listed within t3.
    QTest::newRow("link inside a root") << QByteArray() << QList<QByteArray>{"t3", "t3/sub/out"}
                                        << QList<QByteArray>{"t3", "other"};
    QTest::newRow("two folders") << QByteArray() << QList<QByteArray>{"other", "t3"}
                                 << QList<QByteArray>{"other", "t3"};
}

void TestScanCollector::rootsAreNormalised()
{
    QFETCH(QByteArray, cwd);
    QFETCH(QList<QByteArray>, roots);
    QFETCH(QList<QByteArray>, walked);
    QTemporaryDir dir;
    // realOf resolves the temporary folder the way roots come back resolved, so expected paths can
    // be compared byte for byte.
    const QByteArray base = realOf(QFile::encodeName(dir.path()));
    QVERIFY(makeDir(base + "/t3"));
    QVERIFY(makeDir(base + "/t3/sub"));
    QVERIFY(writeFile(base + "/t3/a.txt", 10));
    QVERIFY(writeFile(base + "/t3/sub/b.png", 10));
    QVERIFY(::symlink("t3", (base + "/link").constData()) == 0);
    // Relative to t3/sub, the target climbs two levels and lands on the base's other.
    QVERIFY(::symlink("../../other", (base + "/t3/sub/out").constData()) == 0);
    QVERIFY(makeDir(base + "/other"));
    QVERIFY(writeFile(base + "/other/c.mp3", 10));

    const QString previous = QDir::currentPath();
    // Relative roots resolve against the current folder, so the test moves there; the guard below
    // puts it back however the test ends.
    QVERIFY(QDir::setCurrent(QFile::decodeName(cwd.isEmpty() ? base : base + '/' + cwd)));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    CategoryTable table;
    ScanEngine engine;
    ScanCollector collector(table);
    std::atomic<bool> stop{false};
    QVERIFY(collector.scan(engine, std::vector<QByteArray>(roots.begin(), roots.end()), stop).empty());

    std::vector<QByteArray> expectedRoots;
    QList<QByteArray> expectedPaths;
    // Each walked folder adds its real path to the expected roots and its items to the expected
    // records.
    for (const QByteArray &folder : walked) {
        expectedRoots.push_back(base + '/' + folder);
        if (folder == "t3")
            expectedPaths << base + "/t3/a.txt" << base + "/t3/sub" << base + "/t3/sub/b.png" << base + "/t3/sub/out";
        else
            expectedPaths << base + "/other/c.mp3";
    }
    QCOMPARE(collector.roots(), expectedRoots);
    QList<QByteArray> paths;
    for (const auto &f : allRecords(table))
        paths << f->filePath();
    // Both sides are sorted because listing order is the file system's.
    std::sort(paths.begin(), paths.end());
    std::sort(expectedPaths.begin(), expectedPaths.end());
    QCOMPARE(paths, expectedPaths);
}

void TestScanCollector::mountPointIsAListedLeaf_data()
{
    QTest::addColumn<bool>("mountIsARoot");
    QTest::newRow("inside the root") << false;
    QTest::newRow("also a root of its own") << true;
}

void TestScanCollector::mountPointIsAListedLeaf()
{
    QFETCH(bool, mountIsARoot);
    if (::geteuid() != 0)
        QSKIP("mounting needs root");
    QTemporaryDir dir;
    const QByteArray root = realOf(QFile::encodeName(dir.path()));
    const QByteArray mountPoint = root + "/usb";
    QVERIFY(makeDir(mountPoint));
    QVERIFY(writeFile(root + "/loose.pdf", 5000));
    if (::mount("tarnwick-test", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("cannot mount a small file system here");
    // MNT_DETACH detaches even while something still holds the mount, so the temporary folder can
    // be removed afterwards.
    const auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });
    QVERIFY(writeFile(mountPoint + "/inside.png", 20000));

    CategoryTable table;
    ScanEngine engine;
    ScanCollector collector(table);
    std::vector<QByteArray> roots{root};
    if (mountIsARoot)
        roots.push_back(mountPoint);
    std::atomic<bool> stop{false};
    QVERIFY(collector.scan(engine, roots, stop).empty());

    // The mount point is a folder of the root's tree, listed with nothing of
    // the other file system in it: neither its items nor their size. A root of
    // its own on that file system is walked as such.
    QCOMPARE(collector.roots(), roots);
    const auto &folders = table.at(CategoryTable::Folders).contents();
    // With the mount point also a root, no folder record names it, and inside.png comes from
    // walking it as a root.
    QCOMPARE(folders.size(), std::size_t(mountIsARoot ? 0 : 1));
    if (!mountIsARoot) {
        QCOMPARE(folders.front()->filePath(), mountPoint);
        QCOMPARE(folders.front()->fileSize(), 0);
    }
    QVERIFY(table.at(CategoryTable::EmptyFolders).contents().empty());
    QCOMPARE(table.at(CategoryTable::Images).contents().size(), std::size_t(mountIsARoot ? 1 : 0));
    QCOMPARE(table.at(CategoryTable::PDFDocuments).contents().size(), std::size_t(1));
}

void TestScanCollector::itemsPastTheLongestPathAreListed()
{
    // Twenty levels of 250-byte names: the file's path is longer than any
    // system call takes, and it is still walked, measured and placed.
    constexpr int kLevels = 20;
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray name(250, 'x');
    // makeChain answers a descriptor on the deepest folder, so the file is made relative to it; no
    // path that long could be opened directly.
    const int deepest = DeepChains::makeChain(root, name, kLevels);
    QVERIFY(deepest >= 0);
    const int file = ::openat(deepest, "deep.pdf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ::close(deepest);
    QVERIFY(file >= 0);
    const QByteArray content(6000, 'p');
    QCOMPARE(::write(file, content.constData(), std::size_t(content.size())), ssize_t(content.size()));
    // fsync settles the file's allocation before fstat reads st_blocks, so the number compared
    // below is the one the walk will see.
    QVERIFY(::fsync(file) == 0);
    struct stat sb;
    QVERIFY(::fstat(file, &sb) == 0);
    ::close(file);
    const auto cleanup = qScopeGuard([&] { QVERIFY(DeepChains::removeChain(root, name)); });

    CategoryTable table;
    ScanEngine engine;
    ScanCollector collector(table);
    std::atomic<bool> stop{false};
    QVERIFY(collector.scan(engine, {root}, stop).empty());

    const auto &pdfs = table.at(CategoryTable::PDFDocuments).contents();
    QCOMPARE(pdfs.size(), std::size_t(1));
    QVERIFY(pdfs.front()->filePath().size() > PATH_MAX);
    QVERIFY(pdfs.front()->filePath().endsWith("/deep.pdf"));
    // Sizes are allocated space: st_blocks counts 512-byte units.
    QCOMPARE(pdfs.front()->fileSize(), qint64(sb.st_blocks) * 512);
    QCOMPARE(pdfs.front()->inode(), quint64(sb.st_ino));
    const auto &folders = table.at(CategoryTable::Folders).contents();
    QCOMPARE(folders.size(), std::size_t(kLevels));
    // The one file's size is carried up unchanged through all twenty levels, each summed past the
    // longest path a system call takes.
    for (const auto &folder : folders)
        QCOMPARE(folder->fileSize(), qint64(sb.st_blocks) * 512);
}

void TestScanCollector::severalRootsShareTheProgress()
{
    QTemporaryDir a;
    QTemporaryDir b;
    const QByteArray rootA = QFile::encodeName(a.path());
    const QByteArray rootB = QFile::encodeName(b.path());
    QVERIFY(makeDir(rootA + "/sub"));
    QVERIFY(writeFile(rootB + "/f.mp3", 10));

    CategoryTable table;
    ScanEngine engine;
    ScanCollector collector(table);
    QList<double> progress;
    collector.setProgressHandler([&](double p, quint64) { progress.append(p); });
    std::atomic<bool> stop{false};
    collector.scan(engine, {rootA, rootB}, stop);

    // A's empty subfolder, A itself (0.5), then B's file and B (1.0).
    QCOMPARE(progress, (QList<double>{0.5, 0.5, 1.0, 1.0}));
    // The empty subfolder sub is the only folder record; both roots are left out.
    QCOMPARE(table.at(CategoryTable::Folders).contents().size(), std::size_t(1));
    QCOMPARE(table.at(CategoryTable::Folders).contents().front()->filePath(), rootA + "/sub");
    QCOMPARE(table.at(CategoryTable::Music).contents().size(), std::size_t(1));
}

void TestScanCollector::unreadableRootIsReportedAndTheRestScanned()
{
    QTemporaryDir b;
    const QByteArray rootB = QFile::encodeName(b.path());
    QVERIFY(writeFile(rootB + "/f.mp3", 10));
    CategoryTable table;
    ScanEngine engine;
    ScanCollector collector(table);
    std::atomic<bool> stop{false};
    // The missing root comes first, so its failure must not keep the second root from being
    // walked.
    const auto failures = collector.scan(engine, {rootB + "/missing", rootB}, stop);
    QCOMPARE(failures.size(), std::size_t(1));
    QCOMPARE(failures.front().errorCode, ENOENT);
    QCOMPARE(table.at(CategoryTable::Music).contents().size(), std::size_t(1));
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

    CategoryTable table;
    ScanEngine engine;
    ScanCollector collector(table);
    std::atomic<bool> stop{false};
    collector.setProgressHandler([&](double, quint64) { stop = true; }); // stop at the first item
    collector.scan(engine, {rootA, rootB}, stop);
    // The item whose progress call raised the flag is still placed; nothing after it is.
    QCOMPARE(table.at(CategoryTable::Music).contents().size(), std::size_t(1));
    QVERIFY(table.at(CategoryTable::PDFDocuments).contents().empty()); // the second root is not entered
}

void TestScanCollector::largeRunsArriveWhole()
{
    QTemporaryDir dir;
    const std::vector<QByteArray> roots = makeLargeRoots(QFile::encodeName(dir.path()));
    QCOMPARE(roots.size(), std::size_t(3));

    CategoryTable table;
    ScanEngine engine;
    ScanCollector collector(table);
    QList<double> progress;
    // scan runs on this thread, so a handler call from any other thread would show a different id.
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
    // 3 roots × 6 folders × 62 items (60 files, the folder, its inner) = 1116 records.
    QCOMPARE(records.size(), std::size_t(3 * 6 * (60 + 2)));
    // 30 .mp3 and 30 .png per folder: 540 of each in all.
    QCOMPARE(table.at(CategoryTable::Music).contents().size(), std::size_t(3 * 6 * 30));
    QCOMPARE(table.at(CategoryTable::Images).contents().size(), std::size_t(3 * 6 * 30));
    QSet<QByteArray> paths;
    for (const auto &f : records) {
        paths.insert(f->filePath());
        if (f->fileType() == FileTypes::kFolderType) // sums built across hand-over batches and roots
            QCOMPARE(quint64(f->fileSize()), ItemMeasurements::itemSizeAtPath(f->filePath()));
    }
    // As many distinct paths as records: no item is placed twice across hand-over batches.
    QCOMPARE(std::size_t(paths.size()), records.size());

    QVERIFY(handlerOnScanningThread);
    // One call per report: each root's 372 items plus its own report, 3 × 373 = 1119.
    QCOMPARE(progress.size(), qsizetype(3 * (6 * 62 + 1)));
    // Progress never goes back, across batches or roots, and ends at exactly 1.0.
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QCOMPARE(progress.back(), 1.0);
    // The running total counts every report, a folder's sum as well as what it holds.
    quint64 total = 0;
    for (const auto &f : records)
        total += quint64(f->fileSize());
    for (const QByteArray &root : roots)
        total += ItemMeasurements::itemSizeAtPath(root);
    QCOMPARE(collector.totalSize(), total);
}

void TestScanCollector::nothingIsPlacedAfterTheStop_data()
{
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<int>("records");
    // stopAt counts handler calls, one per report; records is how many must then be in the table.
    QTest::newRow("first item") << 1 << 1;
    QTest::newRow("inside the first hand-over") << 200 << 200;
    QTest::newRow("past the first hand-over") << 700 << 699; // the first root's own report is no record
    // 373 reports finish the first root, 372 of them records; 200 more land in the second.
    QTest::newRow("in the second root") << 373 + 200 << 372 + 200;
}

void TestScanCollector::nothingIsPlacedAfterTheStop()
{
    QFETCH(int, stopAt);
    QFETCH(int, records);
    QTemporaryDir dir;
    const std::vector<QByteArray> roots = makeLargeRoots(QFile::encodeName(dir.path()));
    QCOMPARE(roots.size(), std::size_t(3));

    CategoryTable table;
    ScanEngine engine;
    ScanCollector collector(table);
    std::atomic<bool> stop{false};
    int seen = 0;
    // The walk runs ahead of the placing; what it found past the stop is dropped.
    collector.setProgressHandler([&](double, quint64) {
        if (++seen == stopAt)
            stop = true;
    });
    collector.scan(engine, roots, stop);
    // The handler is never called again once the flag is up.
    QCOMPARE(seen, stopAt);
    // Only the records whose reports reached the handler are placed, less the first root's own
    // report.
    QCOMPARE(allRecords(table).size(), std::size_t(records));
}

QTEST_GUILESS_MAIN(TestScanCollector)
#include "tst_scancollector.moc"
