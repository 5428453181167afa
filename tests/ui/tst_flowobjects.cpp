/*
 * Exercises ScanFlow, CleanupFlow and DuplicateFlow on their own. Each flow starts a task off this
 * thread and hands its result over through a finished signal. ScanFlow can also hand its table
 * over before it is arranged and send arranged afterwards. Each test builds a fresh folder under
 * the test's temporary directory, scans it on this thread through scanned() to get a ResultList
 * sharing the CategoryTable, then drives a flow and checks signal counts, files on disk, the
 * lists, the settings store and the run log. The destruction tests reset the flow while its task
 * runs, then pump the event loop to show that no delivery was still pending.
 */
#include "CleanupFlow.h"
#include "DuplicateFlow.h"
#include "ScanFlow.h"
#include "TestSupport.h"
#include "cleanup/RunLog.h"
#include "duplicates/DuplicateSearch.h"
#include "results/ListOrder.h"
#include "results/ResultList.h"
#include "scan/ScanJob.h"
#include "settings/SettingsRecord.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <semaphore>
#include <thread>
#include <unordered_set>

using namespace tarnwick;

using namespace TestSupport;

// The two flow objects on their own, without the hub: what they hand over,
// what they credit, and that going away while their task runs neither
// deadlocks nor delivers anything afterwards.
class TestFlowObjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The Trash, the records of clean-ups and the content search's
        // digests: the test's own.
        QVERIFY(m_dir.isValid());
        // Set once, before any test function runs. m_dir is a member and lives for the whole test
        // case, so these locations stay valid for every test.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()) + "/data");
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.path()) + "/state");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.path()) + "/cache");
    }
    void init()
    {
        // Each test starts with no settings store set, so credits such as deleted bytes are not
        // carried over from an earlier test.
        SettingsRecord::setStore(nullptr);
        QVERIFY(m_dir.isValid());
        // The scan root is emptied and remade for every test, so counts such as 30 images and 1
        // other never include files an earlier test wrote.
        m_root = QFile::encodeName(m_dir.path()) + "/scan";
        QDir(QFile::decodeName(m_root)).removeRecursively();
        QVERIFY(makeDir(m_root));
    }
    void cleanupTestCase() { SettingsRecord::setStore(nullptr); }

    void scanHandsOverTheWholeTreeOnce();
    void scanDestroyedMidRunDeliversNothing();
    // QTest runs each of these test functions once per row added by its matching _data function.
    void scanReadiesTheContentSearchOfItsTable_data();
    void scanReadiesTheContentSearchOfItsTable();
    void scanArrangedAfterHandOverShowsTheSameOrders_data();
    void scanArrangedAfterHandOverShowsTheSameOrders();
    void arrangementOfATableNoLongerShownChangesNothing();
    void flowDestroyedWhileArrangingDeliversNothing();
    void deletionCreditsEachTypeAndEmptiesTheLists();
    void cleanupDestroyedMidRunStopsAfterTheItemInHand();
    void trashesAndMovesAreRecorded_data();
    void trashesAndMovesAreRecorded();
    void duplicateSearchHandsItsGroupsOver();
    void duplicateSearchStoppedAnswersAtOnceAndOnlyOnce();

private:
    // Every list's names, category by category.
    static QList<QStringList> namesOf(const CategoryTable &table)
    {
        // The outer list follows the table's category order and each inner list keeps its list's
        // order, so comparing two results compares both membership and order.
        QList<QStringList> names;
        for (const CategoryPtr &category : table.categories()) {
            QStringList list;
            for (const FileRecordPtr &record : category->contents())
                list << record->displayName();
            names << list;
        }
        return names;
    }

    // The lists of a scan of the test folder, made on this thread.
    std::shared_ptr<CategoryTable> scanned(ResultList &lists, ScanResult *result = nullptr)
    {
        // Never set, so the job runs to completion, synchronously, on the calling thread.
        std::atomic<bool> stop{false};
        ScanJob job({m_root}, ScanThresholds{}, 0);
        ScanResult r = job.run(stop);
        // The lists take the same table that is returned, so the caller and the lists share one
        // table and changes made through the lists show in it.
        lists.setTable(r.table, 0);
        // The whole ScanResult is passed back because the clean-up tests need its roots and
        // startedAtNs for CleanupFlow::start.
        if (result)
            *result = r;
        return r.table;
    }

    QTemporaryDir m_dir;
    // Rebuilt by init() for every test; raw bytes, as the file helpers take them.
    QByteArray m_root;
};

void TestFlowObjects::scanHandsOverTheWholeTreeOnce()
{
    for (int i = 0; i < 30; ++i)
        QVERIFY(writeFile(m_root + "/photo" + QByteArray::number(i) + ".jpg", 100));
    QVERIFY(writeFile(m_root + "/notes.txt", 100));
    ScanFlow flow;
    QSignalSpy finished(&flow, &ScanFlow::finished);
    // Thirty images and one text file; a second start is refused while the first task runs.
    QVERIFY(flow.start({m_root}, ScanThresholds{}, SortKey::PerCategory{}, {}));
    QVERIFY(flow.isRunning());
    QVERIFY(!flow.start({m_root}, ScanThresholds{}, SortKey::PerCategory{}, {})); // one at a time
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!flow.isRunning());
    // The first argument of the only emission carries the ScanResult.
    const auto result = finished.at(0).at(0).value<ScanResult>();
    QVERIFY(result.table);
    QCOMPARE(result.table->at(CategoryTable::Images).contents().size(), std::size_t(30));
    QCOMPARE(result.table->at(CategoryTable::Other).contents().size(), std::size_t(1));
    QVERIFY(!result.stopped);
}

void TestFlowObjects::scanDestroyedMidRunDeliversNothing()
{
    // 20 folders of 50 files each, 1000 files in all, so the scan is still running when the flow
    // is destroyed.
    for (int d = 0; d < 20; ++d) {
        const QByteArray dir = m_root + "/d" + QByteArray::number(d);
        QVERIFY(makeDir(dir));
        for (int i = 0; i < 50; ++i)
            QVERIFY(writeFile(dir + "/f" + QByteArray::number(i) + ".bin", 10));
    }
    // The receiver only gives the connection a context object; delivered counts any call of the
    // lambda.
    QObject receiver;
    int delivered = 0;
    auto flow = std::make_unique<ScanFlow>();
    connect(flow.get(), &ScanFlow::finished, &receiver, [&delivered] { ++delivered; });
    QVERIFY(flow->start({m_root}, ScanThresholds{}, SortKey::PerCategory{}, {}));
    flow.reset(); // stops the job and waits for its task
    // Pumping the loop would run any delivery already posted before the flow went away; delivered
    // staying 0 shows none was.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(delivered, 0);
}

void TestFlowObjects::scanArrangedAfterHandOverShowsTheSameOrders_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("search");     // typed into Other while arranging
    QTest::addColumn<int>("sortMeanwhile");  // chosen for Other while arranging; -1: none
    QTest::addColumn<bool>("groupsMeanwhile"); // the content search ends while arranging
    // Every row arranges all categories by the same key; the rows differ in what is asked of Other
    // while the table is being arranged.
    QTest::newRow("by name") << int(SortKey::Name) << QString() << -1 << false;
    QTest::newRow("by size") << int(SortKey::Size) << QString() << -1 << false;
    QTest::newRow("by kind, searched meanwhile") << int(SortKey::Kind) << QStringLiteral("file") << -1 << false;
    QTest::newRow("sorted by size meanwhile") << int(SortKey::Name) << QString() << int(SortKey::Size) << false;
    // The content search's groups are put in place while the table is being arranged, as if that
    // search had ended meanwhile.
    QTest::newRow("duplicates found meanwhile") << int(SortKey::Size) << QString() << -1 << true;
}

// A table handed over as placed is shown only once arranged, and then each
// list is in the order of one arranged before the hand-over, with what was
// asked of it meanwhile applied as if asked afterwards.
void TestFlowObjects::scanArrangedAfterHandOverShowsTheSameOrders()
{
    QFETCH(int, key);
    QFETCH(QString, search);
    QFETCH(int, sortMeanwhile);
    QFETCH(bool, groupsMeanwhile);
    // Names differing only in case or in numbers, two images of equal size and a name with no
    // extension, so that each sort key has ties and close cases to settle.
    const std::pair<const char *, int> files[] = {{"file10.txt", 300}, {"file2.txt", 100}, {"File1.txt", 200},
                                                  {"file1.md", 50},    {"b10.jpg", 70},    {"b9.jpg", 70},
                                                  {"a.jpg", 900},      {"notes", 5}};
    for (const auto &[name, size] : files)
        QVERIFY(writeFile(m_root + '/' + name, size, 'x'));
    // Same size and same fill byte, so the content search finds exactly these two as copies.
    for (const char *name : {"report.pdf", "report (1).pdf"})
        QVERIFY(writeFile(m_root + '/' + name, 20000, 'r'));
    QVERIFY(makeDir(m_root + "/empty"));
    SortKey::PerCategory keys;
    // The same key for every category.
    keys.fill(SortKey::of(key));
    // What the user asks of the lists, before or after they are in order.
    const auto ask = [&](ResultList &lists) {
        if (groupsMeanwhile) {
            // Never set, so the search runs to completion on this thread over the lists' own
            // table.
            const std::atomic<bool> isStop{false};
            lists.setDuplicates(std::make_shared<DuplicateGroups>(DuplicateSearch(*lists.table(), QString()).run(isStop)));
        }
        lists.selectCategory(CategoryTable::Other);
        if (!search.isEmpty())
            lists.beginSearch(search);
        if (sortMeanwhile >= 0)
            lists.setSortIndex(sortMeanwhile);
    };

    ResultList expected;
    {
        ScanFlow flow;
        QSignalSpy finished(&flow, &ScanFlow::finished);
        QVERIFY(flow.start({m_root}, ScanThresholds{}, keys, {}));
        QVERIFY(finished.wait(20000));
        expected.setTable(finished.at(0).at(0).value<ScanResult>().table, keys);
        QVERIFY(!flow.isArranging());
        ask(expected);
    }

    ResultList lists;
    ScanFlow flow;
    // From here on the flow hands its table over as placed and arranges it afterwards;
    // arrangesLater() tells, at hand-over, whether that happened.
    flow.setArrangeAfterHandOverFrom(1);
    // Bytes and items of every category, as the category list shows them.
    const auto sizes = [&lists] {
        QList<qint64> bytes;
        for (const CategoryPtr &category : lists.categories())
            bytes << std::as_const(*category).size() << qint64(std::as_const(*category).contents().size());
        return bytes;
    };
    QList<qint64> handedOver;
    bool later = false;
    bool hiddenMeanwhile = false;
    // Asked at once, in the handling of the hand-over: arranged() cannot
    // have come yet.
    connect(&flow, &ScanFlow::finished, this, [&](const ScanResult &result) {
        later = flow.arrangesLater();
        lists.setTable(result.table, keys, result.bytesUnderRoots);
        // If the table came already arranged, later stays false and the wait for it below times
        // out.
        if (!later)
            return;
        // The sizes are taken after beginArrangement and before the questions, so they are what
        // the category list shows at hand-over.
        lists.beginArrangement();
        handedOver = sizes();
        ask(lists);
        // Even with groups set meanwhile, the Duplicates category must stay empty until the
        // arrangement is in place.
        hiddenMeanwhile = lists.isArranging() && lists.contents().empty() // nothing shown out of its order
            && lists.table()->at(CategoryTable::Duplicates).contents().empty();
    });
    bool arranged = false;
    bool searchReady = false;
    connect(&flow, &ScanFlow::arranged, this,
            [&](const std::shared_ptr<CategoryTable> &table, std::vector<std::vector<FileRecordPtr>> &arrangedLists) {
                arranged = true;
                // The content search must still be there to take when arranged comes.
                searchReady = flow.takeDuplicateSearch() != nullptr;
                arrangedLists = lists.finishArrangement(*table, std::move(arrangedLists));
            });
    QVERIFY(flow.start({m_root}, ScanThresholds{}, keys, {}));
    QTRY_VERIFY_WITH_TIMEOUT(later, 20000);
    QVERIFY(hiddenMeanwhile);
    // The rows of the category list are read all along, as a repaint does,
    // and show what the hand-over showed.
    bool changedMeanwhile = false;
    const auto readUntilArranged = [&] {
        // QTRY calls this again and again until arranged turns true; any read before then that
        // differs from the hand-over marks a change.
        if (!arranged && sizes() != handedOver)
            changedMeanwhile = true;
        return arranged;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readUntilArranged(), 20000);
    QVERIFY(!changedMeanwhile);
    // A search or new groups change what Other or Duplicates holds once the arrangement is in
    // place, so only the other rows must match the hand-over exactly.
    if (search.isEmpty() && !groupsMeanwhile) // what shows once in place
        QCOMPARE(sizes(), handedOver);
    QVERIFY(searchReady);
    QVERIFY(!lists.isArranging());
    QVERIFY(!flow.isArranging());
    // Same orders, same sort keys and same listed bytes as the table arranged before its
    // hand-over.
    QCOMPARE(namesOf(*lists.table()), namesOf(*expected.table()));
    QCOMPARE(lists.sortKeys(), expected.sortKeys());
    QCOMPARE(lists.contents().size(), expected.contents().size());
    QCOMPARE(lists.listedBytes(CategoryTable::Other), expected.listedBytes(CategoryTable::Other));
}

// A new table put in place while the last one was being arranged stays as it
// is: the late arrangement is handed back untouched.
void TestFlowObjects::arrangementOfATableNoLongerShownChangesNothing()
{
    for (const char *name : {"b.txt", "a.txt", "c.txt"})
        QVERIFY(writeFile(m_root + '/' + name, 10));
    ResultList lists;
    ScanResult first;
    // The lists take older first; the second setTable below puts it in place with zeroed keys.
    const auto older = scanned(lists, &first);
    SortKey::PerCategory keys{};
    lists.setTable(older, keys);
    lists.beginArrangement();
    // The arranged copies are made for older, as the task would make them.
    std::vector<std::vector<FileRecordPtr>> copies = ListOrder::arrangedCopies(*older, keys);
    // newer replaces older in the lists while older is still being arranged.
    const auto newer = scanned(lists);
    const QList<QStringList> before = namesOf(*newer);
    // older is no longer shown, so finishing its arrangement only ends the arranging state and
    // returns the copies.
    const std::vector<std::vector<FileRecordPtr>> answered = lists.finishArrangement(*older, copies);
    QVERIFY(!lists.isArranging());
    QCOMPARE(namesOf(*lists.table()), before);
    QCOMPARE(answered.size(), copies.size());
    QCOMPARE(answered[CategoryTable::Other].size(), std::size_t(3));
    QStringList names;
    for (const FileRecordPtr &record : answered[CategoryTable::Other])
        names << record->displayName();
    // The copies come back in their arranged order.
    QCOMPARE(names, (QStringList{"a.txt", "b.txt", "c.txt"}));
}

// Quitting while a table handed over is still being arranged: the task holds
// the table it arranges, the flow waits for it, and nothing comes afterwards.
void TestFlowObjects::flowDestroyedWhileArrangingDeliversNothing()
{
    // 200 files, so the arrangement is still under way when the flow is destroyed.
    for (int i = 0; i < 200; ++i)
        QVERIFY(writeFile(m_root + "/item" + QByteArray::number(i) + ".txt", 10 + i));
    QObject receiver;
    int arranged = 0;
    // Watches the table's lifetime without keeping it alive.
    std::weak_ptr<CategoryTable> handedOver;
    bool arrangingAtHandOver = false;
    auto flow = std::make_unique<ScanFlow>();
    flow->setArrangeAfterHandOverFrom(1);
    connect(flow.get(), &ScanFlow::finished, &receiver, [&](const ScanResult &result) {
        handedOver = result.table;
        // Read in the handling of the hand-over, before the arrangement can end.
        arrangingAtHandOver = flow->isArranging();
    });
    connect(flow.get(), &ScanFlow::arranged, &receiver, [&arranged] { ++arranged; });
    QSignalSpy finished(flow.get(), &ScanFlow::finished);
    QVERIFY(flow->start({m_root}, ScanThresholds{}, SortKey::PerCategory{}, {}));
    QVERIFY(finished.wait(20000));
    finished.clear(); // the spy's copy of the result goes: the task alone may hold the table
    QVERIFY(arrangingAtHandOver);
    const int before = arranged; // the wait above may have let it through already
    flow.reset(); // waits for the arrangement
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(arranged, before);
    // Once the task has let go of the table, no one holds it.
    QTRY_VERIFY_WITH_TIMEOUT(handedOver.expired(), 20000); // freed, on whichever thread held it last
}

void TestFlowObjects::deletionCreditsEachTypeAndEmptiesTheLists()
{
    // Two 40000-byte images and one 10000-byte text file, so each type's credit can be told apart
    // by its bounds.
    QVERIFY(writeFile(m_root + "/a.jpg", 40000));
    QVERIFY(writeFile(m_root + "/b.jpg", 40000));
    QVERIFY(writeFile(m_root + "/c.txt", 10000));
    ResultList lists;
    ScanResult result;
    const auto table = scanned(lists, &result);
    // A copy of the Images list, with the Other list's single record appended, so three records
    // are handed over.
    std::vector<FileRecordPtr> records = table->at(CategoryTable::Images).contents();
    records.push_back(table->at(CategoryTable::Other).contents().front());
    QCOMPARE(records.size(), std::size_t(3));

    CleanupFlow flow(lists);
    QSignalSpy finished(&flow, &CleanupFlow::finished);
    QSignalSpy progressed(&flow, &CleanupFlow::progressed);
    QVERIFY(flow.start(CleanupJob::Action::Delete, records, result.roots, result.startedAtNs, {}));
    QVERIFY(finished.wait(20000));
    const auto report = finished.at(0).at(0).value<CleanupFlow::Report>();
    QCOMPARE(report.succeeded, qint64(3));
    QVERIFY(report.failures.empty());
    // One progress report per item, the last one 1.0.
    QCOMPARE(progressed.count(), 3);
    QCOMPARE(progressed.last().at(0).toDouble(), 1.0);
    QVERIFY(!exists(m_root + "/a.jpg") && !exists(m_root + "/c.txt"));
    // The lists share the table, so records removed through them are gone from it too.
    QVERIFY(table->at(CategoryTable::Images).contents().empty());
    QVERIFY(table->at(CategoryTable::Other).contents().empty());
    // What the blocks measured, per type: the images' two files, the text's one.
    const auto store = SettingsRecord::store();
    // Lower bounds, as the credit is what the blocks measured, which may exceed the file sizes;
    // the upper bound on Other shows that no image's bytes went to it.
    QVERIFY(store->deletedBytes(CategoryTable::Images) >= 80000);
    QVERIFY(store->deletedBytes(CategoryTable::Other) >= 10000);
    QVERIFY(store->deletedBytes(CategoryTable::Other) < 40000);
    QCOMPARE(store->deletedBytes(CategoryTable::Movies), qint64(0));
}

void TestFlowObjects::cleanupDestroyedMidRunStopsAfterTheItemInHand()
{
    for (int i = 0; i < 6; ++i)
        QVERIFY(writeFile(m_root + "/f" + QByteArray::number(i) + ".txt", 100));
    ResultList lists;
    ScanResult result;
    const auto table = scanned(lists, &result);
    const std::vector<FileRecordPtr> records = table->at(CategoryTable::Other).contents();
    QCOMPARE(records.size(), std::size_t(6));

    QObject receiver;
    int delivered = 0;
    auto flow = std::make_unique<CleanupFlow>(lists);
    connect(flow.get(), &CleanupFlow::finished, &receiver, [&delivered] { ++delivered; });
    // Starts at zero, so acquire blocks until the handler has seen the first item.
    std::binary_semaphore inHand(0);
    // The handler runs on the job's thread while the destructor is waiting for it, so it reaches
    // the flow through this plain pointer.
    CleanupFlow *raw = flow.get();
    // The first item is done; the job holds on until the flow is asked to
    // stop, which only its destructor does here.
    flow->setItemHandler([raw, &inHand](const CleanupJob::Outcome &outcome) {
        // Only the first item holds the job back; later items would pass straight through.
        if (outcome.index != 0)
            return;
        inHand.release();
        while (!raw->stopRequested())
            std::this_thread::yield();
    });
    QVERIFY(flow->start(CleanupJob::Action::Delete, records, result.roots, result.startedAtNs, {}));
    // From here the first file is gone and the job is spinning in the handler.
    inHand.acquire();
    // The destructor asks for the stop, which lets the handler return, and the job then stops
    // before the next item.
    flow.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(delivered, 0);
    int left = 0;
    for (int i = 0; i < 6; ++i)
        left += exists(m_root + "/f" + QByteArray::number(i) + ".txt") ? 1 : 0;
    // Only the first of the six files was deleted.
    QCOMPARE(left, 5);
    // Nothing was applied after the end: the lists still hold every record.
    QCOMPARE(table->at(CategoryTable::Other).contents().size(), std::size_t(6));
}

void TestFlowObjects::trashesAndMovesAreRecorded_data()
{
    QTest::addColumn<CleanupJob::Action>("action");
    QTest::newRow("a move") << CleanupJob::Action::Move;
    QTest::newRow("a trash") << CleanupJob::Action::Trash;
    QTest::newRow("a deletion, which cannot be undone") << CleanupJob::Action::Delete;
}

void TestFlowObjects::trashesAndMovesAreRecorded()
{
    QFETCH(CleanupJob::Action, action);
    // Outside the scan root, so the scan never lists it.
    const QByteArray dest = QFile::encodeName(m_dir.path()) + "/dest";
    QDir(QFile::decodeName(dest)).removeRecursively();
    QVERIFY(makeDir(dest));
    QVERIFY(writeFile(m_root + "/a.jpg", 100));
    QVERIFY(writeFile(m_root + "/b.jpg", 100));
    ResultList lists;
    ScanResult result;
    const auto table = scanned(lists, &result);
    const std::vector<FileRecordPtr> records = table->at(CategoryTable::Images).contents();
    QCOMPARE(records.size(), std::size_t(2));
    // One of them fails, and the record says so.
    QVERIFY(::unlink((m_root + "/b.jpg").constData()) == 0);
    QVERIFY(writeFile(m_root + "/b.jpg", 5, 'n'));
    // The number of runs already recorded, to show that a deletion adds none.
    const std::size_t before = RunLog().list().size();

    CleanupFlow flow(lists);
    QSignalSpy finished(&flow, &CleanupFlow::finished);
    QVERIFY(flow.start(action, records, result.roots, result.startedAtNs, dest));
    QVERIFY(finished.wait(20000));
    const auto report = finished.at(0).at(0).value<CleanupFlow::Report>();
    QCOMPARE(report.succeeded, qint64(1));
    // A deletion has no run id and leaves the log as it was.
    if (action == CleanupJob::Action::Delete) {
        QVERIFY(report.runId.isEmpty());
        QCOMPARE(RunLog().list().size(), before);
        return;
    }
    const std::optional<CleanupRun> run = RunLog().read(report.runId);
    QVERIFY(run);
    // The alias "last" resolves to the run just recorded.
    QCOMPARE(RunLog().read("last")->id, report.runId);
    QCOMPARE(run->action, action == CleanupJob::Action::Move ? QStringLiteral("move") : QStringLiteral("trash"));
    QVERIFY(!run->automatic);
    QCOMPARE(run->scannedFolders, result.roots);
    QCOMPARE(run->items.size(), std::size_t(2));
    // The order of the items is not assumed; the one with no failure is the one done.
    const CleanupRun::Item &done = run->items[0].failure.isEmpty() ? run->items[0] : run->items[1];
    const CleanupRun::Item &failed = run->items[0].failure.isEmpty() ? run->items[1] : run->items[0];
    QVERIFY(done.originalPath.endsWith("/a.jpg"));
    QVERIFY(exists(done.placedAt));
    // Only a trash leaves a trash info path; a move leaves none.
    QCOMPARE(done.trashInfoPath.isEmpty(), action == CleanupJob::Action::Move);
    if (action == CleanupJob::Action::Move)
        QCOMPARE(done.placedAt, dest + "/a.jpg");
    QVERIFY(failed.originalPath.endsWith("/b.jpg"));
    QVERIFY(failed.placedAt.isEmpty());
    QVERIFY(failed.failure.contains(QStringLiteral("changed since the scan")));
}

// Expands to main(), which runs the private slots as tests; it may stand before their definitions
// because they are declared in the class.
QTEST_MAIN(TestFlowObjects)
// Copies found on the pool come back to this thread, records and all.
void TestFlowObjects::scanReadiesTheContentSearchOfItsTable_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("stopAtOnce");
    QTest::newRow("two copies") << 2 << false;
    QTest::newRow("no copies") << 1 << false;
    QTest::newRow("nothing found") << 0 << false;
    QTest::newRow("stopped") << 2 << true;
}

void TestFlowObjects::scanReadiesTheContentSearchOfItsTable()
{
    QFETCH(int, copies);
    QFETCH(bool, stopAtOnce);
    // copies files with equal size and fill byte; 0 leaves the folder empty, 1 gives a file with
    // no copy.
    for (int i = 0; i < copies; ++i)
        QVERIFY(writeFile(m_root + "/report" + QByteArray::number(i) + ".pdf", 20000, 'r'));
    // The notes give the scan more to do, so a stop right after start has a run to cut short.
    if (copies > 0)
        for (int i = 0; i < 200; ++i)
            QVERIFY(writeFile(m_root + "/note" + QByteArray::number(i) + ".txt", 10 + i, 'n'));
    ScanFlow flow;
    ScanResult result;
    std::shared_ptr<DuplicateSearch> search;
    bool takenTwice = false;
    // The search is taken twice in the handling of the hand-over; only the first take may return
    // it.
    connect(&flow, &ScanFlow::finished, this, [&](const ScanResult &delivered) {
        result = delivered;
        search = flow.takeDuplicateSearch();
        takenTwice = flow.takeDuplicateSearch() != nullptr;
    });
    QSignalSpy finished(&flow, &ScanFlow::finished);
    QVERIFY(flow.start({m_root}, ScanThresholds{}, SortKey::PerCategory{}, {}));
    // The stop may come before or after the scan ends, so result.stopped can go either way.
    if (stopAtOnce)
        flow.stop();
    QVERIFY(finished.wait(20000));
    QVERIFY(!takenTwice);
    QVERIFY(!flow.takeDuplicateSearch()); // gone with the hand-over
    // Whatever the stop caught: a search for a whole scan that found something.
    QCOMPARE(search != nullptr, !result.stopped && !result.isEmpty());
    if (!search)
        return;
    // The addresses of the table's own records, to show that the groups point into this table and
    // not into copies of it.
    std::unordered_set<const FileRecord *> listed;
    result.table->forEachRecord([&listed](const FileRecordPtr &record) { listed.insert(record.get()); });
    const std::atomic<bool> isStop{false};
    const DuplicateGroups groups = search->run(isStop);
    // Two or more copies make one group; a single file or none makes no group.
    QCOMPARE(groups.groups().size(), std::size_t(copies >= 2 ? 1 : 0));
    for (const DuplicateGroup &group : groups.groups()) {
        QCOMPARE(group.copies.size(), std::size_t(copies));
        for (const DuplicateCopy &copy : group.copies)
            QVERIFY(listed.count(copy.record.get()) == 1); // the table's own records
    }
}

void TestFlowObjects::duplicateSearchHandsItsGroupsOver()
{
    for (const char *name : {"report.pdf", "report (1).pdf"})
        QVERIFY(writeFile(m_root + '/' + name, 20000, 'r'));
    // Same size as the two reports but other contents, so it is left out of the group.
    QVERIFY(writeFile(m_root + "/other.pdf", 20000, 'o'));
    ResultList lists;
    const auto table = scanned(lists);
    DuplicateFlow flow;
    QSignalSpy finished(&flow, &DuplicateFlow::finished);
    QVERIFY(flow.start(*table, QString()));
    QVERIFY(!flow.start(*table, QString())); // one at a time
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!flow.isRunning());
    const auto groups = finished.at(0).at(0).value<std::shared_ptr<DuplicateGroups>>();
    QVERIFY(groups);
    QCOMPARE(groups->groups().size(), std::size_t(1));
    QStringList names;
    for (const DuplicateCopy &copy : groups->groups().front().copies)
        names << copy.record->displayName();
    // Sorted, because the order of the copies within a group is not assumed.
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("report (1).pdf"), QStringLiteral("report.pdf")}));
}

// Stopped and waited for, a search answers "nothing" there and then, so
// nothing of it can arrive after the next one starts.
void TestFlowObjects::duplicateSearchStoppedAnswersAtOnceAndOnlyOnce()
{
    // Eight identical files of 4 << 20 = 4194304 bytes each, so the search still has work when it
    // is stopped.
    for (int i = 0; i < 8; ++i)
        QVERIFY(writeFile(m_root + "/copy" + QByteArray::number(i) + ".bin", 4 << 20, 'c'));
    ResultList lists;
    const auto table = scanned(lists);
    DuplicateFlow flow;
    QSignalSpy finished(&flow, &DuplicateFlow::finished);
    QVERIFY(flow.start(*table, QString()));
    // The stop is waited for, and finished has already come by the time this returns.
    flow.stopAndWait();
    QCOMPARE(finished.count(), 1);
    // The stopped search answers with no groups.
    QVERIFY(!finished.at(0).at(0).value<std::shared_ptr<DuplicateGroups>>());
    QVERIFY(!flow.isRunning());
    // Pumping the loop shows that no late answer of the stopped search was still on its way.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(finished.count(), 1);

    // The next search is whole.
    QVERIFY(flow.start(*table, QString()));
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.count(), 2);
    const auto groups = finished.at(1).at(0).value<std::shared_ptr<DuplicateGroups>>();
    QVERIFY(groups);
    // All eight files end up in the groups of the whole search.
    QCOMPARE(groups->copyCount(), std::size_t(8));
}

#include "tst_flowobjects.moc"
