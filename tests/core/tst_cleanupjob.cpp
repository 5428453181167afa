/*
 * Checks how CleanupJob deletes, trashes and moves items in real temporary folders, and how it
 * sorts and guards them beforehand. Items come either from a real scan of a root, through scan()
 * and Scanned::itemsOf, or straight from a path through itemAt. Each test runs the job on the
 * calling thread, takes the outcomes with takeFinished and compares the disk with treeOf. The pure
 * helpers (outermost, ScanRoots::holderOf, outermostRecords, handledOnce) are checked on made-up
 * paths without touching the disk. Several tests change the disk from inside the item handler,
 * between two items, the way another program might during a run.
 */
#include "cleanup/CleanupJob.h"
#include "cleanup/ScanRoots.h"
#include "duplicates/DuplicateGroups.h"
#include "fileops/FileOpFailure.h"
#include "fileops/ItemStatus.h"
#include "model/FileRecord.h"
#include "model/PathNode.h"
#include "results/ResultList.h"
#include "scan/ScanJob.h"

#include "TestSupport.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick;

namespace {

// Scans root and answers the clean-up items of every record of a category,
// in list order, as the application builds them.
struct Scanned
{
    // The whole scan answer: itemsOf reads its roots and its category table.
    ScanResult result;
    // Builds one CleanupItem per record of the category's list, in list order, through
    // CleanupJob::itemOf. The scan's own roots are passed so that each item carries the root it
    // was reached from.
    std::vector<CleanupItem> itemsOf(qint64 type) const
    {
        std::vector<CleanupItem> items;
        // The roots are wrapped in a ScanRoots once per call rather than once per record.
        const ScanRoots roots(result.roots);
        for (const FileRecordPtr &record : result.table->at(type).contents())
            items.push_back(CleanupJob::itemOf(*record, roots));
        return items;
    }
};

// Runs a scan of the single root with default thresholds, synchronously, and wraps the result so
// its items can be asked for.
Scanned scan(const QByteArray &root)
{
    ScanJob job({root}, ScanThresholds{}, 0);
    // The stop flag is never raised, so the scan always runs to its end before the result is
    // returned.
    const std::atomic<bool> isStop{false};
    return {job.run(isStop)};
}

// The item at root/relative as a scan of root would have seen it.
CleanupItem itemAt(const QByteArray &root, const QByteArray &relative)
{
    // Builds an item from what is on disk at call time. Root and relativePath are then set by
    // hand, so the item looks as if a scan of root had reached it, whatever ofPath filled in.
    CleanupItem item;
    item.item = ScannedItem::ofPath(root + '/' + relative);
    item.item.root = root;
    item.item.relativePath = relative;
    // isFolder is read from the path now, so itemAt must be called while the item still exists in
    // its scanned form.
    item.isFolder = ItemStatus::ofPath(root + '/' + relative).isFolder();
    return item;
}

// Runs one action on items with exclusions and answers the outcomes.
std::vector<CleanupJob::Outcome> runWith(CleanupJob::Action action, std::vector<CleanupItem> items,
                                         const QByteArray &destination, const Exclusions &exclusions)
{
    // The job runs to completion on this thread before takeFinished hands over every outcome.
    CleanupJob job(action, std::move(items), destination);
    job.setExclusions(exclusions);
    // Never raised: each item given is handled.
    std::atomic<bool> isStop{false};
    job.run(isStop);
    return job.takeFinished();
}

// Every path below folder, relative to it, sorted.
QList<QByteArray> treeOf(const QByteArray &folder)
{
    // Lists every entry below folder, recursively, so a whole tree can be compared in one
    // QCOMPARE.
    QList<QByteArray> paths;
    // Hidden and System are included so that dot files, links and special entries also show up in
    // the comparison.
    QDirIterator it(QFile::decodeName(folder), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QFile::encodeName(it.next()).mid(folder.size() + 1);
    // Sorted by bytes, so the result does not depend on the order the iterator walks in.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Makes a record from a bare path, holding its own path rather than folder nodes shared with
// others, for tests that do not touch the disk.
FileRecordPtr record(const QByteArray &path)
{
    FileRecordPtr f = FileRecord::create();
    f->setFilePath(path);
    return f;
}

// Records of one content as the content search reports them: each with the
// times it had when compared (none for a record no longer there).
DuplicateGroup comparedGroup(const std::vector<FileRecordPtr> &records, qint64 size)
{
    // Builds a duplicate group the way a comparison would leave it, taking each copy's
    // modification and change times from the file as it is at this moment.
    DuplicateGroup group;
    group.size = size;
    group.digest = QByteArray(32, 'd');
    for (const FileRecordPtr &record : records) {
        struct stat st {};
        // A record whose file no longer exists is left out of the group, so it is never counted as
        // a standing copy.
        if (::stat(record->filePath().constData(), &st) != 0)
            continue;
        // Times are kept in nanoseconds, seconds times 1e9 plus the nanosecond part: 5 s and 250
        // ns give 5000000250. The modification time comes first, then the change time.
        group.copies.push_back({record, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec});
    }
    return group;
}

} // namespace

// Qt Test fixture. Each slot ending in _data fills the table of rows for the slot of the same
// name, which QTest runs once per row.
class TestCleanupJob : public QObject
{
    Q_OBJECT

private slots:
    void outermost_data();
    void outermost();
    void rootOf_data();
    void rootOf();
    void outermostRecords_data();
    void outermostRecords();
    void handledOnce();
    void itemReachedFromItsScanRoot();
    void stopEndsAfterTheItemInHand();
    void trashRunRecordsEveryItemOfEveryBatch_data();
    void trashRunRecordsEveryItemOfEveryBatch();
    void trashRunKeepsTheLastCopy();
    void outcomesOfChangedItems();
    void moveCreditsNothing();
    void anotherItemBornUnderTheSameInodeIsRefused_data();
    void anotherItemBornUnderTheSameInodeIsRefused();
    void removeRecordsLeavesEveryList();
    void excludedItemIsRefused_data();
    void excludedItemIsRefused();
    void deletionKeepsWhatIsExcludedInside();
    void folderHoldingExcludedIsNotCarriedAway_data();
    void folderHoldingExcludedIsNotCarriedAway();
    void lastCopyOfAContentIsKept_data();
    void lastCopyOfAContentIsKept();
    void folderChangedBetweenTwoOfItsItems_data();
    void folderChangedBetweenTwoOfItsItems();
    void folderMadeUnsearchableBetweenTwoOfItsItems();
    void itemsOfManyFoldersInterleaved();
    void folderCheckedWithWhatIsInside();
};

// Rows give input paths and the indexes expected back from CleanupJob::outermost, that is, the
// entries not lying inside another entry.
void TestCleanupJob::outermost_data()
{
    QTest::addColumn<QList<QByteArray>>("paths");
    QTest::addColumn<QList<int>>("kept");

    QTest::newRow("unrelated items all stay") << QList<QByteArray>{"/d/a", "/d/b", "/e/c"} << QList<int>{0, 1, 2};
    // The child at index 1 lies inside "/d/a", so only index 0 survives.
    QTest::newRow("a child after its folder goes") << QList<QByteArray>{"/d/a", "/d/a/x.jpg"} << QList<int>{0};
    // The file at index 0 lies below "/d/a" at index 2 and is dropped, although it is listed
    // before its folder.
    QTest::newRow("a child before its folder goes too") << QList<QByteArray>{"/d/a/b/x.jpg", "/d/b", "/d/a"}
                                                        << QList<int>{1, 2};
    // A shared byte prefix is not containment: "/d/ab" and "/d/a.txt" do not lie inside "/d/a",
    // because containment needs a slash after the folder's name.
    QTest::newRow("a sibling sharing the name's start stays") << QList<QByteArray>{"/d/a", "/d/ab", "/d/a.txt"}
                                                              << QList<int>{0, 1, 2};
    // A trailing slash names the same folder, so the second entry is dropped as a duplicate and
    // the first is kept.
    QTest::newRow("the same path twice is handled once") << QList<QByteArray>{"/d/a", "/d/a/"} << QList<int>{0};
    QTest::newRow("deep nesting keeps the top") << QList<QByteArray>{"/d/a/b/c/d", "/d/a/b", "/d/a/b/c"}
                                                << QList<int>{1};
    // Names that sort between a folder and what is inside it by their bytes.
    QTest::newRow("names sorting between a folder and its content")
        << QList<QByteArray>{"/d/a/x", "/d/a-b", "/d/a.txt", "/d/a", "/d/a/y/z"} << QList<int>{1, 2, 3};
    // "/" holds every absolute path, so only its index, 1, survives.
    QTest::newRow("the file-system root takes everything") << QList<QByteArray>{"/d/a", "/", "/e"} << QList<int>{1};
    // "/d/a/", "/d/a" and "/d/a//" are one path. Only index 0, the first spelling, is kept,
    // together with the unrelated "/d/b".
    QTest::newRow("one path three ways keeps the first") << QList<QByteArray>{"/d/a/", "/d/b", "/d/a", "/d/a//"}
                                                         << QList<int>{0, 1};
}

void TestCleanupJob::outermost()
{
    QFETCH(QList<QByteArray>, paths);
    QFETCH(QList<int>, kept);
    // outermost answers indexes into its input, in input order, not paths.
    const std::vector<std::size_t> got = CleanupJob::outermost({paths.begin(), paths.end()});
    QCOMPARE(QList<int>(got.begin(), got.end()), kept);
}

// Rows give a path, the scan roots and the root expected to hold the path; an empty answer means
// no root does.
void TestCleanupJob::rootOf_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QList<QByteArray>>("roots");
    QTest::addColumn<QByteArray>("root");

    // "/srv" does not hold the path, so the Downloads root is answered.
    QTest::newRow("the root that holds it") << QByteArray("/home/u/Downloads/a/b")
                                            << QList<QByteArray>{"/srv", "/home/u/Downloads"}
                                            << QByteArray("/home/u/Downloads");
    // Both "/d" and "/d/mnt" hold the path; the deeper root is the answer.
    QTest::newRow("a root inside another, on its own file system, wins")
        << QByteArray("/d/mnt/x") << QList<QByteArray>{"/d", "/d/mnt"} << QByteArray("/d/mnt");
    // "/d" is only a byte prefix of "/d2/x", not a folder above it, so no root holds it and the
    // answer is empty.
    QTest::newRow("a name that only starts like the root") << QByteArray("/d2/x") << QList<QByteArray>{"/d"}
                                                           << QByteArray();
    // The root is matched despite its trailing slash and answered without it.
    QTest::newRow("a root with a trailing slash") << QByteArray("/d/x") << QList<QByteArray>{"/d/"} << QByteArray("/d");
    // The file-system root is answered as "/" and is not stripped to an empty string.
    QTest::newRow("the file-system root") << QByteArray("/x/y") << QList<QByteArray>{"/"} << QByteArray("/");
    // "/a/b/c/d/e" lies below the path, so it cannot hold it, and "/a/bc" is only a prefix.
    // "/a/b/c" and "/a/b/c/" are one root, answered without the slash, and being deeper it beats
    // "/a".
    QTest::newRow("the deepest of many roots on the way")
        << QByteArray("/a/b/c/d") << QList<QByteArray>{"/a/b/c/d/e", "/a", "/a/b/c", "/a/bc", "/a/b/c/"}
        << QByteArray("/a/b/c");
    // A path equal to a root is held by that root itself, rather than by the root above it.
    QTest::newRow("a root itself") << QByteArray("/a/b") << QList<QByteArray>{"/a", "/a/b"} << QByteArray("/a/b");
    // With "/" and "/x" both holding "/x/y", the deeper "/x" is answered.
    QTest::newRow("another root beside the file-system root") << QByteArray("/x/y") << QList<QByteArray>{"/", "/x"}
                                                              << QByteArray("/x");
}

void TestCleanupJob::rootOf()
{
    QFETCH(QByteArray, path);
    QFETCH(QList<QByteArray>, roots);
    QFETCH(QByteArray, root);
    // ScanRoots is built from the row's roots, and holderOf is asked about a single path.
    QCOMPARE(ScanRoots({roots.begin(), roots.end()}).holderOf(path), root);
}

// Each row builds a chain of nested folder records, either sharing PathNode objects or each made
// from its own path string.
void TestCleanupJob::outermostRecords_data()
{
    // Records as a scan makes them share their folders' nodes; records made
    // from a path each hold their own, and must be sorted out all the same.
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("sharedNodes");
    QTest::newRow("a deep chain, every folder checked") << 3000 << true;
    QTest::newRow("a chain made path by path") << 40 << false;
}

void TestCleanupJob::outermostRecords()
{
    QFETCH(int, depth);
    QFETCH(bool, sharedNodes);
    std::vector<std::shared_ptr<FileRecord>> records;
    // The chain starts at a node "/r" with no parent. Each level adds "d" under the previous node,
    // so the record at level k has the path "/r" followed by k times "/d".
    PathNode::Ref folder = PathNode::make({}, "/r");
    QByteArray path = "/r";
    for (int level = 0; level < depth; ++level) {
        folder = PathNode::make(folder, "d");
        path += "/d";
        auto record = FileRecord::create();
        // With shared nodes, the record holds the very node the next level builds on; otherwise it
        // gets only the path bytes.
        if (sharedNodes)
            record->setPathNode(folder);
        else
            record->setFilePath(path);
        records.push_back(record);
    }
    // A file deep inside, listed first, and a sibling of the chain's top.
    auto inner = FileRecord::create();
    // The file sits below the deepest folder and is inserted at the front, which moves every
    // folder record's index up by one.
    inner->setFilePath(path + "/file");
    records.insert(records.begin(), inner);
    auto sibling = FileRecord::create();
    sibling->setFilePath("/r/e");
    records.push_back(sibling);

    // Only "/r/d", the chain's top, and "/r/e" survive, because every other record lies below
    // "/r/d". Indexes come back in input order, so the top comes before the sibling.
    const std::vector<std::size_t> kept = CleanupJob::outermostRecords(records);
    QCOMPARE(kept.size(), std::size_t(2));
    QCOMPARE(records[kept[0]]->filePath(), QByteArray("/r/d"));
    QCOMPARE(records[kept[1]]->filePath(), QByteArray("/r/e"));
}

// Items that name one file-system object are reduced to the ones that need handling, by device and
// inode and by folder containment.
void TestCleanupJob::handledOnce()
{
    // The same folder under two roots (one a link to the other) is one
    // folder; two hard links of a file are two names, each to be removed.
    const auto item = [](const char *root, const char *name, quint64 inode, bool folder) {
        CleanupItem made;
        made.item.root = root;
        made.item.relativePath = name;
        made.item.device = 1;
        made.item.inode = inode;
        made.isFolder = folder;
        return made;
    };
    // Index 1 is the same folder (inode 10) reached through the link root, so it is dropped.
    // Indexes 2 and 3 share inode 20 but are files, so both names stay. Index 4 lies inside
    // "album", which is kept, so it is dropped.
    const std::vector<CleanupItem> items{item("/dl", "album", 10, true), item("/link-to-dl", "album", 10, true),
                                         item("/dl", "a.bin", 20, false), item("/dl", "b.bin", 20, false),
                                         item("/dl", "album/x.jpg", 30, false)};
    const std::vector<std::size_t> kept = CleanupJob::handledOnce(items);
    // Survivors come back as indexes in input order.
    QCOMPARE(QList<std::size_t>(kept.begin(), kept.end()), (QList<std::size_t>{0, 2, 3}));
}

void TestCleanupJob::itemReachedFromItsScanRoot()
{
    QTemporaryDir dir;
    // One resolved path both feeds the scan and is compared with item.root, which must match it
    // byte for byte.
    const QByteArray root = TestSupport::realOf(QFile::encodeName(dir.path()));
    QVERIFY(TestSupport::makeDir(root + "/sub"));
    QVERIFY(TestSupport::writeFile(root + "/sub/photo.jpg", 3000));

    const Scanned scanned = scan(root);
    // The single .jpg file is expected in the Images category with its path split into the scan
    // root and the rest.
    const std::vector<CleanupItem> images = scanned.itemsOf(CategoryTable::Images);
    QCOMPARE(images.size(), std::size_t(1));
    QCOMPARE(images[0].item.root, root);
    QCOMPARE(images[0].item.relativePath, QByteArray("sub/photo.jpg"));
    QCOMPARE(images[0].fileType, qint64(CategoryTable::Images));
    QVERIFY(images[0].size >= 3000); // as the scan measured it: the space it takes
    QVERIFY(!images[0].isFolder);
    // The folder's record becomes an item with isFolder set and the Folders type.
    const std::vector<CleanupItem> folders = scanned.itemsOf(CategoryTable::Folders);
    QCOMPARE(folders.size(), std::size_t(1));
    QVERIFY(folders[0].isFolder);
    QCOMPARE(folders[0].fileType, qint64(CategoryTable::Folders));
}

void TestCleanupJob::stopEndsAfterTheItemInHand()
{
    QTemporaryDir dir;
    const QByteArray root = TestSupport::realOf(QFile::encodeName(dir.path()));
    for (int i = 0; i < 10; ++i)
        QVERIFY(TestSupport::writeFile(root + "/f" + QByteArray::number(i) + ".bin", 1000));
    const Scanned scanned = scan(root);
    // Ten 1000-byte .bin files land in Other. Delete needs no destination, so none is given.
    CleanupJob job(CleanupJob::Action::Delete, scanned.itemsOf(CategoryTable::Other));
    QCOMPARE(job.count(), std::size_t(10));

    // The stop arrives while the 4th item is being handled.
    std::atomic<bool> isStop{false};
    // The handler is called with each item's outcome. Raising the stop at index 3 lets that item
    // finish but starts no further item, so 4 outcomes are expected.
    job.setItemHandler([&](const CleanupJob::Outcome &outcome) {
        if (outcome.index == 3)
            isStop.store(true);
    });
    job.run(isStop);

    const std::vector<CleanupJob::Outcome> outcomes = job.takeFinished();
    QCOMPARE(outcomes.size(), std::size_t(4));
    QCOMPARE(job.handledCount(), std::size_t(4));
    // 10 items minus the 4 deleted leaves 6 files on disk.
    int left = 0;
    for (const CleanupItem &item : job.items())
        left += TestSupport::exists(item.item.path()) ? 1 : 0;
    QCOMPARE(left, 6);
    for (std::size_t i = 0; i < 4; ++i) {
        QCOMPARE(outcomes[i].index, i);
        QVERIFY(outcomes[i].result.ok());
        QVERIFY(!TestSupport::exists(job.items()[i].item.path()));
    }
    // The expected credit is the sum of the 4 handled items' scanned sizes, at least 4 × 1000
    // because sizes count the space a file takes.
    qint64 expected = 0;
    for (std::size_t i = 0; i < 4; ++i)
        expected += job.items()[i].size;
    QVERIFY(expected >= 4000);
    // freedBytes answers one total per category in an array of seven, indexed by the category
    // number.
    const std::array<qint64, 7> freed = job.freedBytes(outcomes);
    QCOMPARE(freed[CategoryTable::Other], expected);
    // takeFinished hands the outcomes over, so a second call right after answers none.
    QVERIFY(job.takeFinished().empty());
}

void TestCleanupJob::trashRunRecordsEveryItemOfEveryBatch_data()
{
    // The row's value is compared with each outcome's index; -1 matches none, so the run goes to
    // its end.
    QTest::addColumn<int>("stopAt"); // the item whose outcome raises the stop; -1: none
    QTest::newRow("no stop") << -1;
    QTest::newRow("a stop in the first batch") << 99;
    QTest::newRow("a stop in a later batch") << 270;
}

void TestCleanupJob::trashRunRecordsEveryItemOfEveryBatch()
{
    QFETCH(int, stopAt);
    // Enough items for a run to span more than one batch, as the row names suppose.
    constexpr int kItems = 300;
    QTemporaryDir dir;
    const QByteArray base = TestSupport::realOf(QFile::encodeName(dir.path()));
    const QByteArray root = base + "/dl";
    QVERIFY(TestSupport::makeDir(root) && TestSupport::makeDir(base + "/data"));
    for (int i = 0; i < kItems; ++i)
        QVERIFY(TestSupport::writeFile(root + "/f" + QByteArray::number(1000 + i) + ".bin", 100 + i));
    // The Trash is looked for under XDG_DATA_HOME, as the freedesktop.org trash layout has it, so
    // here it ends up at base/data/Trash.
    qputenv("XDG_DATA_HOME", base + "/data");
    const QByteArray trash = base + "/data/Trash";
    const Scanned scanned = scan(root);
    CleanupJob job(CleanupJob::Action::Trash, scanned.itemsOf(CategoryTable::Other));
    QCOMPARE(job.count(), std::size_t(kItems));

    std::atomic<bool> isStop{false};
    job.setItemHandler([&](const CleanupJob::Outcome &outcome) {
        if (int(outcome.index) == stopAt)
            isStop.store(true);
    });
    job.run(isStop);

    // The item that raised the stop is itself handled: a stop at 99 gives 100 handled items.
    const std::size_t handled = stopAt < 0 ? std::size_t(kItems) : std::size_t(stopAt) + 1;
    const std::vector<CleanupJob::Outcome> outcomes = job.takeFinished();
    QCOMPARE(outcomes.size(), handled);
    // The run record holds one entry per handled item, in item order, which a restore depends on.
    QCOMPARE(job.runRecord().items.size(), handled);
    for (std::size_t i = 0; i < handled; ++i) {
        QCOMPARE(outcomes[i].index, i);
        QVERIFY2(outcomes[i].result.ok(), qPrintable(outcomes[i].result.message));
        const CleanupRun::Item &entry = job.runRecord().items[i];
        QCOMPARE(entry.originalPath, job.items()[i].item.path());
        // What a restore reads: the item where the record says, the record
        // naming where it came from.
        const int number = job.items()[i].item.relativePath.mid(1, 4).toInt();
        QCOMPARE(TestSupport::readFile(entry.placedAt).size(), qsizetype(100 + number - 1000));
        const QByteArray info = TestSupport::readFile(entry.trashInfoPath);
        // The .trashinfo file names the original path percent-encoded with its slashes left as
        // they are, on a line of its own.
        QVERIFY2(info.contains("\nPath=" + entry.originalPath.toPercentEncoding("/") + '\n'), info.constData());
    }
    // Every item after the stop must still be at its original path.
    for (std::size_t i = handled; i < std::size_t(kItems); ++i)
        QVERIFY(TestSupport::exists(job.items()[i].item.path()));
    // Nothing but the records of what went: no record of an item left behind.
    QList<QByteArray> expected{"files", "info"};
    // Each handled item adds "files/NAME" and "info/NAME.trashinfo": for f1000.bin,
    // "files/f1000.bin" and "info/f1000.bin.trashinfo".
    for (std::size_t i = 0; i < handled; ++i) {
        const QByteArray name = job.items()[i].item.relativePath;
        expected << "files/" + name << "info/" + name + ".trashinfo";
    }
    std::sort(expected.begin(), expected.end());
    QCOMPARE(treeOf(trash), expected);
}

void TestCleanupJob::trashRunKeepsTheLastCopy()
{
    // Both copies of one content checked: the second is refused once the
    // first is in the Trash, although both were waiting in the same batch.
    QTemporaryDir dir;
    const QByteArray base = TestSupport::realOf(QFile::encodeName(dir.path()));
    const QByteArray root = base + "/dl";
    QVERIFY(TestSupport::makeDir(root) && TestSupport::makeDir(base + "/data"));
    for (const char *name : {"a.bin", "b.bin"})
        QVERIFY(TestSupport::writeFile(root + '/' + name, 3000, 'c'));
    qputenv("XDG_DATA_HOME", base + "/data");
    const Scanned scanned = scan(root);
    // The group's times are taken now, so both copies count as unchanged since the comparison when
    // the job starts.
    const DuplicateGroup group = comparedGroup(scanned.result.table->at(CategoryTable::Other).contents(), 3000);
    std::vector<FileRecordPtr> picked;
    for (const DuplicateCopy &copy : group.copies)
        picked.push_back(copy.record);
    QCOMPARE(picked.size(), std::size_t(2));
    // Guards for the picked records are taken from the group and must be set on the job before
    // run.
    const DuplicateGroups groups({group});

    // This constructor takes records together with the scan's roots and turns them into items
    // itself.
    CleanupJob job(CleanupJob::Action::Trash, picked, scanned.result.roots);
    job.setCopyGuards(groups.guardsFor(picked));
    std::atomic<bool> isStop{false};
    job.run(isStop);
    const std::vector<CleanupJob::Outcome> outcomes = job.takeFinished();
    QCOMPARE(outcomes.size(), std::size_t(2));
    QVERIFY(outcomes[0].result.ok());
    // The first copy went to the Trash, so the second was the last standing copy and is refused
    // with kLastCopyKept.
    QCOMPARE(outcomes[1].result.errorCode, int(FileOpFailure::kLastCopyKept));
    const QByteArray first = job.items()[0].item.relativePath;
    const QByteArray second = job.items()[1].item.relativePath;
    // Only the second copy stays in root, while the Trash holds the first, with its info file.
    QCOMPARE(treeOf(root), QList<QByteArray>{second});
    QCOMPARE(treeOf(base + "/data/Trash"),
             (QList<QByteArray>{"files", "files/" + first, "info", "info/" + first + ".trashinfo"}));
}

void TestCleanupJob::outcomesOfChangedItems()
{
    QTemporaryDir dir;
    const QByteArray root = TestSupport::realOf(QFile::encodeName(dir.path()));
    // Three distinct sizes, 1000, 2000 and 4000, so a credit can be told apart from the others.
    QVERIFY(TestSupport::writeFile(root + "/vanished.bin", 1000));
    QVERIFY(TestSupport::writeFile(root + "/replaced.bin", 2000));
    QVERIFY(TestSupport::writeFile(root + "/kept.bin", 4000));
    const Scanned scanned = scan(root);

    // Since the scan: one file went, one was replaced by another of its name.
    QVERIFY(::unlink(root + "/vanished.bin") == 0);
    // The old file lives on under another name, so the new one cannot
    // take its inode number.
    QVERIFY(::rename(root + "/replaced.bin", QFile::encodeName(dir.path()) + "/held.bin") == 0);
    // Seven 'n' bytes make the new file recognisable after the run.
    QVERIFY(TestSupport::writeFile(root + "/replaced.bin", 7, 'n'));

    CleanupJob job(CleanupJob::Action::Delete, scanned.itemsOf(CategoryTable::Other));
    std::atomic<bool> isStop{false};
    job.run(isStop);
    const std::vector<CleanupJob::Outcome> outcomes = job.takeFinished();
    QCOMPARE(outcomes.size(), std::size_t(3));

    // Only kept.bin is really removed by the job, so only its scanned size should be credited.
    qint64 expectedFreed = 0;
    for (const CleanupJob::Outcome &outcome : outcomes) {
        const CleanupItem &item = job.items()[outcome.index];
        const QByteArray name = item.item.relativePath;
        if (name == "replaced.bin") {
            // Not the file the user saw: it stays, and nothing is credited.
            QCOMPARE(outcome.result.errorCode, FileOpFailure::kChangedSinceScan);
            QCOMPARE(TestSupport::readFile(root + "/replaced.bin"), QByteArray(7, 'n'));
            QVERIFY(!outcome.result.message.isEmpty());
        } else {
            // Gone already counts as removed, as the user asked for it gone,
            // but frees nothing: only what a removal released is credited.
            QVERIFY2(outcome.result.ok(), qPrintable(outcome.result.message));
            QVERIFY(!TestSupport::exists(item.item.path()));
            QCOMPARE(outcome.result.alreadyGone, name == "vanished.bin");
            if (name == "kept.bin")
                expectedFreed += item.size;
        }
    }
    // The credit for Other must equal kept.bin's size alone: nothing for the file found gone,
    // nothing for the refused one.
    QCOMPARE(job.freedBytes(outcomes)[CategoryTable::Other], expectedFreed);
    QVERIFY(expectedFreed >= 4000);
}

void TestCleanupJob::moveCreditsNothing()
{
    QTemporaryDir dir;
    const QByteArray root = TestSupport::realOf(QFile::encodeName(dir.path())) + "/dl";
    const QByteArray target = TestSupport::realOf(QFile::encodeName(dir.path())) + "/kept";
    QVERIFY(TestSupport::makeDir(root));
    QVERIFY(TestSupport::makeDir(target));
    QVERIFY(TestSupport::writeFile(root + "/a.bin", 1000));
    // b.bin already exists at the target with one 'o' byte, so moving the scanned b.bin there
    // collides.
    QVERIFY(TestSupport::writeFile(target + "/b.bin", 1, 'o'));
    QVERIFY(TestSupport::writeFile(root + "/b.bin", 1000));
    const Scanned scanned = scan(root);

    CleanupJob job(CleanupJob::Action::Move, scanned.itemsOf(CategoryTable::Other), target);
    std::atomic<bool> isStop{false};
    job.run(isStop);
    const std::vector<CleanupJob::Outcome> outcomes = job.takeFinished();
    QCOMPARE(outcomes.size(), std::size_t(2));
    for (const CleanupJob::Outcome &outcome : outcomes) {
        const QByteArray name = job.items()[outcome.index].item.relativePath;
        // A name taken at the destination is never replaced.
        QCOMPARE(outcome.result.ok(), name == "a.bin");
    }
    // a.bin had no clash and arrived at the target.
    QVERIFY(TestSupport::exists(target + "/a.bin"));
    // The file already at the target keeps its single byte.
    QCOMPARE(TestSupport::readFile(target + "/b.bin"), QByteArray(1, 'o'));
    // The refused b.bin stays where it was scanned.
    QVERIFY(TestSupport::exists(root + "/b.bin"));
    // A move frees no space: every one of the seven category totals is zero, even for a.bin, which
    // did move.
    QCOMPARE(job.freedBytes(outcomes), (std::array<qint64, 7>{}));
}

// The same birth-time refusal is checked for each action, passed as the enum's int value.
void TestCleanupJob::anotherItemBornUnderTheSameInodeIsRefused_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("delete") << int(CleanupJob::Action::Delete);
    QTest::newRow("move") << int(CleanupJob::Action::Move);
    QTest::newRow("trash") << int(CleanupJob::Action::Trash);
}

void TestCleanupJob::anotherItemBornUnderTheSameInodeIsRefused()
{
    QFETCH(int, action);
    QTemporaryDir dir;
    const QByteArray base = TestSupport::realOf(QFile::encodeName(dir.path()));
    const QByteArray root = base + "/dl";
    QVERIFY(TestSupport::makeDir(root) && TestSupport::makeDir(base + "/kept") && TestSupport::makeDir(base + "/data"));
    QVERIFY(TestSupport::writeFile(root + "/report.pdf", 3000));
    // The refusal rests on the birth time alone, so without birth times the test cannot tell the
    // two files apart and skips.
    if (!ItemStatus::ofPath(root + "/report.pdf").hasBirthTime)
        QSKIP("this file system keeps no birth times");
    qputenv("XDG_DATA_HOME", base + "/data");
    const Scanned scanned = scan(root);
    std::vector<CleanupItem> items = scanned.itemsOf(CategoryTable::PDFDocuments);
    QCOMPARE(items.size(), std::size_t(1));
    QVERIFY(items[0].item.birthNs.has_value());
    // What the scan would have recorded had the file at this inode been
    // deleted and another made there since: the birth differs, nothing else.
    std::vector<CleanupItem> reborn = items;
    *reborn[0].item.birthNs -= 60'000'000'000;

    // Each call builds a new job on the given list, runs it to its end and answers the single
    // item's result; base/kept is the destination a move uses.
    const auto run = [&](std::vector<CleanupItem> list) {
        CleanupJob job(CleanupJob::Action(action), std::move(list), base + "/kept");
        std::atomic<bool> isStop{false};
        job.run(isStop);
        return job.takeFinished().front().result;
    };
    // The altered list runs first, while the file is still there for the second run to remove.
    const FileOpResult refused = run(reborn);
    // The birth time 60 s earlier than the file's is enough for kChangedSinceScan, and the file
    // neither goes nor moves.
    QCOMPARE(refused.errorCode, FileOpFailure::kChangedSinceScan);
    QVERIFY(TestSupport::exists(root + "/report.pdf"));
    QVERIFY(!TestSupport::exists(base + "/kept/report.pdf"));
    // The item as the scan saw it goes.
    const FileOpResult done = run(items);
    QVERIFY2(done.ok(), qPrintable(done.message));
    QVERIFY(!TestSupport::exists(root + "/report.pdf"));
}

void TestCleanupJob::removeRecordsLeavesEveryList()
{
    // The table is filled by hand from path-only records; nothing here touches the disk.
    auto table = std::make_shared<CategoryTable>();
    const FileRecordPtr photo = record("/dl/photo.jpg");
    const FileRecordPtr hidden = record("/dl/hidden.jpg");
    const FileRecordPtr folder = record("/dl/a");
    const FileRecordPtr inside = record("/dl/a/b/inside.jpg");
    const FileRecordPtr sibling = record("/dl/ab/sibling.jpg");
    const FileRecordPtr other = record("/dl/other.jpg");
    table->at(CategoryTable::Images).contents() = {photo, inside, sibling, other};
    table->at(CategoryTable::Images).tempContents() = {hidden};
    table->at(CategoryTable::Folders).contents() = {folder};
    // photo appears in two lists, and other in LargeFiles as well as Images.
    table->at(CategoryTable::LargeFiles).contents() = {other, photo};
    // inside and hidden also sit in Recent's temporary list, so removal must reach tempContents
    // too.
    table->at(CategoryTable::Recent).tempContents() = {inside, hidden};
    ResultList list;
    list.setTable(table, 0);

    // The records named go from every list. The folder path "/dl/a" also takes away every record
    // below it, such as "/dl/a/b/inside.jpg", but not "/dl/ab/sibling.jpg".
    const std::size_t removed = list.removeRecords({photo.get(), hidden.get(), folder.get()}, {"/dl/a"});
    // photo twice, hidden twice, folder once, inside twice.
    QCOMPARE(removed, std::size_t(7));
    // The remaining records keep their relative order.
    QCOMPARE(table->at(CategoryTable::Images).contents(), (std::vector<FileRecordPtr>{sibling, other}));
    QVERIFY(table->at(CategoryTable::Images).tempContents().empty());
    QVERIFY(table->at(CategoryTable::Folders).contents().empty());
    QCOMPARE(table->at(CategoryTable::LargeFiles).contents(), (std::vector<FileRecordPtr>{other}));
    QVERIFY(table->at(CategoryTable::Recent).tempContents().empty());
}

void TestCleanupJob::excludedItemIsRefused_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QByteArray>("relative");
    QTest::addColumn<QStringList>("folders"); // excluded, relative to the scan root
    QTest::addColumn<QStringList>("patterns");
    const int remove = int(CleanupJob::Action::Delete);
    const int trash = int(CleanupJob::Action::Trash);
    const int move = int(CleanupJob::Action::Move);
    // A .part file is refused with no exclusions set at all.
    QTest::newRow("a partial download, deleted") << remove << QByteArray("x.part") << QStringList() << QStringList();
    QTest::newRow("a partial download, trashed") << trash << QByteArray("x.part") << QStringList() << QStringList();
    QTest::newRow("a partial download, moved") << move << QByteArray("x.part") << QStringList() << QStringList();
    // A pattern supplied by the user excludes disk.iso.
    QTest::newRow("the user's pattern, deleted")
        << remove << QByteArray("disk.iso") << QStringList() << QStringList{"*.iso"};
    QTest::newRow("the excluded folder, deleted")
        << remove << QByteArray("keep") << QStringList{"keep"} << QStringList();
    QTest::newRow("the excluded folder, moved") << move << QByteArray("keep") << QStringList{"keep"} << QStringList();
    QTest::newRow("a file in an excluded folder, trashed")
        << trash << QByteArray("keep/a.txt") << QStringList{"keep"} << QStringList();
    // The file is refused because it lies below a folder named with a .download suffix, while no
    // exclusion is configured.
    QTest::newRow("a file below a folder still downloading, deleted")
        << remove << QByteArray("Album.download/track.mp3") << QStringList() << QStringList();
}

void TestCleanupJob::excludedItemIsRefused()
{
    QFETCH(int, action);
    QFETCH(QByteArray, relative);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, patterns);
    QTemporaryDir dir;
    const QByteArray base = TestSupport::realOf(QFile::encodeName(dir.path()));
    const QByteArray root = base + "/dl";
    QVERIFY(TestSupport::makeDir(root) && TestSupport::makeDir(base + "/kept") && TestSupport::makeDir(base + "/data"));
    // The keep and Album.download folders exist in every row, so each row's item is really there.
    QVERIFY(TestSupport::makeDir(root + "/keep") && TestSupport::makeDir(root + "/Album.download"));
    for (const char *file : {"x.part", "disk.iso", "keep/a.txt", "Album.download/track.mp3"})
        QVERIFY(TestSupport::writeFile(root + '/' + file, 3000));
    qputenv("XDG_DATA_HOME", base + "/data");
    QStringList excludedFolders;
    for (const QString &folder : folders)
        excludedFolders << QFile::decodeName(root) + '/' + folder;
    // The snapshot covers all of base: the scan root, the move destination and the Trash's data
    // folder alike.
    const QList<QByteArray> before = treeOf(base);

    // A single item built from its path goes through the job with the row's action and exclusions.
    const std::vector<CleanupJob::Outcome> outcomes = runWith(
        CleanupJob::Action(action), {itemAt(root, relative)}, base + "/kept", Exclusions(excludedFolders, patterns));
    QCOMPARE(outcomes.size(), std::size_t(1));
    const FileOpResult &result = outcomes.front().result;
    QCOMPARE(result.errorCode, FileOpFailure::kExcluded);
    QVERIFY2(result.message.contains("excluded from clean-ups"), qPrintable(result.message));
    // Nothing is credited for a refused item.
    QCOMPARE(result.freedBytes, quint64(0));
    // Nothing anywhere changed: not the item, not the destination, not the Trash.
    QCOMPARE(treeOf(base), before);
}

void TestCleanupJob::deletionKeepsWhatIsExcludedInside()
{
    QTemporaryDir dir;
    const QByteArray root = TestSupport::realOf(QFile::encodeName(dir.path()));
    for (const char *folder : {"/pack", "/pack/deep", "/pack/ex", "/pack/ex/in", "/pack/plain"})
        QVERIFY(TestSupport::makeDir(root + folder));
    for (const char *file : {"/pack/a.txt", "/pack/x.part", "/pack/deep/b.txt", "/pack/deep/y.crdownload",
                             "/pack/ex/in/c.txt", "/pack/plain/d.txt"})
        QVERIFY(TestSupport::writeFile(root + file, 5000));
    // Only pack/ex is excluded by folder; the .part and .crdownload files below pack are excluded
    // by their names.
    const Exclusions exclusions({QFile::decodeName(root + "/pack/ex")}, {});

    // Deleting the whole pack folder needs no destination, so an empty one is passed.
    const std::vector<CleanupJob::Outcome> outcomes =
        runWith(CleanupJob::Action::Delete, {itemAt(root, "pack")}, {}, exclusions);
    QCOMPARE(outcomes.size(), std::size_t(1));
    const FileOpResult &result = outcomes.front().result;
    // Not wholly removed, and what went is what it freed.
    QCOMPARE(result.errorCode, FileOpFailure::kNewerContentKept);
    QVERIFY2(result.message.contains("excluded from clean-ups"), qPrintable(result.message));
    // a.txt, deep/b.txt and plain/d.txt were removed, each 5000 bytes, hence at least 15000 bytes
    // freed.
    QVERIFY(result.freedBytes >= 3 * 5000);
    // Folders holding something excluded stay (pack, pack/deep, pack/ex, pack/ex/in). pack/plain,
    // once emptied, goes with its file.
    QCOMPARE(treeOf(root), (QList<QByteArray>{"pack", "pack/deep", "pack/deep/y.crdownload", "pack/ex", "pack/ex/in",
                                              "pack/ex/in/c.txt", "pack/x.part"}));
}

void TestCleanupJob::folderHoldingExcludedIsNotCarriedAway_data()
{
    // Only trash and move are listed: a folder holding something excluded must not be carried away
    // whole.
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("acrossFileSystems");
    QTest::addColumn<QByteArray>("inside"); // what is excluded in the folder
    const int trash = int(CleanupJob::Action::Trash);
    const int move = int(CleanupJob::Action::Move);
    QTest::newRow("a partial download, trashed") << trash << false << QByteArray("deep/x.part");
    QTest::newRow("a partial download, moved") << move << false << QByteArray("deep/x.part");
    QTest::newRow("a partial download, moved to another disk") << move << true << QByteArray("deep/x.part");
    QTest::newRow("an excluded folder, trashed") << trash << false << QByteArray("deep/ex");
    QTest::newRow("an excluded folder, moved") << move << false << QByteArray("deep/ex");
    QTest::newRow("an excluded folder, moved to another disk") << move << true << QByteArray("deep/ex");
}

void TestCleanupJob::folderHoldingExcludedIsNotCarriedAway()
{
    QFETCH(int, action);
    QFETCH(bool, acrossFileSystems);
    QFETCH(QByteArray, inside);
    QTemporaryDir dir;
    // A second temporary folder on /dev/shm serves as the destination on another file system, when
    // it has a device of its own.
    QTemporaryDir other(QStringLiteral("/dev/shm/tst_cleanupjob-XXXXXX"));
    const QByteArray base = TestSupport::realOf(QFile::encodeName(dir.path()));
    const QByteArray root = base + "/dl";
    QByteArray destination = base + "/kept";
    if (acrossFileSystems) {
        // The row is skipped if /dev/shm is unusable or on the same device as the main temporary
        // folder.
        if (!other.isValid()
            || ItemStatus::ofPath(QFile::encodeName(other.path())).device == ItemStatus::ofPath(base).device)
            QSKIP("no other file system at /dev/shm here");
        destination = TestSupport::realOf(QFile::encodeName(other.path()));
    }
    QVERIFY(TestSupport::makeDir(root) && TestSupport::makeDir(base + "/kept") && TestSupport::makeDir(base + "/data"));
    for (const char *folder : {"/pack", "/pack/deep", "/pack/deep/ex"})
        QVERIFY(TestSupport::makeDir(root + folder));
    for (const char *file : {"/pack/a.txt", "/pack/deep/x.part", "/pack/deep/ex/c.txt"})
        QVERIFY(TestSupport::writeFile(root + file, 5000));
    qputenv("XDG_DATA_HOME", base + "/data");
    // Only what the row names is excluded: the partial file is always, the
    // folder only when listed, so the other row takes its file's name out of it.
    if (inside == "deep/ex")
        QVERIFY(::rename((root + "/pack/deep/x.part").constData(), (root + "/pack/deep/x.txt").constData()) == 0);
    const Exclusions exclusions(inside == "deep/ex" ? QStringList{QFile::decodeName(root + "/pack/deep/ex")}
                                                    : QStringList(),
                                {});
    // The tree is taken after the rename, so the comparison below sees only what the job itself
    // did.
    const QList<QByteArray> before = treeOf(base);

    const std::vector<CleanupJob::Outcome> outcomes =
        runWith(CleanupJob::Action(action), {itemAt(root, "pack")}, destination, exclusions);
    QCOMPARE(outcomes.size(), std::size_t(1));
    const FileOpResult &result = outcomes.front().result;
    QCOMPARE(result.errorCode, FileOpFailure::kExcluded);
    QVERIFY2(result.message.contains("excluded from clean-ups"), qPrintable(result.message));
    // Neither the source tree, the Trash folder nor the destination changed: the job refused
    // before moving anything.
    QCOMPARE(treeOf(base), before);
    QCOMPARE(treeOf(destination), QList<QByteArray>());
}


// Three copies of one content, compared; some are checked, something
// happens to them before the clean-up runs. A copy goes only while it is as
// compared and another copy still stands: the content never goes whole.
void TestCleanupJob::lastCopyOfAContentIsKept_data()
{
    QTest::addColumn<QByteArrayList>("checked"); // in the order the clean-up takes them
    QTest::addColumn<QByteArray>("meanwhile"); // "gone:NAME" or "changed:NAME", after the comparison
    QTest::addColumn<QList<int>>("errors"); // per checked copy, 0 for removed
    QTest::addColumn<QByteArrayList>("left");
    const int last = FileOpFailure::kLastCopyKept;
    const int changed = FileOpFailure::kChangedSinceScan;
    // a.bin is left unchecked and stands as compared, so both checked copies go.
    QTest::newRow("all but one checked") << QByteArrayList{"a (1).bin", "a (2).bin"} << QByteArray()
                                         << QList<int>{0, 0} << QByteArrayList{"a.bin"};
    // After the first two go, a (2).bin is the last copy and is refused.
    QTest::newRow("every copy checked: the last stays")
        << QByteArrayList{"a.bin", "a (1).bin", "a (2).bin"} << QByteArray() << QList<int>{0, 0, last}
        << QByteArrayList{"a (2).bin"};
    // Both others were deleted after the comparison, so the one checked copy is now the last and
    // stays.
    QTest::newRow("the others went meanwhile") << QByteArrayList{"a (1).bin"} << QByteArray("gone:a.bin,a (2).bin")
                                               << QList<int>{last} << QByteArrayList{"a (1).bin"};
    // The others were rewritten with other bytes, so they no longer count as copies of the
    // content, and the checked one is refused as the last.
    QTest::newRow("the others changed meanwhile")
        << QByteArrayList{"a (1).bin"} << QByteArray("changed:a.bin,a (2).bin") << QList<int>{last}
        << QByteArrayList{"a (1).bin", "a (2).bin", "a.bin"};
    // a (2).bin still stands as compared, so a (1).bin may go even though a.bin is gone.
    QTest::newRow("one other went, one stands") << QByteArrayList{"a (1).bin"} << QByteArray("gone:a.bin")
                                                << QList<int>{0} << QByteArrayList{"a (2).bin"};
    // a (1).bin differs from what was compared and is refused as changed. a (2).bin goes, since
    // a.bin still stands.
    QTest::newRow("the checked copy changed since the comparison")
        << QByteArrayList{"a (1).bin", "a (2).bin"} << QByteArray("changed:a (1).bin") << QList<int>{changed, 0}
        << QByteArrayList{"a (1).bin", "a.bin"};
}

void TestCleanupJob::lastCopyOfAContentIsKept()
{
    QFETCH(QByteArrayList, checked);
    QFETCH(QByteArray, meanwhile);
    QFETCH(QList<int>, errors);
    QFETCH(QByteArrayList, left);
    QTemporaryDir dir;
    const QByteArray root = TestSupport::realOf(QFile::encodeName(dir.path()));
    for (const char *name : {"a.bin", "a (1).bin", "a (2).bin"})
        QVERIFY(TestSupport::writeFile(root + '/' + name, 3000, 'c'));
    const Scanned scanned = scan(root);

    const DuplicateGroup group = comparedGroup(scanned.result.table->at(CategoryTable::Other).contents(), 3000);
    std::vector<FileRecordPtr> picked;
    QCOMPARE(group.copies.size(), std::size_t(3));
    const DuplicateGroups groups({group});
    // picked follows the row's order, not the group's, so the job meets the copies in the order
    // the row expects.
    for (const QByteArray &name : checked)
        for (const DuplicateCopy &copy : group.copies)
            if (copy.record->fileName() == name)
                picked.push_back(copy.record);
    QCOMPARE(picked.size(), std::size_t(checked.size()));

    if (!meanwhile.isEmpty()) {
        // "gone:a.bin,a (2).bin" splits into the action "gone" and the names "a.bin" and "a
        // (2).bin".
        const QByteArrayList parts = meanwhile.split(':');
        for (const QByteArray &name : parts[1].split(',')) {
            const QByteArray path = root + '/' + name;
            if (parts[0] == "gone") {
                QVERIFY(::unlink(path.constData()) == 0);
            } else {
                // Same size, other content, a modification time of its own.
                QTest::qWait(20);
                QVERIFY(TestSupport::writeFile(path, 3000, 'x'));
            }
        }
    }

    // The records come with the scan's roots; the guards built from the group are set before run.
    CleanupJob job(CleanupJob::Action::Delete, picked, scanned.result.roots);
    job.setCopyGuards(groups.guardsFor(picked));
    std::atomic<bool> isStop{false};
    job.run(isStop);
    const std::vector<CleanupJob::Outcome> outcomes = job.takeFinished();
    QCOMPARE(outcomes.size(), std::size_t(checked.size()));
    for (const CleanupJob::Outcome &outcome : outcomes) {
        const QByteArray name = job.items()[outcome.index].item.relativePath;
        // Errors are looked up by name in the row's checked list, so they do not depend on the
        // order of outcomes.
        QCOMPARE(outcome.result.errorCode, errors[checked.indexOf(name)]);
        if (!outcome.result.ok())
            QVERIFY(!outcome.result.message.isEmpty());
    }
    // treeOf sorts by bytes and a space sorts before '.', so the rows list "a (1).bin", "a
    // (2).bin", "a.bin" in that order.
    QCOMPARE(treeOf(root), left);
}


void TestCleanupJob::folderChangedBetweenTwoOfItsItems_data()
{
    // Paths below the temporary folder; the scan root is "dl".
    QTest::addColumn<QByteArrayList>("change"); // rename FROM TO / link TARGET AT / mount TYPE AT, in turn
    QTest::addColumn<int>("errorCode");         // of the second item; 0 for removed
    QTest::addColumn<bool>("alreadyGone");
    QTest::addColumn<QByteArray>("survivor"); // where the second file is still to be found
    QTest::addColumn<QByteArray>("removed");  // a name of it that must be gone

    // The second file's folder was renamed away: the item's path no longer leads to it, so it
    // counts as already gone, and the file lives on at the new name.
    QTest::newRow("folder renamed") << QByteArrayList{"rename", "dl/a/sub", "dl/a/moved"} << 0 << true
                                    << QByteArray("dl/a/moved/two.bin") << QByteArray();
    // The old name now leads to the moved folder through a symbolic link; the job refuses to go
    // through it, and the file is not removed.
    QTest::newRow("folder swapped for a link")
        << QByteArrayList{"rename", "dl/a/sub", "dl/a/moved", "link", "moved", "dl/a/sub"}
        << int(FileOpFailure::kChangedSinceScan) << false << QByteArray("dl/a/moved/two.bin") << QByteArray();
    // Renaming a folder higher up is likewise seen as the item being gone, and it is not looked
    // for at the new place.
    QTest::newRow("folder above renamed") << QByteArrayList{"rename", "dl/a", "dl/b"} << 0 << true
                                          << QByteArray("dl/b/sub/two.bin") << QByteArray();
    QTest::newRow("folder above swapped for a link")
        << QByteArrayList{"rename", "dl/a", "dl/b", "link", "b", "dl/a"} << int(FileOpFailure::kChangedSinceScan)
        << false << QByteArray("dl/b/sub/two.bin") << QByteArray();
    // Renaming the scan root itself makes every later item count as gone.
    QTest::newRow("root renamed") << QByteArrayList{"rename", "dl", "elsewhere"} << 0 << true
                                  << QByteArray("elsewhere/a/sub/two.bin") << QByteArray();
    // A tmpfs mounted over the folder hides the file behind another file system; the job refuses
    // it as changed.
    QTest::newRow("something mounted on the folder")
        << QByteArrayList{"mount", "tmpfs", "dl/a/sub"} << int(FileOpFailure::kChangedSinceScan) << false
        << QByteArray("dl/a/sub/two.bin") << QByteArray();
    // The other folder holds a second name of the same file: a walk from
    // the root now finds it there, and that name is the one removed.
    QTest::newRow("folder swapped for another holding the file")
        << QByteArrayList{"rename", "dl/a/sub", "dl/a/old", "rename", "dl/a/other", "dl/a/sub"} << 0 << false
        << QByteArray("dl/a/old/two.bin") << QByteArray("dl/a/sub/two.bin");
}

void TestCleanupJob::folderChangedBetweenTwoOfItsItems()
{
    QFETCH(QByteArrayList, change);
    QFETCH(int, errorCode);
    QFETCH(bool, alreadyGone);
    QFETCH(QByteArray, survivor);
    QFETCH(QByteArray, removed);

    // Only the mount row needs root rights; the other rows run as any user.
    if (change.first() == "mount" && ::geteuid() != 0)
        QSKIP("mounting takes root");

    QTemporaryDir dir;
    const QByteArray top = TestSupport::realOf(QFile::encodeName(dir.path()));
    const QByteArray root = top + "/dl";
    QVERIFY(TestSupport::makeDir(root) && TestSupport::makeDir(root + "/a") && TestSupport::makeDir(root + "/a/sub")
            && TestSupport::makeDir(root + "/a/other"));
    QVERIFY(TestSupport::writeFile(root + "/a/sub/one.bin", 1000));
    QVERIFY(TestSupport::writeFile(root + "/a/sub/two.bin", 2000));
    // A hard link gives two.bin a second name in other, which the last row swaps in as the new
    // sub.
    QVERIFY(::link(root + "/a/sub/two.bin", root + "/a/other/two.bin") == 0);
    // Both items are built before any change, so they describe the tree as it first was.
    std::vector<CleanupItem> items{itemAt(root, "a/sub/one.bin"), itemAt(root, "a/sub/two.bin")};

    CleanupJob job(CleanupJob::Action::Delete, std::move(items));
    // Between the two items, as another program might.
    bool changed = true;
    // The handler acts only after item 0's outcome, so the first file is removed from the
    // untouched tree and the second is met in the changed one.
    job.setItemHandler([&](const CleanupJob::Outcome &outcome) {
        if (outcome.index != 0)
            return;
        // The change list is read in triples: {"rename", "dl/a/sub", "dl/a/moved", "link",
        // "moved", "dl/a/sub"} renames sub to moved, then creates sub as a relative link to moved.
        for (qsizetype i = 0; i + 2 < change.size(); i += 3) {
            if (change[i] == "rename")
                changed = changed && ::rename(top + '/' + change[i + 1], top + '/' + change[i + 2]) == 0;
            else if (change[i] == "mount")
                changed = changed && ::mount("tarnwick-test", top + '/' + change[i + 2], "tmpfs", 0, "size=64k") == 0;
            else
                changed = changed && ::symlink(change[i + 1], top + '/' + change[i + 2]) == 0;
        }
    });
    std::atomic<bool> isStop{false};
    job.run(isStop);
    // The mount is detached before any check, so a failing check cannot return early and leave it
    // mounted over the temporary folder.
    if (change.first() == "mount")
        ::umount2(top + '/' + change[2], MNT_DETACH);
    QVERIFY(changed);

    const std::vector<CleanupJob::Outcome> outcomes = job.takeFinished();
    QCOMPARE(outcomes.size(), std::size_t(2));
    QVERIFY2(outcomes[0].result.ok(), qPrintable(outcomes[0].result.message));
    QVERIFY(!outcomes[0].result.alreadyGone);
    const FileOpResult &second = outcomes[1].result;
    QCOMPARE(outcomes[1].index, std::size_t(1));
    // An ok result is mapped to 0 so a single comparison covers both removal and refusal.
    QCOMPARE(second.ok() ? 0 : second.errorCode, errorCode);
    QCOMPARE(second.alreadyGone, alreadyGone);
    QVERIFY(TestSupport::exists(top + '/' + survivor));
    if (!removed.isEmpty())
        QVERIFY(!TestSupport::exists(top + '/' + removed));
}

void TestCleanupJob::folderMadeUnsearchableBetweenTwoOfItsItems()
{
    QTemporaryDir dir;
    const QByteArray root = TestSupport::realOf(QFile::encodeName(dir.path()));
    QVERIFY(TestSupport::makeDir(root + "/a") && TestSupport::makeDir(root + "/a/sub"));
    QVERIFY(TestSupport::writeFile(root + "/a/sub/one.bin", 1000));
    QVERIFY(TestSupport::writeFile(root + "/a/sub/two.bin", 2000));
    // The tree is handed over to the nobody user, so the unprivileged runner owns the files it
    // deletes.
    TestSupport::chownTree(root, TestSupport::kNobody);
    std::vector<CleanupItem> items{itemAt(root, "a/sub/one.bin"), itemAt(root, "a/sub/two.bin")};

    // As a user without the right to pass the folder above any more, the
    // second file cannot be reached, as it could not be on its own.
    const int answer = TestSupport::runUnprivileged([&] {
        CleanupJob job(CleanupJob::Action::Delete, items);
        job.setItemHandler([&](const CleanupJob::Outcome &outcome) {
            if (outcome.index == 0)
                ::chmod(root + "/a", 0);
        });
        std::atomic<bool> isStop{false};
        job.run(isStop);
        const std::vector<CleanupJob::Outcome> outcomes = job.takeFinished();
        if (outcomes.size() != 2 || !outcomes[0].result.ok())
            return 1;
        return outcomes[1].result.ok() ? 2 : outcomes[1].result.errorCode == EACCES ? 0 : 3;
    });
    // The mode is restored before any check, so a failure cannot leave the tree unreadable for the
    // checks and the removal of the temporary folder.
    QVERIFY(::chmod(root + "/a", 0700) == 0);
    QCOMPARE(answer, 0);
    QVERIFY(!TestSupport::exists(root + "/a/sub/one.bin"));
    QVERIFY(TestSupport::exists(root + "/a/sub/two.bin"));
}

void TestCleanupJob::itemsOfManyFoldersInterleaved()
{
    QTemporaryDir dir;
    const QByteArray top = TestSupport::realOf(QFile::encodeName(dir.path()));
    const QByteArray root = top + "/dl";
    QVERIFY(TestSupport::makeDir(root));
    // More folders than any sensible number held open at once.
    constexpr int kFolders = 150;
    // Folder names are f0 to f149.
    const auto folder = [](int i) { return QByteArray("f") + QByteArray::number(i); };
    for (int i = 0; i < kFolders; ++i) {
        QVERIFY(TestSupport::makeDir(root + '/' + folder(i)));
        QVERIFY(TestSupport::writeFile(root + '/' + folder(i) + "/x.bin", 100));
        QVERIFY(TestSupport::writeFile(root + '/' + folder(i) + "/y.bin", 200));
    }
    QVERIFY(TestSupport::writeFile(root + "/top.bin", 300));
    // Every folder's first file, the root's own, then every second file
    // the other way round: the folder reached last comes first again.
    std::vector<CleanupItem> items;
    // Indexes 0 to 149 are the x.bin files, 150 is top.bin, and 151 to 300 are the y.bin files
    // from f149 down to f0.
    for (int i = 0; i < kFolders; ++i)
        items.push_back(itemAt(root, folder(i) + "/x.bin"));
    items.push_back(itemAt(root, "top.bin"));
    for (int i = kFolders - 1; i >= 0; --i)
        items.push_back(itemAt(root, folder(i) + "/y.bin"));

    // Once every folder was reached: one second file replaced, one gone,
    // the folder reached first and the one reached last moved away.
    const std::size_t changeAfter = kFolders;
    bool changed = false;
    CleanupJob job(CleanupJob::Action::Delete, std::move(items));
    job.setItemHandler([&](const CleanupJob::Outcome &outcome) {
        if (outcome.index != changeAfter)
            return;
        // f40's y.bin is replaced while its old file is kept outside root, f41's is deleted, and
        // f0 and f149 are moved out of root, to top/f0 and top/last.
        changed = ::rename(root + "/f40/y.bin", top + "/held.bin") == 0
                  && TestSupport::writeFile(root + "/f40/y.bin", 7, 'n') && ::unlink(root + "/f41/y.bin") == 0
                  && ::rename(root + "/f0", top + "/f0") == 0
                  && ::rename(root + '/' + folder(kFolders - 1), top + "/last") == 0;
    });
    std::atomic<bool> isStop{false};
    job.run(isStop);
    QVERIFY(changed);

    const std::vector<CleanupJob::Outcome> outcomes = job.takeFinished();
    // 2 × 150 + 1 = 301 outcomes, one per item, in item order.
    QCOMPARE(outcomes.size(), std::size_t(2 * kFolders + 1));
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        QCOMPARE(outcomes[i].index, i);
        const QByteArray name = job.items()[i].item.relativePath;
        const FileOpResult &result = outcomes[i].result;
        if (name == "f40/y.bin") {
            QCOMPARE(result.errorCode, FileOpFailure::kChangedSinceScan);
            continue;
        }
        QVERIFY2(result.ok(), name.constData());
        // f41's file was deleted, and the files of f0 and f149 no longer lie below root, so each
        // counts as already gone.
        const bool gone = name == "f41/y.bin" || name == "f0/y.bin" || name == folder(kFolders - 1) + "/y.bin";
        QVERIFY2(result.alreadyGone == gone, name.constData());
        QVERIFY2(!TestSupport::exists(job.items()[i].item.path()), name.constData());
    }
    QCOMPARE(TestSupport::readFile(root + "/f40/y.bin"), QByteArray(7, 'n'));
    // The moved folders' files were not followed to their new places and still exist there.
    QVERIFY(TestSupport::exists(top + "/f0/y.bin"));
    QVERIFY(TestSupport::exists(top + "/last/y.bin"));
    // f0's x.bin, deleted before f0 was moved, did not come back.
    QVERIFY(!TestSupport::exists(top + "/f0/x.bin"));
}

void TestCleanupJob::folderCheckedWithWhatIsInside()
{
    QTemporaryDir dir;
    const QByteArray root = TestSupport::realOf(QFile::encodeName(dir.path()));
    QVERIFY(TestSupport::makeDir(root + "/sub"));
    QVERIFY(TestSupport::writeFile(root + "/sub/x.bin", 1000));
    QVERIFY(TestSupport::writeFile(root + "/sub/y.bin", 2000));
    QVERIFY(TestSupport::writeFile(root + "/z.bin", 3000));

    // Records: the folder listed between two files inside it; only the
    // folder is handled, once.
    const Scanned scanned = scan(root);
    std::vector<FileRecordPtr> records;
    // Records are gathered in this order from the Other and Folders lists: x.bin, sub, y.bin,
    // z.bin.
    for (const char *path : {"/sub/x.bin", "/sub", "/sub/y.bin", "/z.bin"}) {
        for (const qint64 type : {qint64(CategoryTable::Other), qint64(CategoryTable::Folders)})
            for (const FileRecordPtr &record : scanned.result.table->at(type).contents())
                if (record->filePath() == root + path)
                    records.push_back(record);
    }
    QCOMPARE(records.size(), std::size_t(4));
    // Built from records, the job reduces them to outermost entries, so the two files inside sub
    // are dropped before the run.
    CleanupJob fromRecords(CleanupJob::Action::Delete, records, scanned.result.roots);
    std::atomic<bool> isStop{false};
    fromRecords.run(isStop);
    std::vector<CleanupJob::Outcome> outcomes = fromRecords.takeFinished();
    QCOMPARE(outcomes.size(), std::size_t(2));
    // items() lists only the kept records, in their original order: sub, then z.bin.
    QCOMPARE(fromRecords.items()[0].item.relativePath, QByteArray("sub"));
    QCOMPARE(fromRecords.items()[1].item.relativePath, QByteArray("z.bin"));
    for (const CleanupJob::Outcome &outcome : outcomes) {
        QVERIFY2(outcome.result.ok(), qPrintable(outcome.result.message));
        QVERIFY(!outcome.result.alreadyGone);
    }
    QVERIFY(!TestSupport::exists(root + "/sub"));
    QVERIFY(!TestSupport::exists(root + "/z.bin"));

    // Items given as they are, a file inside before and after its folder:
    // the folder held for the first goes with the second, and the third is
    // gone, never looked for anywhere else.
    QVERIFY(TestSupport::makeDir(root + "/sub"));
    QVERIFY(TestSupport::writeFile(root + "/sub/x.bin", 1000));
    QVERIFY(TestSupport::writeFile(root + "/sub/y.bin", 2000));
    // Items given straight are not reduced, so three outcomes follow for x.bin, sub and y.bin.
    CleanupJob fromItems(CleanupJob::Action::Delete,
                         {itemAt(root, "sub/x.bin"), itemAt(root, "sub"), itemAt(root, "sub/y.bin")});
    fromItems.run(isStop);
    outcomes = fromItems.takeFinished();
    QCOMPARE(outcomes.size(), std::size_t(3));
    for (const CleanupJob::Outcome &outcome : outcomes)
        QVERIFY2(outcome.result.ok(), qPrintable(outcome.result.message));
    // x.bin is deleted first, then sub together with y.bin inside it, so the third item finds
    // nothing and counts as already gone.
    QVERIFY(!outcomes[0].result.alreadyGone);
    QVERIFY(!outcomes[1].result.alreadyGone);
    QVERIFY(outcomes[2].result.alreadyGone);
    QVERIFY(!TestSupport::exists(root + "/sub"));
}

// Builds main for the test without a GUI application object, as no widgets are needed.
QTEST_GUILESS_MAIN(TestCleanupJob)
#include "tst_cleanupjob.moc"
