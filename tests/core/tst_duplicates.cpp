/*
 * Builds small folders of files with chosen contents, names, times, hard links and holes, scans
 * each folder with ScanJob, and runs DuplicateSearch over the resulting table. Each test checks
 * the groups by their sorted file names and re-reads every grouped file to confirm its size and
 * SHA-256 digest. Counters of opened files and bytes read pin down which stage told files apart.
 * Other tests cover the digest cache: repeated runs, touched or rewritten files, damaged cache
 * files, recently written files, a stop flag set in advance, a run as another user, and where the
 * default cache file lives.
 */
#include "duplicates/DuplicateSearch.h"
#include "scan/CategoryTable.h"
#include "scan/ScanJob.h"

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick;
using namespace TestSupport;

namespace
{

using Names = QList<QByteArray>;

// Creates or truncates the file and writes the content in one call. A short write counts as
// failure, and the descriptor is closed even then; a failed close also answers false.
bool writeBytes(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), std::size_t(content.size())) == content.size();
    return ::close(fd) == 0 && ok;
}

// Sets the modification time, seconds since the epoch.
bool setModified(const QByteArray &path, time_t seconds)
{
    // Access and modification times get the same value. With AT_SYMLINK_NOFOLLOW, a link at the
    // path gets its own times rather than its target's.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Deterministic filler: byte i is seed plus (i * 7 + i / 4096) % 23, so values stay within
// seed..seed+22. Example: i = 0 gives 'a', i = 1 gives 'h', and i = 4096 gives (28672 + 1) % 23 =
// 15, which is 'p'. The i / 4096 term shifts each 4096-byte block against the one before it.
QByteArray pattern(qint64 size, char seed = 'a')
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + (i * 7 + i / 4096) % 23);
    return bytes;
}

// Works on its own copy, so the caller's bytes stay unchanged. XOR with 0x55 always changes the
// byte. The index must lie inside the array.
QByteArray withByteAt(QByteArray bytes, qint64 at)
{
    bytes[at] = char(bytes[at] ^ 0x55);
    return bytes;
}

// Fixture makers: each fills a folder and answers whether it could.
using Maker = bool (*)(const QByteArray &root);

bool equalContentOtherNamesAndDates(const QByteArray &root)
{
    // The same 20000 bytes go under two names whose modification times are set far apart, so only
    // their content can join them.
    const QByteArray content = pattern(20000);
    return writeBytes(root + "/report.pdf", content) && writeBytes(root + "/report (1).pdf", content)
           && setModified(root + "/report.pdf", 1000000000) && setModified(root + "/report (1).pdf", 1600000000);
}

bool smallEqualFiles(const QByteArray &root)
{
    return writeBytes(root + "/a.txt", "the same few bytes") && writeBytes(root + "/b.txt", "the same few bytes");
}

bool middleByteDiffers(const QByteArray &root)
{
    // One byte is flipped at the midpoint of 64 KiB. The expected counts show that these files
    // need both a first look and a full read before they part.
    const QByteArray content = pattern(65536);
    return writeBytes(root + "/a.bin", content) && writeBytes(root + "/b.bin", withByteAt(content, 32768));
}

bool lastByteDiffers(const QByteArray &root)
{
    // The flipped byte is the very last one. The expected count of 2 opens shows that the first
    // look alone tells these files apart.
    const QByteArray content = pattern(65536);
    return writeBytes(root + "/a.bin", content) && writeBytes(root + "/b.bin", withByteAt(content, 65535));
}

// Two contents that share their length and first look, and differ past the
// first large read: each pair is one group, whichever file is read first.
bool twoContentsOfOneLook(const QByteArray &root)
{
    // The files are 1.5 MiB each, and the only difference sits at 1.25 MiB. The result is two
    // contents with two files each.
    const QByteArray content = pattern(1536 * 1024);
    const QByteArray other = withByteAt(content, 1280 * 1024);
    return writeBytes(root + "/a.iso", content) && writeBytes(root + "/b.iso", other)
           && writeBytes(root + "/c.iso", content) && writeBytes(root + "/d.iso", other);
}

// Beside a pair of real copies, so that a search that finds nothing fails.
bool hardLinksAlone(const QByteArray &root)
{
    // a.bin and a-link.bin are one inode, so only the small pair makes a real group.
    return smallEqualFiles(root) && writeBytes(root + "/a.bin", pattern(20000))
           && ::link((root + "/a.bin").constData(), (root + "/a-link.bin").constData()) == 0;
}

bool hardLinksAndACopy(const QByteArray &root)
{
    // Two names of one inode sit beside a separate copy of the same bytes. The expected group
    // holds the linked file once, plus copy.bin.
    return writeBytes(root + "/a.bin", pattern(20000))
           && ::link((root + "/a.bin").constData(), (root + "/a-link.bin").constData()) == 0 && writeBytes(root + "/copy.bin", pattern(20000));
}

bool emptyPair(const QByteArray &root)
{
    // The empty pair is expected to form no group.
    return writeBytes(root + "/empty-a.txt", {}) && writeBytes(root + "/empty-b.txt", {}) && smallEqualFiles(root);
}

// A file of holes but for its last bytes, and a copy written out in full.
bool sparseAndDense(const QByteArray &root)
{
    constexpr qint64 size = 1 << 20;
    const QByteArray tail = "the end";
    const int fd = ::open((root + "/sparse.img").constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The sparse file is sized with ftruncate, leaving holes that read back as zeros, and only its
    // tail is written. The dense copy writes the same zeros out in full, so both files hold
    // identical bytes. ok is taken before close, so the descriptor is closed on every path.
    const bool ok = ::ftruncate(fd, size) == 0
                    && ::pwrite(fd, tail.constData(), std::size_t(tail.size()), size - tail.size()) == tail.size();
    QByteArray dense(size - tail.size(), '\0');
    dense += tail;
    return ::close(fd) == 0 && ok && writeBytes(root + "/dense.img", dense);
}

bool namesNotUtf8(const QByteArray &root)
{
    // Both oddly named files hold the same 20 bytes. plain.txt has the same length but other
    // bytes, so all three files share one size.
    return writeBytes(root + "/caf\xe9.txt", "a content of its own") && writeBytes(root + "/\xff\xfe.txt", "a content of its own")
           && writeBytes(root + "/plain.txt", "another content here");
}

bool uniqueSizesBesideAPair(const QByteArray &root)
{
    // Sizes 100, 200 and 30000 occur once each; only the 50-byte pair shares a size.
    return writeBytes(root + "/one.bin", pattern(100)) && writeBytes(root + "/two.bin", pattern(200))
           && writeBytes(root + "/three.bin", pattern(30000)) && writeBytes(root + "/pair-a.bin", pattern(50, 'k'))
           && writeBytes(root + "/pair-b.bin", pattern(50, 'k'));
}

// A "now" well after the fixture was made: its files count as settled, and
// their digests are kept.
qint64 later()
{
    // The current time plus one minute, turned from milliseconds into nanoseconds for setNow.
    return (QDateTime::currentMSecsSinceEpoch() + 60000) * 1000000;
}

std::shared_ptr<CategoryTable> scan(const QByteArray &root)
{
    // The scan is never stopped, and only its table is kept for the search.
    ScanJob job({root}, ScanThresholds {}, 0);
    const std::atomic<bool> isStop {false};
    return job.run(isStop).table;
}

// Each group's names, sorted, and the groups sorted: an order of their own.
QList<Names> namesOf(const DuplicateGroups &groups)
{
    // Sorting at both levels makes the comparison independent of the order in which the search
    // returns groups and copies.
    QList<Names> all;
    for (const DuplicateGroup &group : groups.groups()) {
        Names names;
        for (const DuplicateCopy &copy : group.copies)
            names << copy.record->fileName().toByteArray();
        std::sort(names.begin(), names.end());
        all << names;
    }
    std::sort(all.begin(), all.end());
    return all;
}

// Every group holds copies of its size and digest: what a reader of the
// files themselves finds.
void verifyContents(const DuplicateGroups &groups)
{
    for (const DuplicateGroup &group : groups.groups())
        for (const DuplicateCopy &copy : group.copies) {
            // Each file is read afresh, so a digest taken from the cache is also checked against
            // the bytes on disk.
            const QByteArray content = readFile(copy.record->filePath());
            QCOMPARE(group.size, content.size());
            QCOMPARE(group.digest, QCryptographicHash::hash(content, QCryptographicHash::Sha256));
        }
}

} // namespace

// Lets QTest data columns hold a fixture maker function pointer.
Q_DECLARE_METATYPE(Maker)

class TestDuplicates : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills rows for the slot of the same name, and QTest runs that slot once per
    // row.
    void findsCopiesByContent_data();
    void findsCopiesByContent();
    void filesChangedSinceTheScanAreLeftOut_data();
    void filesChangedSinceTheScanAreLeftOut();
    void cacheAnswersForUnchangedFiles();
    void unusableCacheIsRebuilt_data();
    void unusableCacheIsRebuilt();
    void filesChangedJustBeforeAreNotKept();
    void readsFilesOfOtherUsers();
    void stopAnswersNoGroups();
    void cacheFileFollowsXdg_data();
    void cacheFileFollowsXdg();
};

void TestDuplicates::findsCopiesByContent_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QList<Names>>("groups");
    // Opens, first looks and full reads together: what tells which stage
    // told the files apart.
    QTest::addColumn<int>("opened");

    // 4 counts a first look and a full read for each of the two 20000-byte files.
    QTest::newRow("equal content, other names and dates")
        << Maker(equalContentOtherNamesAndDates) << QList<Names> {{"report (1).pdf", "report.pdf"}} << 4;
    // Each of the two 18-byte files is read whole once, giving 2 opens.
    QTest::newRow("small files read whole at once") << Maker(smallEqualFiles) << QList<Names> {{"a.txt", "b.txt"}} << 2;
    QTest::newRow("one byte in the middle differs") << Maker(middleByteDiffers) << QList<Names> {} << 4;
    // Four files, each with a first look and a full read, give 8 opens.
    QTest::newRow("two contents of one length and first look")
        << Maker(twoContentsOfOneLook) << QList<Names> {{"a.iso", "c.iso"}, {"b.iso", "d.iso"}} << 8;
    QTest::newRow("the last byte differs") << Maker(lastByteDiffers) << QList<Names> {} << 2;
    QTest::newRow("hard links of one file") << Maker(hardLinksAlone) << QList<Names> {{"a.txt", "b.txt"}} << 2;
    // The expected name "a-link.bin|a.bin" matches either name of the linked file. The 4 opens are
    // the linked file and copy.bin, each looked at and then read in full.
    QTest::newRow("hard links and a copy") << Maker(hardLinksAndACopy) << QList<Names> {{"a-link.bin|a.bin", "copy.bin"}}
                                           << 4;
    // Empty files are neither grouped nor counted; the 2 opens belong to the small pair.
    QTest::newRow("empty files") << Maker(emptyPair) << QList<Names> {{"a.txt", "b.txt"}} << 2;
    QTest::newRow("sparse file and its dense copy") << Maker(sparseAndDense) << QList<Names> {{"dense.img", "sparse.img"}}
                                                    << 4;
    // Three files of one 20-byte size are each read whole once, giving 3 opens.
    QTest::newRow("names that are not UTF-8") << Maker(namesNotUtf8) << QList<Names> {{"caf\xe9.txt", "\xff\xfe.txt"}} << 3;
    // Only pair-a and pair-b are opened.
    QTest::newRow("unique sizes never opened") << Maker(uniqueSizesBesideAPair)
                                               << QList<Names> {{"pair-a.bin", "pair-b.bin"}} << 2;
}

void TestDuplicates::findsCopiesByContent()
{
    QFETCH(Maker, make);
    QFETCH(QList<Names>, groups);
    QFETCH(int, opened);
    QTemporaryDir dir;
    const QByteArray root = realOf(QFile::encodeName(dir.path()));
    // Names QTemporaryDir cannot remove, as it decodes them.
    const auto removeOddNames = qScopeGuard([&] {
        for (const QByteArray &name : {QByteArray("/caf\xe9.txt"), QByteArray("/\xff\xfe.txt")})
            ::unlink((root + name).constData());
    });
    QVERIFY(make(root));
    const auto table = scan(root);

    DuplicateSearch search(*table, QString());
    const std::atomic<bool> isStop {false};
    const DuplicateGroups found = search.run(isStop);

    QList<Names> names = namesOf(found);
    // One name of a hard-linked file stands for it, whichever the scan met first.
    for (Names &group : names)
        for (Names expected : groups)
            for (QByteArray &name : group)
                for (const QByteArray &either : expected)
                    if (either.split('|').contains(name) && either.contains('|'))
                        name = either;
    // A name replaced by a "|" entry can move within its group, so each group is sorted again. The
    // inner loop copies expected and changes only the found names, in place.
    for (Names &group : names)
        std::sort(group.begin(), group.end());
    QCOMPARE(names, groups);
    verifyContents(found);
    // The count must match exactly, so an extra open or a skipped stage fails the row.
    QCOMPARE(search.filesOpened(), std::size_t(opened));
    // Every byte planned for reading must have been read, and bytes are read exactly when some
    // file was opened.
    QCOMPARE(search.bytesRead(), search.bytesToRead());
    QCOMPARE(search.bytesRead() > 0, opened > 0);
}

void TestDuplicates::filesChangedSinceTheScanAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QList<Names>>("groups");

    // A pair left alone beside the change.
    const Names kept {"kept-a.txt", "kept-b.txt"};
    QTest::newRow("one of two gone") << QByteArray("remove") << QList<Names> {kept};
    // Removing a.bin from three copies still leaves b.bin and c.bin together.
    QTest::newRow("one of three gone") << QByteArray("remove-one-of-three") << QList<Names> {{"b.bin", "c.bin"}, kept};
    // This change keeps the name and the content but gives a.bin a new inode, and the file is
    // still expected to leave the group.
    QTest::newRow("another file at the name") << QByteArray("replace") << QList<Names> {kept};
    QTest::newRow("a folder at the name") << QByteArray("folder") << QList<Names> {kept};
    // The length stays at 20000, with one byte changed at offset 10000.
    QTest::newRow("rewritten, other content, same length") << QByteArray("rewrite") << QList<Names> {kept};
}

void TestDuplicates::filesChangedSinceTheScanAreLeftOut()
{
    QFETCH(QByteArray, change);
    QFETCH(QList<Names>, groups);
    QTemporaryDir dir;
    const QByteArray root = realOf(QFile::encodeName(dir.path()));
    const QByteArray content = pattern(20000);
    QVERIFY(writeBytes(root + "/a.bin", content) && writeBytes(root + "/b.bin", content)
            && writeBytes(root + "/kept-a.txt", "kept") && writeBytes(root + "/kept-b.txt", "kept"));
    if (change == "remove-one-of-three")
        QVERIFY(writeBytes(root + "/c.bin", content));
    // The table is taken before a.bin changes, so the search works from entries that no longer
    // match the disk.
    const auto table = scan(root);

    const QByteArray a = root + "/a.bin";
    if (change.startsWith("remove"))
        QVERIFY(::unlink(a.constData()) == 0);
    if (change == "replace") // a new file, same content, another inode
        QVERIFY(writeBytes(root + "/new.bin", content) && ::rename((root + "/new.bin").constData(), a.constData()) == 0);
    // The file is unlinked and a folder made under the same name.
    if (change == "folder")
        QVERIFY(::unlink(a.constData()) == 0 && makeDir(a));
    if (change == "rewrite")
        QVERIFY(writeBytes(a, withByteAt(content, 10000)));

    DuplicateSearch search(*table, QString());
    const std::atomic<bool> isStop {false};
    const DuplicateGroups found = search.run(isStop);
    QCOMPARE(namesOf(found), groups);
    verifyContents(found);
}

void TestDuplicates::cacheAnswersForUnchangedFiles()
{
    QTemporaryDir dir;
    // Files live in a subfolder, so the cache folder under dir is outside the scanned tree.
    const QByteArray root = realOf(QFile::encodeName(dir.path())) + "/files";
    QVERIFY(makeDir(root));
    const QByteArray content = pattern(20000);
    QVERIFY(writeBytes(root + "/a.bin", content) && writeBytes(root + "/b.bin", content)
            && writeBytes(root + "/c.bin", withByteAt(content, 5000)) && writeBytes(root + "/small-a", "tiny")
            && writeBytes(root + "/small-b", "tiny"));
    // A folder that is not there yet: made for the user alone.
    const QString cacheFile = dir.path() + "/cache/tarnwick/content-digests";
    const std::atomic<bool> isStop {false};
    const QList<Names> expected {{"a.bin", "b.bin"}, {"small-a", "small-b"}};

    DuplicateSearch first(*scan(root), cacheFile);
    first.setNow(later());
    QCOMPARE(namesOf(first.run(isStop)), expected);
    // The three 20000-byte files each count a first look and a full read, and the two tiny files
    // one read each: 3 + 3 + 2 = 8.
    QCOMPARE(first.filesOpened(), std::size_t(3 + 3 + 2));
    struct stat folder {};
    QVERIFY(::stat(QFile::encodeName(dir.path() + "/cache/tarnwick").constData(), &folder) == 0);
    // The cache folder that the search created must be readable, writable and searchable by its
    // owner only.
    QCOMPARE(folder.st_mode & 0777, mode_t(0700));

    DuplicateSearch again(*scan(root), cacheFile);
    again.setNow(later());
    const DuplicateGroups cached = again.run(isStop);
    QCOMPARE(namesOf(cached), expected);
    verifyContents(cached);
    // Zero opens and zero planned bytes mean every answer came from the cache.
    QCOMPARE(again.filesOpened(), std::size_t(0));
    QCOMPARE(again.bytesToRead(), quint64(0));

    // A touch makes the file another content as far as the cache knows: it
    // alone is looked at and read again.
    QVERIFY(setModified(root + "/b.bin", 1500000000));
    DuplicateSearch touched(*scan(root), cacheFile);
    touched.setNow(later());
    QCOMPARE(namesOf(touched.run(isStop)), expected);
    QCOMPARE(touched.filesOpened(), std::size_t(2));
    // Two opens and 2 × 4096 + 20000 = 28192 bytes.
    QCOMPARE(touched.bytesRead(), quint64(2 * 4096 + content.size()));

    // Another content of the same length, its modification time set back:
    // the change time still tells.
    struct stat before {};
    QVERIFY(::stat((root + "/a.bin").constData(), &before) == 0);
    QVERIFY(writeBytes(root + "/a.bin", withByteAt(content, 7)));
    // Access and modification times are put back to their values from before the write. The change
    // time cannot be set this way, so it stays new.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, (root + "/a.bin").constData(), times, 0) == 0);
    DuplicateSearch rewritten(*scan(root), cacheFile);
    rewritten.setNow(later());
    // a.bin now differs from b.bin, so only the small pair remains.
    QCOMPARE(namesOf(rewritten.run(isStop)), (QList<Names> {{"small-a", "small-b"}}));
}

void TestDuplicates::unusableCacheIsRebuilt_data()
{
    QTest::addColumn<QByteArray>("damage");

    QTest::newRow("cut short") << QByteArray("truncate");
    QTest::newRow("one byte of a digest changed") << QByteArray("flip");
    QTest::newRow("another program's file") << QByteArray("foreign");
    QTest::newRow("empty") << QByteArray("empty");
    // Opened as a file, a pipe would hold the search until someone wrote to it.
    QTest::newRow("a pipe in its place") << QByteArray("pipe");
}

void TestDuplicates::unusableCacheIsRebuilt()
{
    QFETCH(QByteArray, damage);
    QTemporaryDir dir;
    const QByteArray root = realOf(QFile::encodeName(dir.path())) + "/files";
    QVERIFY(makeDir(root));
    const QByteArray content = pattern(20000);
    QVERIFY(writeBytes(root + "/a.bin", content) && writeBytes(root + "/b.bin", content)
            && writeBytes(root + "/c.bin", withByteAt(content, 100)));
    const QString cacheFile = dir.path() + "/content-digests";
    const QByteArray cachePath = QFile::encodeName(cacheFile);
    const std::atomic<bool> isStop {false};
    {
        // The braces end the first search before its cache file is read back.
        DuplicateSearch first(*scan(root), cacheFile);
        first.setNow(later());
        QCOMPARE(namesOf(first.run(isStop)), (QList<Names> {{"a.bin", "b.bin"}}));
    }
    QByteArray bytes = readFile(cachePath);
    QVERIFY(bytes.size() > 64);
    if (damage == "truncate")
        bytes.chop(40);
    if (damage == "flip") // within the first entry's digest
        bytes[24 + 64 + 3] = char(bytes[24 + 64 + 3] ^ 1);
    if (damage == "foreign")
        bytes = "[Desktop Entry]\nName=not ours\n";
    if (damage == "empty")
        bytes.clear();
    if (damage == "pipe")
        QVERIFY(::unlink(cachePath.constData()) == 0 && ::mkfifo(cachePath.constData(), 0600) == 0);
    else
        QVERIFY(writeBytes(cachePath, bytes));

    DuplicateSearch damaged(*scan(root), cacheFile);
    damaged.setNow(later());
    const DuplicateGroups found = damaged.run(isStop);
    QCOMPARE(namesOf(found), (QList<Names> {{"a.bin", "b.bin"}}));
    verifyContents(found);
    // a.bin, b.bin and c.bin each get a first look. c.bin differs at byte 100, and only a.bin and
    // b.bin get a full read: 3 + 2 opens.
    QCOMPARE(damaged.filesOpened(), std::size_t(3 + 2));

    DuplicateSearch rebuilt(*scan(root), cacheFile);
    rebuilt.setNow(later());
    QCOMPARE(namesOf(rebuilt.run(isStop)), (QList<Names> {{"a.bin", "b.bin"}}));
    // No opens here, so the run over the damaged cache left a usable one behind.
    QCOMPARE(rebuilt.filesOpened(), std::size_t(0));
}

void TestDuplicates::filesChangedJustBeforeAreNotKept()
{
    QTemporaryDir dir;
    const QByteArray root = realOf(QFile::encodeName(dir.path())) + "/files";
    QVERIFY(makeDir(root) && smallEqualFiles(root));
    const QString cacheFile = dir.path() + "/content-digests";
    const std::atomic<bool> isStop {false};
    const QList<Names> expected {{"a.txt", "b.txt"}};

    // Written a moment ago: another write within the file system's clock
    // tick could leave the same times, so nothing is kept.
    for (int round = 0; round < 2; ++round) {
        DuplicateSearch justWritten(*scan(root), cacheFile);
        QCOMPARE(namesOf(justWritten.run(isStop)), expected);
        QCOMPARE(justWritten.filesOpened(), std::size_t(2));
    }
    // With a later time the files count as settled. They are still read, since nothing was kept
    // before, but their digests are now stored.
    DuplicateSearch settled(*scan(root), cacheFile);
    settled.setNow(later());
    QCOMPARE(namesOf(settled.run(isStop)), expected);
    QCOMPARE(settled.filesOpened(), std::size_t(2));
    // No setNow and no opens: a digest kept earlier answers even at the real current time.
    DuplicateSearch cached(*scan(root), cacheFile);
    QCOMPARE(namesOf(cached.run(isStop)), expected);
    QCOMPARE(cached.filesOpened(), std::size_t(0));
}

void TestDuplicates::readsFilesOfOtherUsers()
{
#if defined(__SANITIZE_THREAD__)
    // A thread started in a forked child may get the id of one of the
    // parent's, which the sanitizer still counts as alive, and it gives up.
    QSKIP("ThreadSanitizer cannot follow the threads a search starts in a forked child");
#endif
    QTemporaryDir dir;
    const QByteArray root = realOf(QFile::encodeName(dir.path()));
    // 0755 lets another user enter and list the folder.
    QVERIFY(::chmod(root.constData(), 0755) == 0);
    QVERIFY(equalContentOtherNamesAndDates(root));
    const auto table = scan(root);
    DuplicateSearch search(*table, QString());
    // As root the search runs as another user, who may read the files but
    // not keep their access times.
    const int groups = runUnprivileged([&] {
        const std::atomic<bool> isStop {false};
        const DuplicateGroups found = search.run(isStop);
        return found.groups().size() == 1 && found.groups().front().copies.size() == 2 ? 1 : 0;
    });
    QCOMPARE(groups, 1);
}

void TestDuplicates::stopAnswersNoGroups()
{
    QTemporaryDir dir;
    const QByteArray root = realOf(QFile::encodeName(dir.path()));
    QVERIFY(equalContentOtherNamesAndDates(root) && smallEqualFiles(root));
    const QString cacheFile = dir.path() + "/content-digests";
    const auto table = scan(root);

    DuplicateSearch stopped(*table, cacheFile);
    // With the flag already set, the run answers no groups and opens no file.
    const std::atomic<bool> isStop {true};
    QVERIFY(stopped.run(isStop).isEmpty());
    QCOMPARE(stopped.filesOpened(), std::size_t(0));

    // A fresh search over the same table, not stopped, finds both groups.
    DuplicateSearch whole(*table, cacheFile);
    const std::atomic<bool> goOn {false};
    QCOMPARE(whole.run(goOn).groups().size(), std::size_t(2));
}

void TestDuplicates::cacheFileFollowsXdg_data()
{
    QTest::addColumn<QByteArray>("cacheHome");
    QTest::addColumn<QString>("file");

    // An absolute XDG_CACHE_HOME is used as it stands. An unset or relative one falls back to HOME
    // plus .cache.
    QTest::newRow("set") << QByteArray("/srv/cache") << QStringLiteral("/srv/cache/tarnwick/content-digests");
    QTest::newRow("unset") << QByteArray() << QStringLiteral("/home/someone/.cache/tarnwick/content-digests");
    QTest::newRow("relative") << QByteArray("cache") << QStringLiteral("/home/someone/.cache/tarnwick/content-digests");
}

void TestDuplicates::cacheFileFollowsXdg()
{
    QFETCH(QByteArray, cacheHome);
    QFETCH(QString, file);
    const QByteArray home = qgetenv("HOME");
    const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
    // Whether the variable was set is kept apart from its value, so an unset variable is unset
    // again instead of being left empty.
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    qputenv("HOME", "/home/someone");
    if (cacheHome.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", cacheHome);
    const QString found = DuplicateSearch::defaultCacheFile();
    // The environment is restored before the compare, since a failing QCOMPARE returns from the
    // test and would otherwise leave the fake HOME for later tests.
    qputenv("HOME", home);
    if (hadXdg)
        qputenv("XDG_CACHE_HOME", xdg);
    else
        qunsetenv("XDG_CACHE_HOME");
    QCOMPARE(found, file);
}

// Runs the slots under a QCoreApplication. The moc output is included because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestDuplicates)
#include "tst_duplicates.moc"
