/*
 * Checks that folder sizes, the Empty Folders list and the total on disk follow what a clean-up
 * removes. Each test builds a real tree in a temporary folder, scans it with ScanJob and hands the
 * table to a ResultList. It then changes the disk and reports the change through removeRecords.
 * The outcome is compared with a fresh scan of the same tree, so expectations come from what the
 * file system holds afterwards rather than from written-in numbers. One test calls
 * DirectoryListing::isEmptyFolderOf directly, run through TestSupport::runUnprivileged.
 */
#include "fileops/DirectoryListing.h"
#include "fileops/ItemStatus.h"
#include "results/FolderSizes.h"
#include "results/ListOrder.h"
#include "results/ResultList.h"
#include "scan/ScanJob.h"

#include "TestSupport.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace tarnwick;

namespace {

// Scans a single root with default thresholds and 0 as the last argument. The stop flag is never
// set, so the job always runs to the end.
ScanResult scan(const QByteArray &root)
{
    ScanJob job({root}, ScanThresholds{}, 0);
    const std::atomic<bool> isStop{false};
    return job.run(isStop);
}

// Every record of the file-type lists, listed or hidden, by path.
QMap<QByteArray, FileRecordPtr> recordsByPath(const CategoryTable &table)
{
    QMap<QByteArray, FileRecordPtr> records;
    // Relies on the categories from Images to Other having consecutive indexes. A path found in
    // two lists keeps the record inserted last.
    for (qint64 type = CategoryTable::Images; type <= CategoryTable::Other; ++type)
        for (const auto *list : {&table.at(type).contents(), &table.at(type).tempContents()})
            for (const FileRecordPtr &record : *list)
                records.insert(record->filePath(), record);
    return records;
}

// Maps each folder's path to its size, reading both the listed and the hidden lists, so a search
// on Folders does not change what is compared.
QMap<QByteArray, qint64> folderSizes(const CategoryTable &table)
{
    QMap<QByteArray, qint64> sizes;
    const Category &folders = table.at(CategoryTable::Folders);
    for (const auto *list : {&folders.contents(), &folders.tempContents()})
        for (const FileRecordPtr &record : *list)
            sizes.insert(record->filePath(), record->fileSize());
    return sizes;
}

// Paths of Empty Folders, listed and hidden, sorted; a folder listed twice
// shows twice.
QList<QByteArray> emptyFolders(const CategoryTable &table)
{
    QList<QByteArray> paths;
    const Category &empty = table.at(CategoryTable::EmptyFolders);
    for (const auto *list : {&empty.contents(), &empty.tempContents()})
        for (const FileRecordPtr &record : *list)
            paths << record->filePath();
    // Sorting makes two tables comparable whatever their list order, and whichever list holds each
    // folder.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Keeps list order, so callers can check how the Empty Folders list is arranged.
QList<QByteArray> namesOf(const std::vector<FileRecordPtr> &list)
{
    QList<QByteArray> names;
    for (const FileRecordPtr &record : list)
        names << record->fileName().toByteArray();
    return names;
}

// Builds the fixture: the root itself (the "" entry), six folders under it and nine files
// totalling 37000 bytes. That gives docs 17000 (12000 of it in docs/2024), photos 13000, music
// 4000 and .cache 2000. "spare" starts empty, and "music" also holds a zero-byte hidden ".keep".
// Because of the short-circuit, the first failed step skips the rest and the result is false.
bool writeTree(const QByteArray &root)
{
    bool ok = true;
    for (const char *folder : {"", "/docs", "/docs/2024", "/photos", "/music", "/.cache", "/spare"})
        ok = ok && TestSupport::makeDir(root + folder);
    const std::pair<const char *, qint64> files[] = {
        {"/docs/2024/report.pdf", 9000}, {"/docs/2024/notes.txt", 3000}, {"/docs/letter.txt", 5000},
        {"/photos/a.jpg", 6000},         {"/photos/b.jpg", 7000},        {"/music/.keep", 0},
        {"/music/song.mp3", 4000},       {"/.cache/blob", 2000},         {"/loose.txt", 1000}};
    for (const auto &[path, size] : files)
        ok = ok && TestSupport::writeFile(root + path, size);
    return ok;
}

} // namespace

// Data-driven Qt test: each _data slot adds rows, and its partner runs once per row, reading the
// columns with QFETCH.
class TestFolderSizes : public QObject
{
    Q_OBJECT

private slots:
    void foldersFollowWhatLeft_data();
    void foldersFollowWhatLeft();
    void aFolderJoinsAtItsPlaceInTheListsOrder_data();
    void aFolderJoinsAtItsPlaceInTheListsOrder();
    void onlyAFolderReadEmptyIsEmpty_data();
    void onlyAFolderReadEmptyIsEmpty();
    void theScanCountsTheTotalOnDisk_data();
    void theScanCountsTheTotalOnDisk();
    void searchesAfterAClean_upCountFoldersAsTheyAre_data();
    void searchesAfterAClean_upCountFoldersAsTheyAre();
};

void TestFolderSizes::foldersFollowWhatLeft_data()
{
    // Each batch is one removeRecords, as a clean-up applies what it finished:
    // "rm:P" deletes a file, "rmdir:P" a folder with its content (and hands
    // over the folder), "with:P" hands over a record that went with its
    // folder, "mv:P>D" moves into D inside the scanned folder, or outside it
    // when D is "-".
    QTest::addColumn<QList<QByteArray>>("batches");
    // -1 means no search; otherwise the category that is selected and searched before any batch
    // runs.
    QTest::addColumn<qint64>("searchIn");
    QTest::addColumn<QString>("searchText");
    // Names expected in the listed Empty Folders after the batches, in list order, with the search
    // still in force.
    QTest::addColumn<QList<QByteArray>>("emptyListed");

    const qint64 none = -1;
    // "spare" is empty from the start, so it appears in every row unless a search hides it.
    QTest::newRow("a file two levels down") << QList<QByteArray>{"rm:docs/2024/report.pdf"} << none << QString()
                                            << QList<QByteArray>{"spare"};
    QTest::newRow("a file moved out of the scanned folder")
        << QList<QByteArray>{"mv:photos/a.jpg>-"} << none << QString() << QList<QByteArray>{"spare"};
    QTest::newRow("a folder with its content, each byte once")
        << QList<QByteArray>{"rmdir:docs/2024 with:docs/2024/report.pdf with:docs/2024/notes.txt"} << none
        << QString() << QList<QByteArray>{"spare"};
    // "photos" empties only after both files are gone; emptyFolders keeps duplicates, so joining
    // twice would fail the compare.
    QTest::newRow("a folder's last files in two batches joins once")
        << QList<QByteArray>{"rm:photos/a.jpg", "rm:photos/b.jpg"} << none << QString()
        << QList<QByteArray>{"photos", "spare"};
    QTest::newRow("a folder's last files in one batch joins once")
        << QList<QByteArray>{"rm:photos/a.jpg rm:photos/b.jpg"} << none << QString()
        << QList<QByteArray>{"photos", "spare"};
    // ".keep" stays in "music", so the folder is not empty even though its only sized file is
    // gone.
    QTest::newRow("a hidden file left behind keeps its folder out")
        << QList<QByteArray>{"rm:music/song.mp3"} << none << QString() << QList<QByteArray>{"spare"};
    QTest::newRow("a hidden folder left empty joins") << QList<QByteArray>{"rm:.cache/blob"} << none << QString()
                                                      << QList<QByteArray>{".cache", "spare"};
    QTest::newRow("a subfolder, then the last file") << QList<QByteArray>{"rmdir:docs/2024", "rm:docs/letter.txt"}
                                                     << none << QString() << QList<QByteArray>{"docs", "spare"};
    // "zzz" hides every folder, yet sizes must still change, because folderSizes also reads the
    // hidden list.
    QTest::newRow("ancestors hidden by a search") << QList<QByteArray>{"rm:docs/2024/report.pdf"}
                                                  << qint64(CategoryTable::Folders) << QStringLiteral("zzz")
                                                  << QList<QByteArray>{"spare"};
    // This row expects the search "SPA" to list "spare", so the Empty Folders search ignores case.
    QTest::newRow("a folder left empty that the Empty Folders search hides")
        << QList<QByteArray>{"rm:photos/a.jpg rm:photos/b.jpg"} << qint64(CategoryTable::EmptyFolders)
        << QStringLiteral("SPA") << QList<QByteArray>{"spare"};
    QTest::newRow("a folder left empty that the Empty Folders search shows")
        << QList<QByteArray>{"rm:photos/a.jpg rm:photos/b.jpg"} << qint64(CategoryTable::EmptyFolders)
        << QStringLiteral("o") << QList<QByteArray>{"photos"};
    // The receiving folders, docs/2024 and docs, keep the sizes the scan gave them, and the total
    // must not change.
    QTest::newRow("a move into a folder inside the scanned folder")
        << QList<QByteArray>{"mv:photos/a.jpg>docs/2024"} << none << QString() << QList<QByteArray>{"spare"};
}

void TestFolderSizes::foldersFollowWhatLeft()
{
    QFETCH(QList<QByteArray>, batches);
    QFETCH(qint64, searchIn);
    QFETCH(QString, searchText);
    QFETCH(QList<QByteArray>, emptyListed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The scan is given this resolved path and every lookup below joins names onto it, so the keys
    // match the records' paths.
    const QByteArray base = TestSupport::realOf(QFile::encodeName(dir.path()));
    const QByteArray root = base + "/root";
    // Sits beside root, so a move into it leaves the scanned tree.
    const QByteArray outside = base + "/outside";
    QVERIFY(writeTree(root));
    QVERIFY(TestSupport::makeDir(outside));

    const ScanResult result = scan(root);
    QVERIFY(result.failures.empty());
    // Snapshots taken before any change: the records to look up by path, and the folder sizes that
    // receivers are held to.
    const QMap<QByteArray, FileRecordPtr> records = recordsByPath(*result.table);
    const QMap<QByteArray, qint64> scanned = folderSizes(*result.table);
    ResultList list;
    list.setTable(result.table, 0);
    const qint64 totalBefore = list.totalOnDisk();
    // The list's own starting total must equal a walk of the table under its roots.
    QCOMPARE(totalBefore, FolderSizes::bytesUnderRoots(*result.table, result.roots));
    // The search starts before the batches, so removeRecords works against a filtered list.
    if (searchIn >= 0) {
        list.selectCategory(searchIn);
        list.beginSearch(searchText);
    }

    // Folders that received a move keep what the scan saw in them: a
    // deletion of them leaves what came in since.
    QSet<QByteArray> receivers;
    bool movedInside = false;
    for (const QByteArray &batch : batches) {
        std::vector<FileRecord *> gone;
        QSet<QByteArray> goneFolders;
        // Set when a batch moved something to a place still under root, telling removeRecords that
        // those bytes stay counted.
        bool keptUnderRoots = false;
        // The verb comes before the colon. For example, "mv:photos/a.jpg>docs/2024" gives verb
        // "mv", path "photos/a.jpg" and destination "docs/2024".
        for (const QByteArray &action : batch.split(' ')) {
            const qsizetype colon = action.indexOf(':');
            const QByteArray verb = action.first(colon);
            QByteArray path = action.sliced(colon + 1);
            QByteArray destination;
            if (verb == "mv") {
                destination = path.sliced(path.indexOf('>') + 1);
                path.truncate(path.indexOf('>'));
            }
            const QByteArray full = root + '/' + path;
            // Every named path, "with" ones included, must have been scanned; on failure the
            // message shows the path.
            QVERIFY2(records.contains(full), full.constData());
            // The map keeps the shared records for the whole test, so these raw pointers stay
            // valid through removeRecords.
            gone.push_back(records.value(full).get());
            if (verb == "rm") {
                QCOMPARE(::unlink(full.constData()), 0);
            } else if (verb == "rmdir") {
                // The folder goes in goneFolders, while its files come in as separate "with"
                // actions in the same batch.
                QVERIFY(QDir(QFile::decodeName(full)).removeRecursively());
                goneFolders.insert(full);
            } else if (verb == "mv") {
                const QByteArray into = destination == "-" ? outside : root + '/' + destination;
                // The file keeps its own name in its new folder.
                QCOMPARE(std::rename(full.constData(), (into + '/' + records.value(full)->fileName().toByteArray()).constData()), 0);
                if (destination != "-") {
                    keptUnderRoots = movedInside = true;
                    // Marks each folder from the destination up to, but not including, root. For
                    // example, docs/2024 marks docs/2024 and docs.
                    for (QByteArray folder = into; folder != root; folder.truncate(folder.lastIndexOf('/')))
                        receivers.insert(folder);
                }
            } else {
                // "with" touches nothing on disk; any other verb fails here.
                QCOMPARE(verb, QByteArray("with"));
            }
        }
        // One call per batch, the way a clean-up applies what it finished.
        list.removeRecords(gone, goneFolders, keptUnderRoots);
    }

    // What is left matches a new scan of the tree: every folder's size, each
    // byte once, and which folders are empty.
    const ScanResult again = scan(root);
    const QMap<QByteArray, qint64> truth = folderSizes(*again.table);
    const QMap<QByteArray, qint64> sizes = folderSizes(*result.table);
    // The same set of folders, after removals, as the fresh scan finds.
    QCOMPARE(sizes.keys(), truth.keys());
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        QCOMPARE(qMakePair(it.key(), it.value()),
                 qMakePair(it.key(), receivers.contains(it.key()) ? scanned.value(it.key()) : truth.value(it.key())));
    QCOMPARE(emptyFolders(*result.table), emptyFolders(*again.table));
    const qint64 totalNow = FolderSizes::bytesUnderRoots(*again.table, again.roots);
    // The list's running total must match a walk of the fresh scan.
    QCOMPARE(list.totalOnDisk(), totalNow);
    // A move inside the tree frees nothing, so the total stays at its starting value.
    if (movedInside)
        QCOMPARE(list.totalOnDisk(), totalBefore);

    // The lists that show empty folders keep their name order; a search
    // decides which of them are listed.
    const Category &empty = result.table->at(CategoryTable::EmptyFolders);
    // Checked while any search from the row is still active.
    QCOMPARE(namesOf(empty.contents()), emptyListed);
    list.selectCategory(CategoryTable::EmptyFolders);
    // An empty search lists every empty folder again. The order must then be sorted, except after
    // an Empty Folders search, where relisting may leave it otherwise.
    list.beginSearch(QString());
    QList<QByteArray> names = namesOf(empty.contents());
    QVERIFY(std::is_sorted(names.begin(), names.end()) || searchIn == CategoryTable::EmptyFolders);
    std::sort(names.begin(), names.end());
    // After sorting, the listed names must equal those of the fresh scan.
    QCOMPARE(names, namesOf(again.table->at(CategoryTable::EmptyFolders).contents()));
}

void TestFolderSizes::onlyAFolderReadEmptyIsEmpty_data()
{
    // What happens to the scanned folder "x" before it is read.
    QTest::addColumn<QByteArray>("change");
    // Whether isEmptyFolderOf should answer true after the change.
    QTest::addColumn<bool>("empty");

    QTest::newRow("nothing: it is empty") << QByteArray("none") << true;
    QTest::newRow("a hidden file came in") << QByteArray("hidden") << false;
    QTest::newRow("it cannot be listed") << QByteArray("unlistable") << false;
    QTest::newRow("a link to an empty folder took its place") << QByteArray("link") << false;
    QTest::newRow("another empty folder took its place") << QByteArray("replaced") << false;
    QTest::newRow("it is gone") << QByteArray("gone") << false;
}

void TestFolderSizes::onlyAFolderReadEmptyIsEmpty()
{
    QFETCH(QByteArray, change);
    QFETCH(bool, empty);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray base = QFile::encodeName(dir.path());
    // Others may pass through, so that an unprivileged reader meets the
    // folder's own permissions.
    QCOMPARE(::chmod(base.constData(), 0755), 0);
    const QByteArray x = base + "/x";
    QVERIFY(TestSupport::makeDir(x));
    // Taken while x is empty; its device and inode identify this very folder later on.
    const ItemStatus scanned = ItemStatus::ofPath(x);
    QVERIFY(scanned.ok());

    if (change == "hidden") {
        QVERIFY(TestSupport::writeFile(x + "/.directory"));
    } else if (change == "unlistable") {
        // Write and search but no read, so x cannot be listed.
        QCOMPARE(::chmod(x.constData(), 0300), 0);
    } else if (change == "link" || change == "replaced") {
        QVERIFY(TestSupport::makeDir(base + "/other"));
        // Moves x away, then puts either a symlink or a different empty folder at the same path.
        // Either way the path no longer leads to the inode taken above.
        QCOMPARE(::rename(x.constData(), (base + "/moved").constData()), 0);
        if (change == "link")
            QCOMPARE(::symlink("moved", x.constData()), 0);
        else
            QCOMPARE(::rename((base + "/other").constData(), x.constData()), 0);
    } else if (change == "gone") {
        QCOMPARE(::rmdir(x.constData()), 0);
    }
    // As an ordinary user would read it: root reads what it likes.
    const int answer = TestSupport::runUnprivileged([&] {
        // The child's result comes back as 1 for empty and 0 otherwise.
        return DirectoryListing::isEmptyFolderOf(x, scanned.device, scanned.inode) ? 1 : 0;
    });
    QCOMPARE(answer, empty ? 1 : 0);
    ::chmod(x.constData(), 0700);
}

void TestFolderSizes::aFolderJoinsAtItsPlaceInTheListsOrder_data()
{
    QTest::addColumn<qint64>("sortKey");
    QTest::addColumn<QList<QByteArray>>("expected");
    // Folder-9 empties; Folder-10 and folder-2 were empty at the scan.
    QTest::newRow("by name: natural, case aside")
        << qint64(SortKey::Name) << QList<QByteArray>{"folder-2", "Folder-9", "Folder-10"};
    // All three entries are folders, so ties fall back to name order.
    QTest::newRow("by kind: ties by name") << qint64(SortKey::Kind)
                                           << QList<QByteArray>{"folder-2", "Folder-9", "Folder-10"};
}

void TestFolderSizes::aFolderJoinsAtItsPlaceInTheListsOrder()
{
    QFETCH(qint64, sortKey);
    QFETCH(QList<QByteArray>, expected);
    QTemporaryDir dir;
    const QByteArray root = TestSupport::realOf(QFile::encodeName(dir.path()));
    for (const char *folder : {"/Folder-9", "/Folder-10", "/folder-2"})
        QVERIFY(TestSupport::makeDir(root + folder));
    QVERIFY(TestSupport::writeFile(root + "/Folder-9/last.bin", 5000));
    const ScanResult result = scan(root);
    SortKey::PerCategory keys{};
    // Only Empty Folders gets a key; the other categories keep the default.
    keys[CategoryTable::EmptyFolders] = SortKey::Key(sortKey);
    // Sorts once with an English locale. Before the clean-up, only the two folders that were
    // already empty are listed.
    ListOrder::arrangeTable(*result.table, keys, QLocale(QLocale::English));
    ResultList list;
    list.setTable(result.table, keys);
    const Category &empty = result.table->at(CategoryTable::EmptyFolders);
    QCOMPARE(namesOf(empty.contents()), (QList<QByteArray>{"folder-2", "Folder-10"}));

    const QMap<QByteArray, FileRecordPtr> records = recordsByPath(*result.table);
    QCOMPARE(::unlink((root + "/Folder-9/last.bin").constData()), 0);
    // Only the file is passed. Folder-9 must then join between folder-2 and Folder-10, since
    // natural order reads 9 before 10 and case is set aside.
    list.removeRecords({records.value(root + "/Folder-9/last.bin").get()});
    QCOMPARE(namesOf(empty.contents()), expected);
}

void TestFolderSizes::searchesAfterAClean_upCountFoldersAsTheyAre_data()
{
    QTest::addColumn<QByteArray>("removed");
    QTest::addColumn<QStringList>("texts");

    // The first text searches before the removal; the others search after it, over sizes that have
    // changed.
    QTest::newRow("a folder shown again") << QByteArray("photos/a.jpg") << QStringList{"o", "2", "p"};
    QTest::newRow("a folder two levels up shown again") << QByteArray("docs/2024/report.pdf")
                                                        << QStringList{"c", "a", "2"};
}

// Folders above what a clean-up took are smaller: the bytes a later search
// shows for the Folders list are theirs as they are now, not as they were
// when the list was first searched.
void TestFolderSizes::searchesAfterAClean_upCountFoldersAsTheyAre()
{
    QFETCH(QByteArray, removed);
    QFETCH(QStringList, texts);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = TestSupport::realOf(QFile::encodeName(dir.path())) + "/root";
    QVERIFY(writeTree(root));
    const ScanResult result = scan(root);
    QVERIFY(result.failures.empty());
    const QMap<QByteArray, FileRecordPtr> records = recordsByPath(*result.table);
    ResultList list;
    list.setTable(result.table, 0);
    list.selectCategory(CategoryTable::Folders);
    // This search takes place while the folders still hold their scanned sizes.
    list.beginSearch(texts[0]);
    QVERIFY(records.contains(root + '/' + removed));
    QCOMPARE(::unlink((root + '/' + removed).constData()), 0);
    list.removeRecords({records.value(root + '/' + removed).get()});
    for (qsizetype i = 1; i < texts.size(); ++i) {
        list.beginSearch(texts[i]);
        qint64 bytes = 0;
        for (const FileRecordPtr &record : list.contents())
            bytes += record->fileSize();
        // listedBytes must agree with the current sizes of the folders that are shown.
        QCOMPARE(list.listedBytes(CategoryTable::Folders), bytes);
    }
    // The last search lists at least one folder, so its sum is over real entries.
    QVERIFY(!list.contents().empty());
}

// The macro only needs the class declaration, so the slots defined below still run.
QTEST_GUILESS_MAIN(TestFolderSizes)
void TestFolderSizes::theScanCountsTheTotalOnDisk_data()
{
    QTest::addColumn<QByteArrayList>("roots"); // below the fixture's folder
    QTest::addColumn<QByteArray>("hardLink");  // a second name of docs/2024/report.pdf
    QTest::addColumn<QByteArray>("removed");   // a file a clean-up then takes
    // Removes a plain file from a single root.
    QTest::newRow("one folder") << QByteArrayList{"root"} << QByteArray() << QByteArray("photos/a.jpg");
    QTest::newRow("a hard link beside its file")
        << QByteArrayList{"root"} << QByteArray("report-copy.pdf") << QByteArray("report-copy.pdf");
    QTest::newRow("a hard link in another folder")
        << QByteArrayList{"root"} << QByteArray("photos/report.pdf") << QByteArray("docs/2024/report.pdf");
    // Overlapping roots: root/docs lies inside root.
    QTest::newRow("a root inside another")
        << QByteArrayList{"root/docs", "root"} << QByteArray() << QByteArray("docs/letter.txt");
    // Without docs and photos' other content, this is the smallest tree of all rows: 17000 + 13000
    // = 30000 bytes, which the check after the scan takes as its floor.
    QTest::newRow("two folders side by side")
        << QByteArrayList{"root/docs", "root/photos"} << QByteArray("photos/r.pdf") << QByteArray("photos/b.jpg");
    // A symlink to root is scanned as the root.
    QTest::newRow("a link to the folder") << QByteArrayList{"link"} << QByteArray() << QByteArray("loose.txt");
}

void TestFolderSizes::theScanCountsTheTotalOnDisk()
{
    QFETCH(QByteArrayList, roots);
    QFETCH(QByteArray, hardLink);
    QFETCH(QByteArray, removed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray base = TestSupport::realOf(QFile::encodeName(dir.path()));
    const QByteArray root = base + "/root";
    QVERIFY(writeTree(root));
    // Every row gets the link, even when it is not scanned.
    QCOMPARE(::symlink(root.constData(), (base + "/link").constData()), 0);
    if (!hardLink.isEmpty())
        QCOMPARE(::link((root + "/docs/2024/report.pdf").constData(), (root + '/' + hardLink).constData()), 0);

    std::vector<QByteArray> given;
    for (const QByteArray &name : roots)
        given.push_back(base + '/' + name);
    ScanJob job(given, ScanThresholds{}, ScanJob::kAsPlaced);
    const std::atomic<bool> isStop{false};
    const ScanResult result = job.run(isStop);
    QVERIFY(result.failures.empty());
    // The scan reports its own total, which must equal a walk of its table.
    QVERIFY(result.bytesUnderRoots.has_value());
    const qint64 walked = FolderSizes::bytesUnderRoots(*result.table, result.roots);
    QVERIFY(walked >= 30000);
    QCOMPARE(*result.bytesUnderRoots, walked);

    // Given to the lists, it is their total, and clean-ups take from it.
    ResultList list;
    // The scan's total is handed over, and the list starts from it.
    list.setTable(result.table, SortKey::PerCategory{}, result.bytesUnderRoots);
    QCOMPARE(list.totalOnDisk(), walked);
    const QMap<QByteArray, FileRecordPtr> records = recordsByPath(*result.table);
    const QByteArray path = root + '/' + removed;
    QVERIFY2(records.contains(path), path.constData());
    QCOMPARE(::unlink(path.constData()), 0);
    list.removeRecords({records.value(path).get()});
    ScanJob again(given, ScanThresholds{}, ScanJob::kAsPlaced);
    const ScanResult now = again.run(isStop);
    // After the removal, the total must equal a fresh scan's walk, and also the old total minus
    // the removed record's size.
    QCOMPARE(list.totalOnDisk(), FolderSizes::bytesUnderRoots(*now.table, now.roots));
    QCOMPARE(list.totalOnDisk(), walked - records.value(path)->fileSize());
}

#include "tst_foldersizes.moc"
