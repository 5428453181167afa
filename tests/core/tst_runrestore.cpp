/*
 * Tests that clean-up runs which trash or move items are written to a run log and can be undone
 * from that log. initTestCase points XDG_DATA_HOME and XDG_STATE_HOME into a temporary home, so
 * the Trash and the run log both live inside it. Most tests build files under m_root, run a
 * CleanupJob through runAndRecord, and undo it through restoreFromLog, which reads the record back
 * from disk. They then check the outcomes, the restore states saved in the log and the files
 * themselves. Other tests cover month folders, damaged log files and pruning of old records. init
 * and cleanup rebuild and remove every folder, so each data row starts from nothing.
 */
#include "cleanup/CleanupJob.h"
#include "cleanup/CleanupRun.h"
#include "cleanup/RunLog.h"
#include "cleanup/RunRestore.h"
#include "fileops/FileOpFailure.h"
#include "fileops/ScannedItem.h"
#include "fileops/Trash.h"

#include "TestMounts.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick;
using namespace TestSupport;

using State = CleanupRun::RestoreState;

namespace {

// Uses raw open and write so the path bytes reach the kernel unchanged, even when they are not
// UTF-8 or hold a newline. An existing file is truncated, and the result is false if the open
// fails, the write is short or the close fails.
bool writeText(const QByteArray &path, const QByteArray &text)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A single write call: a partial write counts as failure and is not retried. The descriptor is
    // still closed below when the write fails.
    const bool written = ::write(fd, text.constData(), std::size_t(text.size())) == text.size();
    return ::close(fd) == 0 && written;
}

// Removes a tree by raw names, for fixtures whose names QDir cannot spell.
void removeTree(const QByteArray &path)
{
    struct stat sb;
    // lstat, so a symlink is unlinked itself and its target is never entered, as the "link"
    // fixture needs. A missing path just returns, so cleanup works after tests that never made
    // that folder.
    if (::lstat(path.constData(), &sb) != 0)
        return;
    if (S_ISDIR(sb.st_mode)) {
        if (DIR *dir = ::opendir(path.constData())) {
            // Names are gathered and the stream is closed before recursing, so no directory is
            // changed while it is being read and nested calls do not pile up open streams.
            QList<QByteArray> names;
            while (dirent *entry = ::readdir(dir))
                if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                    names << QByteArray(entry->d_name);
            ::closedir(dir);
            for (const QByteArray &name : names)
                removeTree(path + '/' + name);
        }
        ::rmdir(path.constData());
    } else {
        ::unlink(path.constData());
    }
}

// The items at paths as a clean-up would take them.
std::vector<CleanupItem> itemsAt(const QList<QByteArray> &paths)
{
    std::vector<CleanupItem> items;
    for (const QByteArray &path : paths) {
        CleanupItem item;
        item.item = ScannedItem::ofPath(path);
        struct stat sb;
        // A missing path or a link to a folder gives false, as lstat does not follow links.
        item.isFolder = ::lstat(path.constData(), &sb) == 0 && S_ISDIR(sb.st_mode);
        items.push_back(item);
    }
    return items;
}

// Runs a clean-up of items and writes its record, as the tool and the
// application do.
CleanupRun runAndRecord(CleanupJob &job)
{
    // A cancel flag that stays false, so the job runs to its end.
    const std::atomic<bool> never{false};
    job.run(never);
    // The record is written before returning, so restoreFromLog can find it by id; the caller gets
    // the job's own copy, not the re-read one.
    RunLog().write(job.runRecord());
    return job.runRecord();
}

// A run record read back from its file, so paths pass through the JSON.
RunRestore::Result restoreFromLog(const QByteArray &id)
{
    const RunLog log;
    std::optional<CleanupRun> run = log.read(id);
    // A record that is missing or cannot be read gives a default-constructed Result.
    if (!run)
        return {};
    const std::atomic<bool> never{false};
    return RunRestore::restore(*run, log, never);
}

// The restore state of each item as stored in the log, in item order. An unreadable record gives
// an empty vector, so a comparison against it fails instead of crashing.
std::vector<State> statesOf(const QByteArray &id)
{
    std::vector<State> states;
    if (const std::optional<CleanupRun> run = RunLog().read(id))
        for (const CleanupRun::Item &item : run->items)
            states.push_back(item.restoreState);
    return states;
}

// A local date, as the month folders name it.
qint64 localMs(int year, int month, int day)
{
    // Noon keeps the instant well inside the day, so the local date read back from it is the one
    // given: localMs(2021, 5, 10) sorts into 2021/05.
    return QDateTime(QDate(year, month, day), QTime(12, 0)).toMSecsSinceEpoch();
}

} // namespace

class TestRunRestore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void trashedItemsComeBack_data();
    void trashedItemsComeBack();
    void trashedItemsThatCannotComeBack_data();
    void trashedItemsThatCannotComeBack();
    void movedItemsComeBack_data();
    void movedItemsComeBack();
    void monthFolders_data();
    void monthFolders();
    void damagedRecordsReadAsNothing_data();
    void damagedRecordsReadAsNothing();
    void onlyTheNewestRecordsStay();

private:
    // Trash under the data home; initTestCase checks that Trash::homeTrash agrees.
    QByteArray trash() const { return m_base + "/data/Trash"; }
    QByteArray at(const QByteArray &relative) const { return m_root + '/' + relative; }
    // Names ending in '/' are folders; each file holds its own name.
    bool add(const QList<QByteArray> &names) const
    {
        // Stops at the first failure. A folder must be listed before what it holds, so "sub/"
        // comes before "sub/inner.txt"; chopped(1) drops the trailing slash before making it.
        for (const QByteArray &name : names)
            if (!(name.endsWith('/') ? makeDir(at(name.chopped(1))) : writeText(at(name), name)))
                return false;
        return true;
    }

    // m_home is deleted with the test object. m_base is its path after realOf, and m_root is the
    // source folder, made again for each row.
    QTemporaryDir m_home;
    QByteArray m_base;
    QByteArray m_root;
};

void TestRunRestore::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_base = realOf(QFile::encodeName(m_home.path()));
    // Set before anything asks for the Trash or the log folder; the two comparisons confirm that
    // both now resolve inside the temporary home.
    qputenv("XDG_DATA_HOME", m_base + "/data");
    qputenv("XDG_STATE_HOME", m_base + "/state");
    QCOMPARE(Trash::homeTrash(), trash());
    QCOMPARE(RunLog().folder(), m_base + "/state/tarnwick/runs");
}

void TestRunRestore::init()
{
    m_root = m_base + "/dl";
    // Made for each row, because cleanup removes it after every row.
    QVERIFY(makeDir(m_root));
}

void TestRunRestore::cleanup()
{
    // removeTree rather than QDir, since fixture names may not be UTF-8 or may hold a newline.
    removeTree(m_root);
    removeTree(m_base + "/data");
    removeTree(m_base + "/state");
    removeTree(m_base + "/archive");
}

void TestRunRestore::trashedItemsComeBack_data()
{
    QTest::addColumn<QList<QByteArray>>("fixture");
    QTest::addColumn<QList<QByteArray>>("trashed");
    // Folders removed after the trash, to be made again by the restore.
    QTest::addColumn<QList<QByteArray>>("removedAfter");

    // fixture lists the paths to make, trashed lists the items the job takes, and removedAfter
    // lists folders deleted between the trash and the restore, innermost first, because rmdir only
    // removes an empty folder.
    QTest::newRow("three items, a folder among them")
        << QList<QByteArray>{"a.txt", "b.pdf", "sub/", "sub/inner.txt"} << QList<QByteArray>{"a.txt", "b.pdf", "sub"}
        << QList<QByteArray>{};
    QTest::newRow("a name with a newline") << QList<QByteArray>{"two\nlines.txt"} << QList<QByteArray>{"two\nlines.txt"}
                                           << QList<QByteArray>{};
    QTest::newRow("a name that is not UTF-8")
        << QList<QByteArray>{"caf\xe9.txt", "folder\xff/", "folder\xff/x"}
        << QList<QByteArray>{"caf\xe9.txt", "folder\xff"} << QList<QByteArray>{};
    // Once the file is trashed, deep/er and then deep are removed, so the restore must make both
    // again.
    QTest::newRow("its folder went since")
        << QList<QByteArray>{"deep/", "deep/er/", "deep/er/file.txt"} << QList<QByteArray>{"deep/er/file.txt"}
        << QList<QByteArray>{"deep/er", "deep"};
}

void TestRunRestore::trashedItemsComeBack()
{
    QFETCH(QList<QByteArray>, fixture);
    QFETCH(QList<QByteArray>, trashed);
    QFETCH(QList<QByteArray>, removedAfter);
    QVERIFY(add(fixture));
    QList<QByteArray> paths;
    for (const QByteArray &name : trashed)
        paths << at(name);

    // The Trash action, with one item for each trashed name.
    CleanupJob job(CleanupJob::Action::Trash, itemsAt(paths));
    const CleanupRun run = runAndRecord(job);
    QCOMPARE(run.items.size(), std::size_t(trashed.size()));
    for (const CleanupRun::Item &item : run.items) {
        QVERIFY2(item.failure.isEmpty(), qPrintable(item.failure));
        QVERIFY(exists(item.placedAt));
        QVERIFY(exists(item.trashInfoPath));
    }
    // Each source path must be gone after the run.
    for (const QByteArray &path : paths)
        QVERIFY(!exists(path));
    for (const QByteArray &folder : removedAfter)
        QVERIFY(::rmdir(at(folder).constData()) == 0);
    // Something else in the Trash stays there.
    QVERIFY(writeText(trash() + "/files/other", "other"));

    const RunRestore::Result result = restoreFromLog(run.id);
    QCOMPARE(result.outcomes.size(), std::size_t(trashed.size()));
    // Every item must come back, with no error writing the updated record.
    QVERIFY(result.allBack);
    QVERIFY2(result.recordError.isEmpty(), qPrintable(result.recordError));
    // Each file holds its own name, so equal content shows it is the very file that was trashed;
    // folders are skipped.
    for (const QByteArray &name : fixture)
        if (!name.endsWith('/'))
            QCOMPARE(readFile(at(name)), name);
    for (const CleanupRun::Item &item : run.items) {
        QVERIFY(!exists(item.placedAt));
        QVERIFY(!exists(item.trashInfoPath));
    }
    // Only the unrelated "other" remains in the Trash's files folder.
    QCOMPARE(QDir(QFile::decodeName(trash() + "/files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("other")});
    // The Trash's directorysizes file must keep no line for a restored folder.
    QVERIFY(!readFile(trash() + "/directorysizes").contains("sub"));
    QVERIFY(!readFile(trash() + "/directorysizes").contains("folder"));
    // The log now marks every item Restored.
    QCOMPARE(statesOf(run.id), std::vector<State>(std::size_t(trashed.size()), State::Restored));
    // A second restore has nothing left to do.
    const RunRestore::Result again = restoreFromLog(run.id);
    // Items already Restored are skipped: there are no outcomes, yet allBack stays true.
    QVERIFY(again.outcomes.empty());
    QVERIFY(again.allBack);
}

void TestRunRestore::trashedItemsThatCannotComeBack_data()
{
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<State>("state");

    // Each row makes one change after the trash, and the restore must report the paired state.
    QTest::newRow("a new file at its place") << QByteArray("clash") << State::Clash;
    QTest::newRow("the Trash emptied") << QByteArray("emptied") << State::Gone;
    QTest::newRow("another item in its place in the Trash") << QByteArray("swapped") << State::Changed;
    QTest::newRow("its record names another place") << QByteArray("record") << State::Changed;
    QTest::newRow("a file where its folder was") << QByteArray("parent") << State::Failed;
    QTest::newRow("a link where its folder was") << QByteArray("link") << State::Failed;
}

void TestRunRestore::trashedItemsThatCannotComeBack()
{
    QFETCH(QByteArray, change);
    QFETCH(State, state);
    QVERIFY(add({"keep/", "keep/item.txt"}));
    CleanupJob job(CleanupJob::Action::Trash, itemsAt({at("keep/item.txt")}));
    const CleanupRun run = runAndRecord(job);
    QCOMPARE(run.items.size(), std::size_t(1));
    const CleanupRun::Item &trashed = run.items.front();

    if (change == "clash") {
        QVERIFY(writeText(at("keep/item.txt"), "newer"));
    } else if (change == "emptied") {
        // Both the data and its .trashinfo are deleted, so the item is Gone.
        QVERIFY(::unlink(trashed.placedAt.constData()) == 0);
        QVERIFY(::unlink(trashed.trashInfoPath.constData()) == 0);
    } else if (change == "swapped") {
        // Kept aside, so the impostor cannot get its inode number.
        QVERIFY(::rename(trashed.placedAt.constData(), (trash() + "/aside").constData()) == 0);
        // A new file at the same Trash path; the inode it gets differs from the one the record
        // keeps, so the state is Changed.
        QVERIFY(writeText(trashed.placedAt, "impostor"));
    } else if (change == "record") {
        // The .trashinfo now names another original path, so the record no longer matches the
        // item.
        QVERIFY(writeText(trashed.trashInfoPath, "[Trash Info]\nPath=" + Trash::encodedPath(at("elsewhere.txt"))
                                                      + "\nDeletionDate=2026-01-01T00:00:00\n"));
    } else if (change == "parent") {
        QVERIFY(::rmdir(at("keep").constData()) == 0);
        // The parent folder becomes a regular file, so the item cannot be placed inside it:
        // Failed.
        QVERIFY(writeText(at("keep"), "a file"));
    } else if (change == "link") {
        QVERIFY(::rmdir(at("keep").constData()) == 0);
        QVERIFY(makeDir(at("target")));
        // A relative link keep -> target replaces the folder; the check below shows the restore
        // did not write through it.
        QVERIFY(::symlink("target", at("keep").constData()) == 0);
    }
    // Snapshots taken after the change, so the comparisons below prove the failed restore left the
    // Trash untouched.
    const QByteArray inTrashBefore = readFile(trashed.placedAt);
    const QByteArray recordBefore = readFile(trashed.trashInfoPath);

    const RunRestore::Result result = restoreFromLog(run.id);
    QCOMPARE(result.outcomes.size(), std::size_t(1));
    QCOMPARE(result.outcomes.front().state, state);
    QVERIFY(!result.allBack);
    // A failed item always carries a message.
    QVERIFY(!result.outcomes.front().result.message.isEmpty());
    QCOMPARE(statesOf(run.id), std::vector<State>{state});
    // Nothing moved: the Trash and the place it came from are as they were.
    QCOMPARE(readFile(trashed.placedAt), inTrashBefore);
    QCOMPARE(readFile(trashed.trashInfoPath), recordBefore);
    if (change == "clash")
        QCOMPARE(readFile(at("keep/item.txt")), QByteArray("newer"));
    if (change == "link")
        QVERIFY(!exists(at("target/item.txt")));
    if (change == "parent")
        QCOMPARE(readFile(at("keep")), QByteArray("a file"));

    // Once the clash is out of the way, the item comes back after all.
    if (change == "clash") {
        // Removing the newer file clears the clash; a second restore from the same record then
        // succeeds.
        QVERIFY(::unlink(at("keep/item.txt").constData()) == 0);
        const RunRestore::Result again = restoreFromLog(run.id);
        QCOMPARE(again.outcomes.size(), std::size_t(1));
        QCOMPARE(again.outcomes.front().state, State::Restored);
        QCOMPARE(readFile(at("keep/item.txt")), QByteArray("keep/item.txt"));
        // A successful restore removes the item's .trashinfo.
        QVERIFY(!exists(trashed.trashInfoPath));
    }
}

void TestRunRestore::movedItemsComeBack_data()
{
    // otherFileSystem mounts a tmpfs over the archive, so the move crosses devices; byMonth sorts
    // the items into year/month folders.
    QTest::addColumn<bool>("otherFileSystem");
    QTest::addColumn<bool>("byMonth");

    QTest::newRow("within a file system") << false << false;
    QTest::newRow("from month folders") << false << true;
    QTest::newRow("across file systems") << true << false;
}

void TestRunRestore::movedItemsComeBack()
{
    QFETCH(bool, otherFileSystem);
    QFETCH(bool, byMonth);
    const QByteArray archive = m_base + "/archive";
    QVERIFY(makeDir(archive));
    TestMounts::Mount mount;
    // A tmpfs mount may not be allowed here; the test is skipped with the reason the mount gives.
    if (otherFileSystem && !mount.tmpfs(archive))
        QSKIP(qPrintable(mount.why()));
    // A non-UTF-8 folder name and a newline in a name test that paths survive the JSON round trip.
    QVERIFY(add({"film.mkv", "caf\xe9/", "caf\xe9/inside.txt", "line\nbreak.txt"}));
    const QList<QByteArray> moved{at("film.mkv"), at("caf\xe9"), at("line\nbreak.txt")};

    std::vector<CleanupItem> items = itemsAt(moved);
    for (CleanupItem &item : items)
        item.dateAddedMs = localMs(2021, 5, 10);
    CleanupJob job(CleanupJob::Action::Move, items, archive);
    job.setSortIntoMonths(byMonth);
    const CleanupRun run = runAndRecord(job);
    const QByteArray into = byMonth ? archive + "/2021/05" : archive;
    QCOMPARE(run.items.size(), std::size_t(3));
    for (const CleanupRun::Item &item : run.items) {
        QVERIFY2(item.failure.isEmpty(), qPrintable(item.failure));
        // The placed path is the destination plus the name relative to m_root: m_root +
        // "/film.mkv" becomes into + "/film.mkv".
        QCOMPARE(item.placedAt, into + '/' + item.originalPath.mid(m_root.size() + 1));
        // A move leaves no .trashinfo path in its record.
        QVERIFY(item.trashInfoPath.isEmpty());
        QVERIFY(exists(item.placedAt));
    }

    const RunRestore::Result result = restoreFromLog(run.id);
    QVERIFY(result.allBack);
    QCOMPARE(statesOf(run.id), std::vector<State>(3, State::Restored));
    QCOMPARE(readFile(at("film.mkv")), QByteArray("film.mkv"));
    QCOMPARE(readFile(at("caf\xe9/inside.txt")), QByteArray("caf\xe9/inside.txt"));
    QCOMPARE(readFile(at("line\nbreak.txt")), QByteArray("line\nbreak.txt"));
    for (const CleanupRun::Item &item : run.items)
        QVERIFY(!exists(item.placedAt));
}

void TestRunRestore::monthFolders_data()
{
    QTest::addColumn<QByteArray>("inTheWay"); // what is at the year or month before the move
    // moved says whether old.zip is expected in 2019/12; a link or a file in the way must stop
    // that move.
    QTest::addColumn<bool>("moved");

    QTest::newRow("year and month made") << QByteArray() << true;
    QTest::newRow("year there already") << QByteArray("year folder") << true;
    QTest::newRow("year is a link") << QByteArray("year link") << false;
    QTest::newRow("year is a file") << QByteArray("year file") << false;
    QTest::newRow("month is a link") << QByteArray("month link") << false;
}

void TestRunRestore::monthFolders()
{
    QFETCH(QByteArray, inTheWay);
    QFETCH(bool, moved);
    const QByteArray archive = m_base + "/archive";
    // The links point here, so an empty folder afterwards shows nothing was written through a
    // link.
    const QByteArray elsewhere = m_base + "/archive/elsewhere";
    QVERIFY(makeDir(archive));
    QVERIFY(makeDir(elsewhere));
    if (inTheWay == "year folder")
        QVERIFY(makeDir(archive + "/2019"));
    else if (inTheWay == "year link")
        QVERIFY(::symlink(elsewhere.constData(), (archive + "/2019").constData()) == 0);
    else if (inTheWay == "year file")
        QVERIFY(writeText(archive + "/2019", "not a folder"));
    else if (inTheWay == "month link")
        QVERIFY(makeDir(archive + "/2019") && ::symlink(elsewhere.constData(), (archive + "/2019/12").constData()) == 0);
    QVERIFY(add({"old.zip", "new.zip"}));

    std::vector<CleanupItem> items = itemsAt({at("old.zip"), at("new.zip")});
    // old.zip belongs in 2019/12 and new.zip in 2024/01, two different years.
    items[0].dateAddedMs = localMs(2019, 12, 31);
    items[1].dateAddedMs = localMs(2024, 1, 1);
    CleanupJob job(CleanupJob::Action::Move, items, archive);
    job.setSortIntoMonths(true);
    const std::atomic<bool> never{false};
    job.run(never);
    // One outcome for each item, in item order, as the index checks confirm.
    const std::vector<CleanupJob::Outcome> outcomes = job.takeFinished();
    QCOMPARE(outcomes.size(), std::size_t(2));
    QCOMPARE(outcomes[0].index, std::size_t(0));
    QCOMPARE(outcomes[1].index, std::size_t(1));

    // Another month is not held up by the one that failed.
    QVERIFY(outcomes[1].result.ok());
    // new.zip is moved whatever is in the way of 2019.
    QCOMPARE(readFile(archive + "/2024/01/new.zip"), QByteArray("new.zip"));
    QCOMPARE(outcomes[0].result.ok(), moved);
    if (moved) {
        QCOMPARE(readFile(archive + "/2019/12/old.zip"), QByteArray("old.zip"));
        QVERIFY(!exists(at("old.zip")));
        struct stat sb;
        // lstat shows that 2019/12 is a real folder, not a link.
        QVERIFY(::lstat((archive + "/2019/12").constData(), &sb) == 0 && S_ISDIR(sb.st_mode));
    } else {
        QCOMPARE(readFile(at("old.zip")), QByteArray("old.zip"));
        // The failure message names the year folder.
        QVERIFY(outcomes[0].result.message.contains(QStringLiteral("2019")));
        QVERIFY(QDir(QFile::decodeName(elsewhere)).isEmpty());
        // The run record keeps the failure and no placed path for the item that stayed.
        QVERIFY(!job.runRecord().items[0].failure.isEmpty());
        QVERIFY(job.runRecord().items[0].placedAt.isEmpty());
    }
}

void TestRunRestore::damagedRecordsReadAsNothing_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("reads");

    // The file is saved as this id plus ".json"; a record whose id differs is rejected.
    const QByteArray id = "20260102-030405-77-1";
    // device and inode are JSON strings; a JSON number for either is a damaged record.
    const QByteArray item = R"({"path": "/d/a", "placedAt": "/t/files/a", "device": "5", "inode": "9", "size": 1})";
    // fields go in just before "items" and must end with ", " to keep the JSON valid.
    const auto record = [&](const QByteArray &fields, const QByteArray &items) {
        return R"({"id": ")" + id + R"(", "startedMs": 1000, "automatic": false, "action": "trash", )" + fields
               + R"("items": [)" + items + "]}";
    };
    QTest::newRow("whole") << record("", item) << true;
    // Unknown keys are tolerated.
    QTest::newRow("keys it does not know") << record(R"("later": {"x": 1}, )", item) << true;
    QTest::newRow("not JSON") << QByteArray("{\"id\": ") << false;
    // chopped(3) drops the final "}]}", leaving JSON that does not close.
    QTest::newRow("cut short") << record("", item).chopped(3) << false;
    QTest::newRow("not an object") << QByteArray("[]") << false;
    QTest::newRow("another id") << record("", item).replace(id, "20260102-030405-77-2") << false;
    QTest::newRow("an unknown action") << record("", item).replace("\"trash\"", "\"shred\"") << false;
    QTest::newRow("a path that is no text") << record("", R"({"path": 5, "size": 1})") << false;
    QTest::newRow("broken base64")
        << record("", R"({"path": "/d/a", "pathBase64": "%%%", "size": 1})") << false;
    QTest::newRow("an inode that is a number")
        << record("", R"({"path": "/d/a", "placedAt": "/t/a", "device": "5", "inode": 9, "size": 1})") << false;
    QTest::newRow("an unknown restore state")
        << record("", R"({"path": "/d/a", "size": 1, "restore": "maybe"})") << false;
}

void TestRunRestore::damagedRecordsReadAsNothing()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, reads);
    const RunLog log;
    // The folders are made one level at a time, since cleanup removed the whole state tree.
    QVERIFY(makeDir(m_base + "/state") && makeDir(m_base + "/state/tarnwick") && makeDir(log.folder()));
    QVERIFY(writeText(log.folder() + "/20260102-030405-77-1.json", json));

    // "last" resolves to the newest record, and list leaves out files it cannot read, so all three
    // follow reads.
    QCOMPARE(log.read("20260102-030405-77-1").has_value(), reads);
    QCOMPARE(log.read("last").has_value(), reads);
    QCOMPARE(log.list().size(), std::size_t(reads ? 1 : 0));
    if (reads) {
        const CleanupRun run = *log.read("last");
        QCOMPARE(run.items.size(), std::size_t(1));
        QCOMPARE(run.items.front().originalPath, QByteArray("/d/a"));
        // The inode is parsed from the string "9".
        QCOMPARE(run.items.front().inode, quint64(9));
    }
    // Nothing that is no run id is read as a file name.
    QVERIFY(!log.read("../20260102-030405-77-1").has_value());
}

void TestRunRestore::onlyTheNewestRecordsStay()
{
    const RunLog log;
    // A fixed start, with runs one second apart, so the ids order by time.
    const qint64 start = QDateTime(QDate(2026, 3, 1), QTime(8, 0)).toMSecsSinceEpoch();
    QList<QByteArray> ids;
    // 105 records against the limit kept below, so the five oldest must be pruned.
    for (int i = 0; i < 105; ++i) {
        CleanupRun run;
        run.startedMs = start + qint64(i) * 1000;
        run.id = CleanupRun::newId(run.startedMs);
        run.action = QStringLiteral("move");
        run.destination = "/archive";
        QVERIFY(log.write(run));
        ids << run.id;
    }
    const std::vector<CleanupRun> runs = log.list();
    QCOMPARE(runs.size(), RunLog::kKept);
    // list returns the newest first, so the oldest kept record is ids[5].
    QCOMPARE(runs.front().id, ids.last());
    QCOMPARE(runs.back().id, ids.at(5));
    for (int i = 0; i < 5; ++i)
        QVERIFY(!log.read(ids.at(i)).has_value());
    QCOMPARE(log.read("last")->id, ids.last());
    QCOMPARE(QDir(QFile::decodeName(log.folder())).entryList(QDir::Files).size(), 100);
    struct stat sb;
    QVERIFY(::stat(log.folder().constData(), &sb) == 0);
    // The log folder is made readable by its owner only.
    QCOMPARE(sb.st_mode & 0777, mode_t(0700));
}

QTEST_GUILESS_MAIN(TestRunRestore)
#include "tst_runrestore.moc"
