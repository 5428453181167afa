#include "results/ResultList.h"
#include "fileops/ItemStatus.h"
#include "scan/ScanJob.h"
#include "settings/SettingsRecord.h"

#include "DeepChains.h"
#include "TestSupport.h"

#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace tarnwick;

using namespace TestSupport;

namespace
{

// Every path the scan listed, in any list, each once.
QSet<QByteArray> pathsListed(const CategoryTable &table)
{
    QSet<QByteArray> paths;
    for (qint64 type = 0; type < CategoryTable::Count; ++type)
        for (const auto &f : table.at(type).contents())
            paths.insert(f->filePath());
    return paths;
}

qint64 sizeListed(const CategoryTable &table, const QByteArray &path)
{
    for (qint64 type = 0; type < CategoryTable::Count; ++type)
        for (const auto &f : table.at(type).contents())
            if (f->filePath() == path)
                return f->fileSize();
    return -1;
}

// A Downloads folder with what the user excluded in it: partial downloads,
// disk images by a pattern, a folder by its path, one spelt through a link,
// and neighbours that only look alike.
struct ExcludedFixture
{
    QByteArray root;
    Exclusions exclusions;
};

bool makeExcludedFixture(const QTemporaryDir &dir, ExcludedFixture &fixture)
{
    const QByteArray root = realOf(QFile::encodeName(dir.path()));
    fixture.root = root;
    const bool made = writeFile(root + "/a.part", 8192) && writeFile(root + "/b.crdownload", 8192)
        && writeFile(root + "/disk.iso", 8192) && writeFile(root + "/movie.mkv", 8192) && makeDir(root + "/keep")
        && writeFile(root + "/keep/in.txt", 8192) && makeDir(root + "/keep/deeper")
        && writeFile(root + "/keep/deeper/x.txt", 8192) && makeDir(root + "/keep2")
        && writeFile(root + "/keep2/y.txt", 8192) && makeDir(root + "/sub") && writeFile(root + "/sub/c.part", 65536)
        && writeFile(root + "/sub/d.txt", 8192) && makeDir(root + "/real") && makeDir(root + "/real/dl") && writeFile(root + "/real/dl/z.txt", 8192)
        && writeFile(root + "/real/ok.txt", 8192) && makeDir(root + "/Album.download")
        && writeFile(root + "/Album.download/track.mp3", 8192)
        && ::symlink((root + "/real").constData(), (root + "/via").constData()) == 0;
    // Made once the link is there, as the settings are read after the user made it.
    fixture.exclusions = Exclusions({QFile::decodeName(root + "/keep"), QFile::decodeName(root + "/via/dl")},
                                    {QStringLiteral("*.iso")});
    return made;
}

QList<QByteArray> namesIn(const Category &category)
{
    QList<QByteArray> names;
    for (const auto &f : category.contents())
        names << f->fileName().toByteArray();
    return names;
}

} // namespace

// The scan job: what it hands over and which rules it placed by.
class TestScanJob : public QObject
{
    Q_OBJECT

private slots:
    void init() { SettingsRecord::setStore(std::make_shared<SettingsRecord>()); }
    void resultHoldsTheSortedTable_data();
    void resultHoldsTheSortedTable();
    void placesByTheThresholdsItWasGiven();
    void sizesCountedAsPlacedAreTheListsSums_data();
    void sizesCountedAsPlacedAreTheListsSums();
    void stopAndUnreadableRootsAreInTheResult();
    void linkedRootIsTheFolderItNames();
    void progressIsReadableWhileItRuns();
    void unreadableFoldersAreListedAndNamed_data();
    void unreadableFoldersAreListedAndNamed();
    void deepChainRecordsKeepTheirPaths();
    void exclusionsLeaveItemsOut_data();
    void exclusionsLeaveItemsOut();
    void excludedBytesAreNotCounted();
    void excludedRootIsNotScanned_data();
    void excludedRootIsNotScanned();
};

void TestScanJob::resultHoldsTheSortedTable_data()
{
    QTest::addColumn<qint64>("sortIndex");
    QTest::addColumn<QList<QByteArray>>("images");
    QTest::newRow("by name") << qint64(0) << QList<QByteArray> { "a.png", "b.png", "c.png" };
    QTest::newRow("by size") << qint64(1) << QList<QByteArray> { "b.png", "c.png", "a.png" };
}

void TestScanJob::resultHoldsTheSortedTable()
{
    QFETCH(qint64, sortIndex);
    QFETCH(QList<QByteArray>, images);
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(writeFile(root + "/c.png", 20000));
    QVERIFY(writeFile(root + "/a.png", 100));
    QVERIFY(writeFile(root + "/b.png", 90000));
    QVERIFY(writeFile(root + "/song.ogg", 100));

    ScanJob job({ root }, ScanThresholds {}, sortIndex);
    const std::atomic<bool> isStop { false };
    const ScanResult result = job.run(isStop);
    QVERIFY(result.table);
    QCOMPARE(result.roots, std::vector<QByteArray> { root });
    QVERIFY(!result.stopped);
    QVERIFY(result.failures.empty());
    QVERIFY(!result.isEmpty());
    QCOMPARE(namesIn(result.table->at(CategoryTable::Images)), images);
    QCOMPARE(namesIn(result.table->at(CategoryTable::Music)), QList<QByteArray> { "song.ogg" });
    QCOMPARE(job.progress(), 1.0);
    QCOMPARE(result.totalSize, job.totalSize());
    QCOMPARE(job.runningSize(CategoryTable::Images), result.table->at(CategoryTable::Images).size());
}

void TestScanJob::placesByTheThresholdsItWasGiven()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(writeFile(root + "/mid.bin", 30000));
    // The shared settings say Large Files from 20 MB; the job was given 10 KB.
    ScanThresholds thresholds;
    thresholds.miniSize = 10000;
    thresholds.smallerSize = 100;
    ScanJob job({ root }, thresholds, 0);
    const std::atomic<bool> isStop { false };
    const ScanResult result = job.run(isStop);
    QCOMPARE(result.table->thresholds(), thresholds);
    QCOMPARE(namesIn(result.table->at(CategoryTable::LargeFiles)), QList<QByteArray> { "mid.bin" });
    QVERIFY(result.table->at(CategoryTable::SmallFiles).contents().empty());
}

void TestScanJob::sizesCountedAsPlacedAreTheListsSums_data()
{
    QTest::addColumn<QByteArray>("change"); // made to the Images list before counting
    QTest::newRow("as placed") << QByteArray();
    QTest::newRow("sorted since") << QByteArray("sort");
    QTest::newRow("a record gone since") << QByteArray("drop");
    QTest::newRow("a record hidden by a search") << QByteArray("hide");
}

void TestScanJob::sizesCountedAsPlacedAreTheListsSums()
{
    QFETCH(QByteArray, change);
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(makeDir(root + "/album"));
    for (int i = 0; i < 5; ++i) {
        QVERIFY(writeFile(root + "/photo" + QByteArray::number(i) + ".jpg", 1000 + 5000 * i));
        QVERIFY(writeFile(root + "/album/track" + QByteArray::number(i) + ".mp3", 20000 - 3000 * i));
    }
    QVERIFY(writeFile(root + "/.hidden.txt", 10));
    ScanThresholds thresholds;
    thresholds.miniSize = 9000;
    thresholds.smallerSize = 12000;
    ScanJob job({root}, thresholds, ScanJob::kAsPlaced);
    const std::atomic<bool> isStop{false};
    const ScanResult result = job.run(isStop);
    CategoryTable &table = *result.table;
    std::vector<FileRecordPtr> &images = table.at(CategoryTable::Images).contents();
    QCOMPARE(images.size(), std::size_t(5));
    if (change == "sort") {
        for (const CategoryPtr &category : table.categories())
            CategoryTable::sortBy(category->contents(), 1);
    } else if (change == "drop") {
        images.erase(images.begin() + 2);
    } else if (change == "hide") {
        table.at(CategoryTable::Images).tempContents().push_back(images.back());
        images.pop_back();
    }
    table.countSizesAsPlaced();
    const CategoryTable &counted = table;
    for (const CategoryPtr &category : counted.categories()) {
        qint64 sum = 0;
        for (const FileRecordPtr &record : std::as_const(*category).contents())
            sum += record->fileSize();
        QCOMPARE(qMakePair(category->title(), std::as_const(*category).size()), qMakePair(category->title(), sum));
    }
    QVERIFY(counted.at(CategoryTable::Images).size() > 0 && counted.at(CategoryTable::LargeFiles).size() > 0
            && counted.at(CategoryTable::SmallFiles).size() > 0);
}

void TestScanJob::stopAndUnreadableRootsAreInTheResult()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(makeDir(root + "/a"));
    QVERIFY(writeFile(root + "/a/one.txt", 10));
    {
        ScanJob job({ root + "/missing", root + "/a" }, ScanThresholds {}, 0);
        const std::atomic<bool> isStop { false };
        const ScanResult result = job.run(isStop);
        QCOMPARE(result.failures.size(), std::size_t(1));
        QCOMPARE(result.failures.front().path, root + "/missing");
        QCOMPARE(namesIn(result.table->at(CategoryTable::Other)), QList<QByteArray> { "one.txt" });
    }
    {
        ScanJob job({ root + "/a" }, ScanThresholds {}, 0);
        const std::atomic<bool> isStop { true };
        const ScanResult result = job.run(isStop);
        QVERIFY(result.stopped);
        QVERIFY(result.failures.empty());
    }
}

void TestScanJob::linkedRootIsTheFolderItNames()
{
    // A Downloads folder that is a link to another disk: its content is
    // found, and the folder it names is the root, never one of the items.
    QTemporaryDir home;
    QTemporaryDir disk;
    const QByteArray target = realOf(QFile::encodeName(disk.path()));
    QVERIFY(writeFile(target + "/paper.pdf", 100));
    QVERIFY(makeDir(target + "/unpacked"));
    const QByteArray link = QFile::encodeName(home.path()) + "/Downloads";
    QVERIFY(::symlink(target.constData(), link.constData()) == 0);

    ScanJob job({ link }, ScanThresholds {}, 0);
    job.setSkippedReportPath(link);
    const std::atomic<bool> isStop { false };
    const ScanResult result = job.run(isStop);
    QVERIFY(result.failures.empty());
    QCOMPARE(result.roots, std::vector<QByteArray> { target });
    QCOMPARE(namesIn(result.table->at(CategoryTable::PDFDocuments)), QList<QByteArray> { "paper.pdf" });
    QCOMPARE(namesIn(result.table->at(CategoryTable::Folders)), QList<QByteArray> { "unpacked" });
    QCOMPARE(job.progress(), 1.0);
}

void TestScanJob::progressIsReadableWhileItRuns()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    for (int d = 0; d < 20; ++d) {
        const QByteArray folder = root + "/d" + QByteArray::number(d);
        QVERIFY(makeDir(folder));
        for (int f = 0; f < 50; ++f)
            QVERIFY(writeFile(folder + "/f" + QByteArray::number(f) + ".jpg", 10));
    }
    ScanJob job({ root }, ScanThresholds {}, 0);
    std::atomic<bool> done { false };
    double lastSeen = 0.0;
    bool wentBack = false;
    // A poller on another thread, as the window's timer reads it.
    std::thread poller([&] {
        while (!done.load()) {
            if (job.takeProgressChange()) {
                const double p = job.progress();
                wentBack = wentBack || p < lastSeen;
                lastSeen = p;
                (void)job.runningSize(CategoryTable::Images);
            }
        }
    });
    const std::atomic<bool> isStop { false };
    const ScanResult result = job.run(isStop);
    done.store(true);
    poller.join();
    QVERIFY(!wentBack);
    QCOMPARE(job.progress(), 1.0);
    QCOMPARE(result.table->at(CategoryTable::Images).contents().size(), std::size_t(1000));
}

void TestScanJob::unreadableFoldersAreListedAndNamed_data()
{
    QTest::addColumn<QByteArrayList>("locked");
    QTest::newRow("one of twelve") << QByteArrayList{"s06"};
    QTest::newRow("two of twelve") << QByteArrayList{"s01", "s10"};
}

void TestScanJob::unreadableFoldersAreListedAndNamed()
{
    // A folder unpacked as root in Downloads: the user cannot look inside,
    // and the results must still show everything beside it, and it.
    QFETCH(QByteArrayList, locked);
#if defined(__SANITIZE_THREAD__)
    // A thread started in a forked child may get the id of one of the
    // parent's, which the sanitizer still counts as alive, and it gives up.
    QSKIP("ThreadSanitizer cannot follow the threads a scan starts in a forked child");
#endif
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QByteArrayList names;
    for (int i = 0; i < 12; ++i) {
        names << QByteArray("s") + (i < 10 ? "0" : "") + QByteArray::number(i);
        QVERIFY(makeDir(root + '/' + names.back()));
        QVERIFY(writeFile(root + '/' + names.back() + "/f" + QByteArray::number(i) + ".txt", 5000));
    }
    chownTree(root, kNobody);
    qint64 lockedBlocks = 0;
    for (const QByteArray &name : locked) {
        ::chown((root + '/' + name).constData(), 0, 0);
        QVERIFY(::chmod((root + '/' + name).constData(), 0) == 0);
        struct stat sb;
        QVERIFY(::lstat((root + '/' + name).constData(), &sb) == 0);
        lockedBlocks = qint64(sb.st_blocks) * 512;
    }
    const auto cleanup = qScopeGuard([&] {
        for (const QByteArray &name : locked)
            ::chmod((root + '/' + name).constData(), 0755);
    });

    const int outcome = runUnprivileged([&] {
        ScanJob job({root}, ScanThresholds{}, 0);
        const std::atomic<bool> isStop{false};
        const ScanResult result = job.run(isStop);
        // Every other folder's file was found.
        const QList<QByteArray> files = namesIn(result.table->at(CategoryTable::Other));
        for (int i = 0; i < 12; ++i)
            if (files.contains("f" + QByteArray::number(i) + ".txt") == locked.contains(names[i]))
                return 1;
        // Each locked folder is in Folders with its own blocks as its size,
        // and not in Empty Folders: what it holds is unknown.
        if (namesIn(result.table->at(CategoryTable::Folders)) != names)
            return 2;
        for (const FileRecordPtr &folder : result.table->at(CategoryTable::Folders).contents())
            if (locked.contains(folder->fileName().toByteArray()) && folder->fileSize() != lockedBlocks)
                return 3;
        for (const FileRecordPtr &empty : result.table->at(CategoryTable::EmptyFolders).contents())
            if (locked.contains(empty->fileName().toByteArray()))
                return 4;
        // Each is named, and the root's walk still reached its end.
        if (result.failures.size() != std::size_t(locked.size()))
            return 5;
        for (const FileOpResult &failure : result.failures)
            if (failure.errorCode != EACCES || !locked.contains(failure.path.mid(root.size() + 1)))
                return 6;
        if (job.progress() != 1.0 || result.stopped)
            return 7;
        return 0;
    });
    QCOMPARE(outcome, 0);
}

void TestScanJob::deepChainRecordsKeepTheirPaths()
{
    // Records share their folders' paths: each still answers its own path
    // and name, and when a folder goes, everything inside it leaves every
    // list while what holds it stays.
    constexpr int kLevels = 3000;
    constexpr int kGone = 1000; // the level whose folder is deleted
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const int deepest = DeepChains::makeChain(root, "d", kLevels);
    QVERIFY(deepest >= 0);
    QVERIFY(::close(::openat(deepest, "bottom.pdf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) == 0);
    ::close(deepest);
    QVERIFY(writeFile(root + "/top.pdf", 10));
    const auto cleanup = qScopeGuard([&] { QVERIFY(DeepChains::removeChain(root, "d")); });

    ScanJob job({root}, ScanThresholds{}, 0);
    const std::atomic<bool> isStop{false};
    ScanResult result = job.run(isStop);
    QVERIFY(result.failures.empty());
    const auto &folders = result.table->at(CategoryTable::Folders).contents();
    QCOMPARE(folders.size(), std::size_t(kLevels));
    std::vector<FileRecordPtr> byLevel(kLevels + 1);
    for (const FileRecordPtr &folder : folders) {
        QCOMPARE(folder->fileName(), QByteArrayView("d"));
        const QByteArray path = folder->filePath();
        QVERIFY(path.startsWith(root + "/d"));
        const qsizetype level = (path.size() - root.size()) / 2;
        QCOMPARE(path, root + QByteArray("/d").repeated(level));
        QVERIFY(!byLevel[std::size_t(level)]);
        byLevel[std::size_t(level)] = folder;
    }
    QCOMPARE(namesIn(result.table->at(CategoryTable::PDFDocuments)), (QList<QByteArray>{"bottom.pdf", "top.pdf"}));
    FileRecordPtr bottom = result.table->at(CategoryTable::PDFDocuments).contents().front();
    QCOMPARE(bottom->filePath(), root + QByteArray("/d").repeated(kLevels) + "/bottom.pdf");

    ResultList list;
    list.setTable(result.table, 0);
    FileRecordPtr gone = byLevel[kGone];
    const QByteArray gonePath = gone->filePath();
    const auto wentWith = [&](const FileRecordPtr &record) {
        return record == gone || record->filePath().startsWith(gonePath + '/');
    };
    std::vector<std::size_t> kept;
    for (const CategoryPtr &category : result.table->categories())
        kept.push_back(std::size_t(std::count_if(category->contents().begin(), category->contents().end(),
                                                 [&](const FileRecordPtr &r) { return !wentWith(r); })));
    list.removeRecords({gone.get()}, {gonePath});
    for (std::size_t type = 0; type < kept.size(); ++type) {
        const auto &contents = result.table->categories()[type]->contents();
        QCOMPARE(contents.size(), kept[type]);
        QVERIFY(std::none_of(contents.begin(), contents.end(), wentWith));
    }
    QCOMPARE(folders.size(), std::size_t(kGone - 1));
    QCOMPARE(namesIn(result.table->at(CategoryTable::PDFDocuments)), QList<QByteArray>{"top.pdf"});

    // The last record of a chain gives up every folder's path at once: on a
    // stack far smaller than one frame per level would need.
    std::vector<FileRecordPtr>().swap(byLevel);
    list.setTable(nullptr, 0);
    std::shared_ptr<CategoryTable> table = result.table;
    result = {};
    const std::weak_ptr<FileRecord> last = bottom;
    std::unique_ptr<QThread> freeing(QThread::create([&table, record = std::move(gone), other = std::move(bottom)]() mutable {
        table.reset();
        record.reset();
        other.reset();
    }));
    freeing->setStackSize(64 * 1024);
    freeing->start();
    QVERIFY(freeing->wait(60000));
    QVERIFY(last.expired());
}

void TestScanJob::exclusionsLeaveItemsOut_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("listed");
    QTest::newRow("Firefox's partial file") << QByteArray("a.part") << false;
    QTest::newRow("Chromium's partial file") << QByteArray("b.crdownload") << false;
    QTest::newRow("the user's pattern") << QByteArray("disk.iso") << false;
    QTest::newRow("a partial file deeper down") << QByteArray("sub/c.part") << false;
    QTest::newRow("a folder still downloading") << QByteArray("Album.download") << false;
    QTest::newRow("what it holds") << QByteArray("Album.download/track.mp3") << false;
    QTest::newRow("the excluded folder") << QByteArray("keep") << false;
    QTest::newRow("a file in it") << QByteArray("keep/in.txt") << false;
    QTest::newRow("a folder in it") << QByteArray("keep/deeper") << false;
    QTest::newRow("deeper in it") << QByteArray("keep/deeper/x.txt") << false;
    QTest::newRow("a folder excluded through a link") << QByteArray("real/dl") << false;
    QTest::newRow("a file in that one") << QByteArray("real/dl/z.txt") << false;
    QTest::newRow("a finished download") << QByteArray("movie.mkv") << true;
    QTest::newRow("a sibling sharing the excluded name's start") << QByteArray("keep2") << true;
    QTest::newRow("in that sibling") << QByteArray("keep2/y.txt") << true;
    QTest::newRow("the folder of a partial file") << QByteArray("sub") << true;
    QTest::newRow("beside a partial file") << QByteArray("sub/d.txt") << true;
    QTest::newRow("beside the folder excluded through a link") << QByteArray("real/ok.txt") << true;
}

void TestScanJob::exclusionsLeaveItemsOut()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, listed);
    QTemporaryDir dir;
    ExcludedFixture fixture;
    QVERIFY(makeExcludedFixture(dir, fixture));
    ScanJob job({fixture.root}, ScanThresholds{}, 0);
    job.setExclusions(fixture.exclusions);
    const std::atomic<bool> isStop{false};
    const ScanResult result = job.run(isStop);
    QVERIFY(result.failures.empty());
    QCOMPARE(pathsListed(*result.table).contains(fixture.root + '/' + path), listed);
    QCOMPARE(job.progress(), 1.0);
}

void TestScanJob::excludedBytesAreNotCounted()
{
    QTemporaryDir dir;
    ExcludedFixture fixture;
    QVERIFY(makeExcludedFixture(dir, fixture));
    ScanJob job({fixture.root}, ScanThresholds{}, 0);
    job.setExclusions(fixture.exclusions);
    const std::atomic<bool> isStop{false};
    const ScanResult result = job.run(isStop);
    const CategoryTable &table = *result.table;
    const QByteArray &root = fixture.root;
    // A folder's size is what is listed inside it.
    const auto blocksOf = [](const QByteArray &path) { return qint64(ItemStatus::ofPath(path).allocatedBytes()); };
    QCOMPARE(sizeListed(table, root + "/sub"), blocksOf(root + "/sub/d.txt"));
    QCOMPARE(sizeListed(table, root + "/real"), blocksOf(root + "/real/ok.txt"));
    qint64 listedFiles = 0;
    for (const QByteArray &path : pathsListed(table))
        if (!ItemStatus::ofPath(path).isFolder())
            listedFiles += blocksOf(path);
    QCOMPARE(listedFiles, 4 * blocksOf(root + "/movie.mkv")); // movie.mkv, y.txt, d.txt, ok.txt
}

void TestScanJob::excludedRootIsNotScanned_data()
{
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<QByteArray>("excludedFolder");
    QTest::newRow("the root itself") << QByteArray("d") << QByteArray("d");
    QTest::newRow("a root inside an excluded folder") << QByteArray("d/inner") << QByteArray("d");
    QTest::newRow("a root reached through a link") << QByteArray("link") << QByteArray("d");
}

void TestScanJob::excludedRootIsNotScanned()
{
    QFETCH(QByteArray, asked);
    QFETCH(QByteArray, excludedFolder);
    QTemporaryDir dir;
    const QByteArray base = realOf(QFile::encodeName(dir.path()));
    QVERIFY(makeDir(base + "/d"));
    QVERIFY(makeDir(base + "/d/inner"));
    QVERIFY(writeFile(base + "/d/inner/f.txt", 10));
    QVERIFY(makeDir(base + "/other"));
    QVERIFY(writeFile(base + "/other/g.txt", 10));
    QVERIFY(::symlink((base + "/d").constData(), (base + "/link").constData()) == 0);
    ScanJob job({base + '/' + asked, base + "/other"}, ScanThresholds{}, 0);
    job.setExclusions(Exclusions({QFile::decodeName(base + '/' + excludedFolder)}, {}));
    const std::atomic<bool> isStop{false};
    const ScanResult result = job.run(isStop);
    QVERIFY(result.failures.empty());
    const QByteArray resolved = asked == "link" ? base + "/d" : base + '/' + asked;
    QCOMPARE(result.excludedRoots, std::vector<QByteArray>{resolved});
    QCOMPARE(result.roots, std::vector<QByteArray>{base + "/other"});
    QCOMPARE(pathsListed(*result.table), QSet<QByteArray>{base + "/other/g.txt"});
}

QTEST_GUILESS_MAIN(TestScanJob)
#include "tst_scanjob.moc"
