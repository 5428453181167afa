/*
 * Exercises trashing end to end on real folders: single Trash::trashPath calls, Trash::Batch, the
 * CleanupJob that drives them and the tarnwick-clean tool. Before each test function, init makes a
 * fresh numbered folder and points XDG_DATA_HOME into it, so the home trash lies under the
 * temporary directory. Each test builds items below m_root, trashes them, then checks files/,
 * info/, directorysizes and the percent-encoded Path and DeletionDate fields of each record. Tests
 * that mount a tmpfs, or that hand a record to another user, skip when they cannot do so. Names
 * that are not UTF-8 are unlinked by hand at the end of their test.
 */
#include "cleanup/CleanupJob.h"
#include "fileops/FileOpFailure.h"
#include "fileops/PathNames.h"
#include "fileops/ScannedItem.h"
#include "fileops/Trash.h"

#include "DeepChains.h"
#include "TestMounts.h"
#include "TestSupport.h"

#include <QDir>
#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnwick;

using namespace TestSupport;

namespace {

// Reads the record trashing writes for a name: info/<name>.trashinfo under the given trash folder.
QByteArray infoOf(const QByteArray &trash, const QByteArray &name)
{
    return readFile(trash + "/info/" + name + ".trashinfo");
}

// The value of key in a trash record; empty when the line is missing.
QByteArray field(const QByteArray &info, const QByteArray &key)
{
    // Only the first line starting with "key=" counts, so a duplicated key yields its first value.
    for (const QByteArray &line : info.split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return {};
}

QStringList namesIn(const QByteArray &folder)
{
    // Hidden and system entries are listed too, so dot-names such as .config or a leftover note
    // are never missed; "." and ".." are left out.
    QStringList names = QDir(QFile::decodeName(folder))
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Sorted so lists can be compared with QCOMPARE whatever order the folder returns.
    names.sort();
    return names;
}

} // namespace

class TestTrash : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void recordKeepsPathAndDate_data();
    void recordKeepsPathAndDate();
    void sameNamesGetTheirOwnPlaces_data();
    void sameNamesGetTheirOwnPlaces();
    void leftoverNamesAreNeverReplaced();
    void foldersKeepDirectorySizesCurrent();
    void unwritableTrashLeavesTheItem();
    void changedItemIsRefused_data();
    void changedItemIsRefused();
    void otherFileSystemUsesItsOwnTrash_data();
    void otherFileSystemUsesItsOwnTrash();
    void deepItemUsesTheTrashAtTheTop();
    void jobCreditsNothing();
    void toolTrashes();
    void batchTrashesEveryItemInOrder_data();
    void batchTrashesEveryItemInOrder();
    void batchOfFoldersKeepsOneSizeLineEach();
    void batchSeesAMountMadeMeanwhile();
    void failedMoveTakesBackOnlyItsRecord_data();
    void failedMoveTakesBackOnlyItsRecord();
    void stoppedBatchLeavesNoRecords_data();
    void stoppedBatchLeavesNoRecords();
    void recordsOfAKilledBatchAreSweptWithCare_data();
    void recordsOfAKilledBatchAreSweptWithCare();

private:
    // Outlives every test function; init carves a numbered subfolder out of it each time, so one
    // test's trash never leaks into the next.
    QTemporaryDir m_dir;
    QByteArray m_root;  // items live below it
    QByteArray m_trash; // the home trash
};

void TestTrash::init()
{
    QVERIFY(m_dir.isValid());
    // init runs before each test function and each data row, so the counter gives every run its
    // own base, e.g. <tmp>/1, then <tmp>/2.
    static int run = 0;
    const QByteArray base = QFile::encodeName(m_dir.path()) + "/" + QByteArray::number(++run);
    m_root = base + "/items";
    QVERIFY(QDir().mkpath(QFile::decodeName(m_root)));
    // Trash::homeTrash is expected to follow XDG_DATA_HOME; the QCOMPARE below fails the test at
    // once if the home trash would land outside the temporary folder.
    qputenv("XDG_DATA_HOME", base + "/data");
    m_trash = Trash::homeTrash();
    QCOMPARE(m_trash, base + "/data/Trash");
}

void TestTrash::recordKeepsPathAndDate_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("encoded");
    // Each row pairs a file name with how it must appear in the Path field: a space becomes %20, a
    // percent sign %25, and any byte that is not plain ASCII is written as %XX in upper case.
    QTest::newRow("plain") << QByteArray("notes.txt") << QByteArray("notes.txt");
    QTest::newRow("space") << QByteArray("my notes.txt") << QByteArray("my%20notes.txt");
    QTest::newRow("percent") << QByteArray("100%.txt") << QByteArray("100%25.txt");
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9.txt") << QByteArray("caf%E9.txt");
    QTest::newRow("UTF-8") << QByteArray("\xe6\x96\x87.txt") << QByteArray("%E6%96%87.txt");
}

void TestTrash::recordKeepsPathAndDate()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, encoded);
    // The space in "sub dir" checks that folders on the way are encoded as well as the file name.
    QVERIFY(makeDir(m_root + "/sub dir"));
    const QByteArray path = m_root + "/sub dir/" + name;
    QVERIFY(writeFile(path, 100, 'k'));

    // ScannedItem::ofPath takes its identity from the item as it is now, so nothing changes
    // between scan and trash here.
    const FileOpResult result = Trash::trashPath(ScannedItem::ofPath(path));
    QVERIFY2(result.ok(), qPrintable(result.message));
    QVERIFY(!exists(path));
    QCOMPARE(readFile(m_trash + "/files/" + name), QByteArray(100, 'k'));
    const QByteArray info = infoOf(m_trash, name);
    QVERIFY(info.startsWith("[Trash Info]\n"));
    // The home trash keeps the whole path, every folder on the way encoded too.
    QCOMPARE(field(info, "Path"), Trash::encodedPath(realOf(m_root)) + "/sub%20dir/" + encoded);
    // Decoding the field must give back the exact bytes of the real path, whatever encoding the
    // name had.
    QCOMPARE(QByteArray::fromPercentEncoding(field(info, "Path")), realOf(m_root) + "/sub dir/" + name);
    const QString date = QString::fromLatin1(field(info, "DeletionDate"));
    // DeletionDate must be local time in the form YYYY-MM-DDThh:mm:ss, with no zone suffix and no
    // fractions.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")).match(date).hasMatch(),
             qPrintable(date));
    // An hour of slack tolerates a slow run while still catching a date that is far off or in
    // another zone.
    QVERIFY(qAbs(QDateTime::fromString(date, Qt::ISODate).secsTo(QDateTime::currentDateTime())) < 3600);
    // QTemporaryDir cannot remove a name that is not UTF-8.
    ::unlink((m_trash + "/files/" + name).constData());
    ::unlink((m_trash + "/info/" + name + ".trashinfo").constData());
}

void TestTrash::sameNamesGetTheirOwnPlaces_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("second");
    // The first item keeps its name; the second gets ".2" before the extension, or at the end when
    // there is none; a leading dot alone does not count as an extension, as in ".config.2".
    QTest::newRow("no extension") << QByteArray("a") << QByteArray("a.2");
    QTest::newRow("extension") << QByteArray("report.pdf") << QByteArray("report.2.pdf");
    QTest::newRow("hidden") << QByteArray(".config") << QByteArray(".config.2");
    // 250 n plus ".txt" is 254 bytes; the second name keeps 239 n so that "n…n.2.txt" is 245
    // bytes, and with ".trashinfo" the record name is 255, which is NAME_MAX.
    QTest::newRow("long") << QByteArray(250, 'n') + ".txt" << QByteArray(239, 'n') + ".2.txt";
    // 125 two-byte sequences are 250 bytes; 121 of them (242 bytes) plus ".2" give 244, because
    // cutting to 245 would split a sequence in half.
    QTest::newRow("long UTF-8") << QByteArray("\xc3\xa9").repeated(125) << QByteArray("\xc3\xa9").repeated(121) + ".2";
    // Bytes that are not UTF-8 are cut at any byte: 243 plus ".2" is 245, and with ".trashinfo"
    // exactly NAME_MAX.
    QTest::newRow("long, not UTF-8") << QByteArray(250, '\x80') << QByteArray(243, '\x80') + ".2";
}

void TestTrash::sameNamesGetTheirOwnPlaces()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, second);
    QVERIFY(makeDir(m_root + "/one"));
    QVERIFY(makeDir(m_root + "/two"));
    QVERIFY(writeFile(m_root + "/one/" + name, 1, '1'));
    QVERIFY(writeFile(m_root + "/two/" + name, 2, '2'));

    QVERIFY(Trash::trashPath(ScannedItem::ofPath(m_root + "/one/" + name)).ok());
    const FileOpResult result = Trash::trashPath(ScannedItem::ofPath(m_root + "/two/" + name));
    QVERIFY2(result.ok(), qPrintable(result.message));

    // trashNameOf(name, 1) is the name the first item got; for long names it is shortened too,
    // which the next checks confirm.
    const QByteArray first = Trash::trashNameOf(name, 1);
    QCOMPARE(Trash::trashNameOf(name, 2), second);
    // sizeof counts the terminating NUL, hence the minus one: the record name of the first item
    // must also fit in one directory entry.
    QVERIFY(first.size() + qsizetype(sizeof(".trashinfo") - 1) <= NAME_MAX);
    QCOMPARE(readFile(m_trash + "/files/" + first), QByteArray("1"));
    QCOMPARE(readFile(m_trash + "/files/" + second), QByteArray("22"));
    // Each record points back to its own folder, so the two same-named items can be told apart on
    // restore.
    QVERIFY(QByteArray::fromPercentEncoding(field(infoOf(m_trash, first), "Path")).endsWith("/one/" + name));
    QVERIFY(QByteArray::fromPercentEncoding(field(infoOf(m_trash, second), "Path")).endsWith("/two/" + name));
    // QTemporaryDir cannot remove a name that is not UTF-8.
    for (const QByteArray &trashed : {first, second}) {
        ::unlink((m_trash + "/files/" + trashed).constData());
        ::unlink((m_trash + "/info/" + trashed + ".trashinfo").constData());
    }
}

void TestTrash::leftoverNamesAreNeverReplaced()
{
    // A name in files/ without a record (another program died halfway) and a
    // record without its item both stay as they are.
    QVERIFY(QDir().mkpath(QFile::decodeName(m_trash + "/files")));
    QVERIFY(QDir().mkpath(QFile::decodeName(m_trash + "/info")));
    // files/b has no record and info/b.2.trashinfo has no item; both must block their names.
    QVERIFY(writeFile(m_trash + "/files/b", 3, 'o'));
    QVERIFY(writeFile(m_trash + "/info/b.2.trashinfo", 4, 'i'));
    QVERIFY(writeFile(m_root + "/b", 5, 'n'));

    const FileOpResult result = Trash::trashPath(ScannedItem::ofPath(m_root + "/b"));
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(readFile(m_trash + "/files/b"), QByteArray(3, 'o'));
    QCOMPARE(readFile(m_trash + "/info/b.2.trashinfo"), QByteArray(4, 'i'));
    // The new item skips "b" (taken in files/) and "b.2" (taken in info/) and lands at "b.3".
    QCOMPARE(readFile(m_trash + "/files/b.3"), QByteArray(5, 'n'));
    QCOMPARE(namesIn(m_trash + "/info"), (QStringList{"b.2.trashinfo", "b.3.trashinfo"}));
}

void TestTrash::foldersKeepDirectorySizesCurrent()
{
    // The trash folder must exist before a stale directorysizes file can be planted in it.
    QVERIFY(QDir().mkpath(QFile::decodeName(m_trash)));
    // A line of a folder no longer in the Trash goes at the next write.
    {
        QFile sizes(QFile::decodeName(m_trash + "/directorysizes"));
        QVERIFY(sizes.open(QIODevice::WriteOnly));
        // A line in the format size, mtime, encoded name, for a folder that is not in files/.
        sizes.write("4096 1600000000 gone\n");
    }
    for (const QByteArray &folder : {QByteArray("first"), QByteArray("big folder")}) {
        QVERIFY(makeDir(m_root + "/" + folder));
        QVERIFY(makeDir(m_root + "/" + folder + "/inner"));
        // Random bytes: a compressing file system keeps them at full size.
        QByteArray data(300000, '\0');
        // fillRange fills whole 32-bit words: 300000 bytes make 75000 of them.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
        QFile file(QFile::decodeName(m_root + "/" + folder + "/inner/data"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
        file.close();
        // A link to the root inside the folder: had the size walk followed it, the total would be
        // far above the 400000 bound checked below.
        QVERIFY(::symlink("/", (m_root + "/" + folder + "/link").constData()) == 0);
        const FileOpResult result = Trash::trashPath(ScannedItem::ofPath(m_root + "/" + folder));
        QVERIFY2(result.ok(), qPrintable(result.message));
    }

    const QList<QByteArray> lines = readFile(m_trash + "/directorysizes").trimmed().split('\n');
    // Two lines: one per trashed folder, with the stale "gone" line dropped.
    QCOMPARE(lines.size(), 2);
    QStringList names;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        QCOMPARE(fields.size(), 3);
        // The third field is percent-encoded, so "big folder" is stored as big%20folder.
        const QByteArray name = QByteArray::fromPercentEncoding(fields[2]);
        names << QString::fromUtf8(fields[2]);
        struct stat info;
        QCOMPARE(::stat((m_trash + "/info/" + name + ".trashinfo").constData(), &info), 0);
        // The middle field must equal the mtime of the folder's own record in info/.
        QCOMPARE(fields[1].toLongLong(), qint64(info.st_mtime));
        // What du -B1 counts: at least the data, a few blocks more.
        QVERIFY2(fields[0].toLongLong() >= 300000 && fields[0].toLongLong() < 400000, fields[0].constData());
    }
    names.sort();
    QCOMPARE(names, (QStringList{"big%20folder", "first"}));
    // The link is moved with its folder, not followed or dropped.
    QVERIFY(exists(m_trash + "/files/first/link"));
}

void TestTrash::unwritableTrashLeavesTheItem()
{
    // Root passes permission bits, so the trashing runs as "nobody".
    QVERIFY(QDir().mkpath(QFile::decodeName(m_trash + "/files")));
    QVERIFY(QDir().mkpath(QFile::decodeName(m_trash + "/info")));
    QVERIFY(writeFile(m_root + "/keep.txt", 10));
    // The whole tree goes to kNobody so that the unprivileged child owns the item and only the
    // modes set below stand in its way.
    chownTree(QFile::encodeName(m_dir.path()), kNobody);
    QCOMPARE(::chmod((m_trash + "/info").constData(), 0555), 0);
    QCOMPARE(::chmod((m_trash + "/files").constData(), 0555), 0);
    // Restores write access when the test ends, so QTemporaryDir can remove the folders even after
    // a failed check.
    const auto writable = qScopeGuard([&] {
        ::chmod((m_trash + "/info").constData(), 0755);
        ::chmod((m_trash + "/files").constData(), 0755);
    });

    const ScannedItem item = ScannedItem::ofPath(m_root + "/keep.txt");
    // runUnprivileged hands back the int the lambda returns, here the errno-style code of the
    // trashing.
    const int error = runUnprivileged([&] { return Trash::trashPath(item).errorCode; });
    QCOMPARE(error, EACCES);
    QVERIFY(exists(m_root + "/keep.txt"));
    // Both folders stay empty: a refused trashing leaves no record behind.
    QVERIFY(namesIn(m_trash + "/files").isEmpty());
    QVERIFY(namesIn(m_trash + "/info").isEmpty());

    // A record could be written, the item could not go: the record goes again.
    QCOMPARE(::chmod((m_trash + "/info").constData(), 0755), 0);
    const int second = runUnprivileged([&] { return Trash::trashPath(item).errorCode; });
    QCOMPARE(second, EACCES);
    QVERIFY(exists(m_root + "/keep.txt"));
    // The record written for the failed move must be removed again.
    QVERIFY(namesIn(m_trash + "/info").isEmpty());
}

void TestTrash::changedItemIsRefused_data()
{
    QTest::addColumn<bool>("viaLink");
    QTest::newRow("another item at the name") << false;
    QTest::newRow("a link on the way") << true;
}

void TestTrash::changedItemIsRefused()
{
    QFETCH(bool, viaLink);
    QVERIFY(makeDir(m_root + "/sub"));
    QVERIFY(writeFile(m_root + "/sub/f", 7));
    ScannedItem item = ScannedItem::ofPath(m_root + "/sub/f");
    // With root and relativePath set, the trashing walks down from the root rather than trusting
    // the full path as a string.
    item.root = m_root;
    item.relativePath = "sub/f";
    if (viaLink) {
        QVERIFY(::rename((m_root + "/sub").constData(), (m_root + "/moved").constData()) == 0);
        // The path now resolves through a symlink to the same file; the item must still be
        // refused.
        QVERIFY(::symlink("moved", (m_root + "/sub").constData()) == 0);
    } else {
        // The old item keeps its inode, so the new one cannot get it.
        QVERIFY(::rename((m_root + "/sub/f").constData(), (m_root + "/sub/old").constData()) == 0);
        QVERIFY(writeFile(m_root + "/sub/f", 8));
    }

    const FileOpResult result = Trash::trashPath(item);
    // Both cases fail with kChangedSinceScan and report the path as scanned.
    QCOMPARE(result.errorCode, FileOpFailure::kChangedSinceScan);
    QCOMPARE(result.path, m_root + "/sub/f");
    // The original item stays where it now is: at moved/f via the link, or, in the rename case,
    // sub/f is the new file that was refused.
    QVERIFY(exists(m_root + (viaLink ? "/moved/f" : "/sub/f")));
    // info/ may never have been made; if it was, it must hold no record.
    QVERIFY(!exists(m_trash + "/info") || namesIn(m_trash + "/info").isEmpty());
}

void TestTrash::otherFileSystemUsesItsOwnTrash_data()
{
    QTest::addColumn<QByteArray>("prepared"); // what the volume's top holds first
    QTest::addColumn<QByteArray>("trash");    // below the top; empty: refused
    const QByteArray uid = QByteArray::number(::getuid());
    // Expected trash location below the volume top, per case: a per-user .Trash-<uid> by default,
    // <uid> inside a shared .Trash only when that is a real folder with the sticky bit, and an
    // empty value when the own name is taken by a file, so the trashing must fail.
    QTest::newRow("nothing yet") << QByteArray() << ".Trash-" + uid;
    QTest::newRow("shared .Trash with sticky bit") << QByteArray("sticky") << ".Trash/" + uid;
    QTest::newRow("shared .Trash without sticky bit") << QByteArray("plain") << ".Trash-" + uid;
    QTest::newRow("shared .Trash is a link") << QByteArray("link") << ".Trash-" + uid;
    QTest::newRow("own trash name is a file") << QByteArray("file") << QByteArray();
}

void TestTrash::otherFileSystemUsesItsOwnTrash()
{
    QFETCH(QByteArray, prepared);
    QFETCH(QByteArray, trash);
    if (::geteuid() != 0)
        QSKIP("mounting a second file system needs root");
    const QByteArray top = PathNames::parentOf(m_root) + "/vol";
    QVERIFY(makeDir(top));
    // A tmpfs is a separate file system, so the home trash cannot take the item by a plain rename.
    if (::mount("tarnwick-test", top.constData(), "tmpfs", 0, "size=8m") != 0)
        QSKIP("cannot mount a tmpfs here");
    // MNT_DETACH lets the unmount succeed even if something below is still open when the scope
    // ends.
    const auto unmount = qScopeGuard([&] { ::umount2(top.constData(), MNT_DETACH); });

    const QByteArray uid = QByteArray::number(::getuid());
    if (prepared == "sticky" || prepared == "plain") {
        QVERIFY(makeDir(top + "/.Trash"));
        // 01777 is world-writable with the sticky bit; 0777 lacks the sticky bit and must make the
        // shared folder unusable.
        QCOMPARE(::chmod((top + "/.Trash").constData(), prepared == "sticky" ? 01777 : 0777), 0);
    } else if (prepared == "link") {
        QVERIFY(makeDir(top + "/elsewhere"));
        QCOMPARE(::chmod((top + "/elsewhere").constData(), 01777), 0);
        // A .Trash that is a symlink must not be used, even though its target is sticky.
        QCOMPARE(::symlink("elsewhere", (top + "/.Trash").constData()), 0);
    } else if (prepared == "file") {
        QVERIFY(writeFile(top + "/.Trash-" + uid));
    }
    QVERIFY(makeDir(top + "/Down loads"));
    // A space in the folder and a percent sign in the file test the encoding of the relative path:
    // "Down%20loads/x%25y".
    QVERIFY(writeFile(top + "/Down loads/x%y", 1000, 'v'));

    const FileOpResult result = Trash::trashPath(ScannedItem::ofPath(top + "/Down loads/x%y"));
    if (trash.isEmpty()) {
        QVERIFY(!result.ok());
        QCOMPARE(readFile(top + "/Down loads/x%y"), QByteArray(1000, 'v'));
        // Refusal must not fall back to the home trash, since crossing file systems would turn the
        // move into a copy.
        QVERIFY(!exists(m_trash + "/files")); // never the home trash: that would be a copy
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.message));
    QVERIFY(!exists(top + "/Down loads/x%y"));
    QCOMPARE(readFile(top + "/" + trash + "/files/x%y"), QByteArray(1000, 'v'));
    // Relative to the top, so the record still holds when the volume is
    // mounted elsewhere.
    QCOMPARE(field(infoOf(top + "/" + trash, "x%y"), "Path"), QByteArray("Down%20loads/x%25y"));
    struct stat sb;
    QCOMPARE(::lstat((top + "/" + trash).constData(), &sb), 0);
    // lstat checks the trash folder itself, not a link target; it is created private to the user,
    // mode 0700.
    QCOMPARE(sb.st_mode & 07777, 0700u);
    QVERIFY(!exists(m_trash + "/files"));
    if (prepared == "link")
        QVERIFY(namesIn(top + "/elsewhere").isEmpty());
}

void TestTrash::deepItemUsesTheTrashAtTheTop()
{
    const QByteArray top = PathNames::parentOf(m_root) + "/vol";
    QVERIFY(makeDir(top));
    TestMounts::Mount volume;
    if (!volume.tmpfs(top, "size=8m"))
        QSKIP(qPrintable(volume.why()));
    // Deeper than one path the kernel names: the top of the file system
    // must still be found, not the folder the item is in.
    const QByteArray name(200, 'd');
    constexpr int kLevels = 25;
    // makeChain hands back a descriptor of the deepest folder, or a negative value on failure; the
    // file is made relative to it.
    const int deepest = DeepChains::makeChain(top, name, kLevels);
    QVERIFY(deepest >= 0);
    const int file = ::openat(deepest, "f", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    QVERIFY(file >= 0);
    QCOMPARE(::write(file, "deep", 4), ssize_t(4));
    ::close(file);
    struct stat sb;
    QCOMPARE(::fstatat(deepest, "f", &sb, AT_SYMLINK_NOFOLLOW), 0);
    QByteArray relative;
    for (int i = 0; i < kLevels; ++i)
        relative += name + '/';
    relative += 'f';
    // The item is described by root, relative path, device and inode from fstatat, since ofPath
    // cannot take a path this long.
    ScannedItem item{top, relative, quint64(sb.st_dev), quint64(sb.st_ino), std::nullopt};
    // ctime in nanoseconds lets the trashing see whether the item changed since this snapshot.
    item.changeNs = qint64(sb.st_ctim.tv_sec) * 1000000000 + sb.st_ctim.tv_nsec;

    const FileOpResult result = Trash::trashPath(item);
    // The trash must be found at the top of the tmpfs; a .Trash-<uid> beside the file would mean
    // the search stopped at the item's own folder.
    const bool hiddenBeside = ::faccessat(deepest, (".Trash-" + QByteArray::number(::getuid())).constData(), F_OK,
                                          AT_SYMLINK_NOFOLLOW)
                              == 0;
    const bool left = ::faccessat(deepest, "f", F_OK, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(deepest);
    QVERIFY2(!hiddenBeside, "a trash made inside the item's folder, where no file manager looks");
    QVERIFY2(result.ok(), qPrintable(result.message));
    QVERIFY(!left);
    const QByteArray trash = top + "/.Trash-" + QByteArray::number(::getuid());
    QCOMPARE(readFile(trash + "/files/f"), QByteArray("deep"));
    // The record keeps the path relative to the volume top, all 25 levels of it.
    QCOMPARE(field(infoOf(trash, "f"), "Path"), relative);
}

void TestTrash::jobCreditsNothing()
{
    std::vector<CleanupItem> items;
    for (const QByteArray &name : {QByteArray("a.jpg"), QByteArray("b.mp3"), QByteArray("gone")}) {
        const QByteArray path = m_root + "/" + name;
        QVERIFY(writeFile(path, 5000));
        CleanupItem item;
        item.item = ScannedItem::ofPath(path);
        // Size and type are given so the job could credit bytes; trashing must still credit none.
        item.size = 5000;
        item.fileType = 1;
        items.push_back(item);
    }
    // The third item is gone before the job runs, so its outcome must be a failure.
    QVERIFY(::unlink((m_root + "/gone").constData()) == 0);
    CleanupJob job(CleanupJob::Action::Trash, items);
    // Never set, so the job runs every item.
    const std::atomic<bool> isStop{false};
    job.run(isStop);
    // Outcomes come back in the order the items were given.
    const std::vector<CleanupJob::Outcome> outcomes = job.takeFinished();
    QCOMPARE(outcomes.size(), std::size_t(3));
    QVERIFY(outcomes[0].result.ok());
    QVERIFY(outcomes[1].result.ok());
    // Trashing what is no longer there is not done: nothing went to the Trash.
    QCOMPARE(outcomes[2].result.errorCode, ENOENT);
    // Every entry of freedBytes stays zero: moving to the Trash frees nothing.
    QCOMPARE(job.freedBytes(outcomes), (std::array<qint64, 7>{}));
    QCOMPARE(namesIn(m_trash + "/files"), (QStringList{"a.jpg", "b.mp3"}));
}

void TestTrash::toolTrashes()
{
    const QString tool = toolPath("tarnwick-clean");
    if (!QFile::exists(tool))
        QSKIP("tarnwick-clean is not built");
    const QByteArray config = QFile::encodeName(m_dir.path()) + "/config";
    const QByteArray folder = m_root + "/Downloads";
    QVERIFY(makeDir(folder));
    QVERIFY(writeFile(folder + "/thing.qqq", 200000));
    QVERIFY(writeFile(folder + "/keep.pdf", 10));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QFile::decodeName(config));

    const auto run = [&](const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(tool, arguments);
        // Waits up to two minutes; a hang shows up as a failed status below.
        process.waitForFinished(120000);
        // Output and errors are joined so a failure message shows everything the tool printed.
        return std::make_pair(process.exitCode(), process.readAllStandardOutput() + process.readAllStandardError());
    };
    const auto [misuse, misuseText] = run({"--trash", "--delete", "--yes", "--category", "Other", QFile::decodeName(folder)});
    // --trash together with --delete is a usage error: exit status 2, with nothing moved.
    QCOMPARE(misuse, 2);
    const auto [status, text] = run({"--trash", "--yes", "--category", "Other", QFile::decodeName(folder)});
    QVERIFY2(status == 0, text.constData());
    // Only thing.qqq is counted, since the Other category must not take keep.pdf.
    QVERIFY2(text.contains("Moved 1 item") && text.contains("to the Trash"), text.constData());
    QCOMPARE(readFile(m_trash + "/files/thing.qqq").size(), 200000);
    QVERIFY(exists(m_trash + "/info/thing.qqq.trashinfo"));
    QVERIFY(exists(folder + "/keep.pdf"));
    // Nothing is credited: the tally stays as it was, here not even written.
    QVERIFY(!exists(config + "/tarnwick/defaults.json")
            || !readFile(config + "/tarnwick/defaults.json").contains("200000"));
}

void TestTrash::batchTrashesEveryItemInOrder_data()
{
    QTest::addColumn<QByteArrayList>("items");    // below the root, in the order added
    QTest::addColumn<QByteArrayList>("leftovers"); // in files/ before, without records
    QTest::addColumn<QByteArrayList>("places");   // in files/, per item
    QByteArrayList many;
    // 300 distinct names: a batch larger than a handful must keep every tag and order.
    for (int i = 0; i < 300; ++i)
        many << "f" + QByteArray::number(i) + ".txt";
    QTest::newRow("many files") << many << QByteArrayList() << many;
    QTest::newRow("one name from three folders")
        << QByteArrayList{"one/x.txt", "two/x.txt", "three/x.txt"} << QByteArrayList()
        << QByteArrayList{"x.txt", "x.2.txt", "x.3.txt"};
    // The leftovers "b" and "b.2" block those names, so the items get "b.3" and "b.4", while "c"
    // keeps its own name.
    QTest::newRow("names left in files/") << QByteArrayList{"b", "one/b", "c"} << QByteArrayList{"b", "b.2"}
                                          << QByteArrayList{"b.3", "b.4", "c"};
}

void TestTrash::batchTrashesEveryItemInOrder()
{
    QFETCH(QByteArrayList, items);
    QFETCH(QByteArrayList, leftovers);
    QFETCH(QByteArrayList, places);
    QVERIFY(QDir().mkpath(QFile::decodeName(m_trash + "/files")));
    for (const QByteArray &leftover : leftovers)
        QVERIFY(writeFile(m_trash + "/files/" + leftover, 1, 'o'));
    for (qsizetype i = 0; i < items.size(); ++i) {
        QVERIFY(QDir().mkpath(QFile::decodeName(PathNames::parentOf(m_root + "/" + items[i]))));
        // Sizes 10, 11, 12, … let each placed file be matched to its item by length.
        QVERIFY(writeFile(m_root + "/" + items[i], 10 + i));
    }

    Trash::Batch batch;
    for (qsizetype i = 0; i < items.size(); ++i)
        batch.add(std::size_t(i), ScannedItem::ofPath(m_root + "/" + items[i]));
    // size() counts items added and not yet flushed.
    QCOMPARE(batch.size(), std::size_t(items.size()));
    std::vector<std::pair<std::size_t, FileOpResult>> outcomes;
    // The callback gets each item's tag and result; returning true lets the flush go on to the
    // next item.
    batch.flush([&](std::size_t tag, FileOpResult result) {
        outcomes.emplace_back(tag, std::move(result));
        return true;
    });
    // A flushed batch is empty again.
    QCOMPARE(batch.size(), std::size_t(0));

    QCOMPARE(outcomes.size(), std::size_t(items.size()));
    QStringList records;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto &[tag, result] = outcomes[std::size_t(i)];
        // Results arrive in the order items were added, each with its own tag.
        QCOMPARE(tag, std::size_t(i));
        QVERIFY2(result.ok(), qPrintable(result.message));
        QVERIFY(!exists(m_root + "/" + items[i]));
        // placedAt and trashInfoPath report where the item and its record ended up, names already
        // made unique.
        QCOMPARE(result.placedAt, m_trash + "/files/" + places[i]);
        QCOMPARE(readFile(result.placedAt).size(), 10 + i);
        QCOMPARE(result.trashInfoPath, m_trash + "/info/" + places[i] + ".trashinfo");
        QCOMPARE(QByteArray::fromPercentEncoding(field(readFile(result.trashInfoPath), "Path")),
                 realOf(m_root) + "/" + items[i]);
        records << QString::fromUtf8(places[i] + ".trashinfo");
    }
    records.sort();
    QCOMPARE(namesIn(m_trash + "/info"), records);
    for (const QByteArray &leftover : leftovers)
        QCOMPARE(readFile(m_trash + "/files/" + leftover), QByteArray("o"));
}

void TestTrash::batchOfFoldersKeepsOneSizeLineEach()
{
    QVERIFY(QDir().mkpath(QFile::decodeName(m_trash)));
    // Lines left by an earlier writer: one of a folder gone from files/, one
    // under the name a folder of the batch takes now.
    {
        QFile sizes(QFile::decodeName(m_trash + "/directorysizes"));
        QVERIFY(sizes.open(QIODevice::WriteOnly));
        // "gone" belongs to no folder in files/; "a%20b" is the name a folder of this batch takes
        // now, with a wrong size of 1.
        sizes.write("4096 1600000000 gone\n1 1600000000 a%20b\n");
    }
    Trash::Batch batch;
    std::size_t tag = 0;
    for (const QByteArray &folder : {QByteArray("a b"), QByteArray("c"), QByteArray("d")}) {
        QVERIFY(makeDir(m_root + "/" + folder) && makeDir(m_root + "/" + folder + "/inner"));
        // The folders hold 50000, 100000 and 150000 bytes of data for tags 0, 1 and 2.
        QVERIFY(writeFile(m_root + "/" + folder + "/inner/data", 50000 * qint64(tag + 1)));
        batch.add(tag++, ScannedItem::ofPath(m_root + "/" + folder));
    }
    // A file of the batch has no line.
    QVERIFY(writeFile(m_root + "/e", 10));
    // A plain file in the same batch; only folders get a size line.
    batch.add(tag++, ScannedItem::ofPath(m_root + "/e"));
    int moved = 0;
    batch.flush([&](std::size_t, FileOpResult result) {
        moved += result.ok() ? 1 : 0;
        return true;
    });
    QCOMPARE(moved, 4);

    QStringList names;
    for (const QByteArray &line : readFile(m_trash + "/directorysizes").trimmed().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        QCOMPARE(fields.size(), 3);
        const QByteArray name = QByteArray::fromPercentEncoding(fields[2]);
        const qint64 data = name == "a b" ? 50000 : name == "c" ? 100000 : 150000;
        // Each size is at least the folder's data and less than 100000 bytes above it; the stale
        // size of 1 for "a b" would fail here.
        QVERIFY2(fields[0].toLongLong() >= data && fields[0].toLongLong() < data + 100000, line.constData());
        struct stat info;
        QCOMPARE(::stat((m_trash + "/info/" + name + ".trashinfo").constData(), &info), 0);
        // Each line's mtime must match the folder's record, as for a single trashing.
        QCOMPARE(fields[1].toLongLong(), qint64(info.st_mtime));
        names << QString::fromUtf8(fields[2]);
    }
    // One line per folder in batch order, the stale lines gone and no line for the file "e".
    QCOMPARE(names, (QStringList{"a%20b", "c", "d"}));
}

void TestTrash::batchSeesAMountMadeMeanwhile()
{
    for (const char *folder : {"/p", "/q", "/q/inner"})
        QVERIFY(makeDir(m_root + folder));
    Trash::Batch batch;
    // The first folder has the mounts read; the mount made after it must
    // still keep the second folder where it is.
    batch.add(0, ScannedItem::ofPath(m_root + "/p"));
    // The item is captured before the mount exists, so only a later check can see it.
    const ScannedItem second = ScannedItem::ofPath(m_root + "/q");
    TestMounts::Mount volume;
    // Mounting inside q after p was added means any mount list read while adding p is already out
    // of date.
    if (!volume.tmpfs(m_root + "/q/inner", "size=1m"))
        QSKIP(qPrintable(volume.why()));
    batch.add(1, second);
    std::vector<FileOpResult> outcomes;
    batch.flush([&](std::size_t, FileOpResult result) {
        outcomes.push_back(std::move(result));
        return true;
    });
    QCOMPARE(outcomes.size(), std::size_t(2));
    QVERIFY2(outcomes[0].ok(), qPrintable(outcomes[0].message));
    // q holds a mount, so it is refused with kMountedHere rather than moved together with the
    // mounted volume.
    QCOMPARE(outcomes[1].errorCode, int(FileOpFailure::kMountedHere));
    QVERIFY(exists(m_root + "/q/inner"));
    QCOMPARE(namesIn(m_trash + "/files"), QStringList{"p"});
    QCOMPARE(namesIn(m_trash + "/info"), QStringList{"p.trashinfo"});
}

void TestTrash::failedMoveTakesBackOnlyItsRecord_data()
{
    // What happens to the middle item after its record is written, before
    // the batch moves it.
    QTest::addColumn<QByteArray>("meanwhile");
    // The error code expected for the middle item; the first and last must still succeed.
    QTest::addColumn<int>("error");
    QTest::newRow("it went") << QByteArray("gone") << ENOENT;
    QTest::newRow("another item took its name") << QByteArray("replaced") << int(FileOpFailure::kChangedSinceScan);
    // The refusal comes from a check passed to add, which runs just before the move.
    QTest::newRow("refused right before its move") << QByteArray("refused") << int(FileOpFailure::kLastCopyKept);
}

void TestTrash::failedMoveTakesBackOnlyItsRecord()
{
    QFETCH(QByteArray, meanwhile);
    QFETCH(int, error);
    for (const char *name : {"a", "b", "c"})
        QVERIFY(writeFile(m_root + "/" + name, 20, name[0]));

    Trash::Batch batch;
    batch.add(0, ScannedItem::ofPath(m_root + "/a"));
    // An empty Check in the other rows: only "refused" gets a callable.
    Trash::Batch::Check refuse;
    if (meanwhile == "refused")
        refuse = [] { return FileOpFailure::of(FileOpFailure::kLastCopyKept, "b", QStringLiteral("kept")); };
    batch.add(1, ScannedItem::ofPath(m_root + "/b"), refuse);
    batch.add(2, ScannedItem::ofPath(m_root + "/c"));
    // Records are written as items are added, before any item moves: all three exist before the
    // flush.
    QCOMPARE(namesIn(m_trash + "/info"), (QStringList{"a.trashinfo", "b.trashinfo", "c.trashinfo"}));
    if (meanwhile == "gone") {
        QCOMPARE(::unlink((m_root + "/b").constData()), 0);
    } else if (meanwhile == "replaced") {
        QCOMPARE(::rename((m_root + "/b").constData(), (m_root + "/b.old").constData()), 0);
        // A new file now holds the name b, with another inode than the one scanned.
        QVERIFY(writeFile(m_root + "/b", 5, 'n'));
    }
    std::vector<FileOpResult> outcomes;
    batch.flush([&](std::size_t, FileOpResult result) {
        outcomes.push_back(std::move(result));
        return true;
    });

    QCOMPARE(outcomes.size(), std::size_t(3));
    QVERIFY(outcomes[0].ok() && outcomes[2].ok());
    // Only the middle item fails, with the code its case expects.
    QCOMPARE(outcomes[1].errorCode, error);
    QCOMPARE(namesIn(m_trash + "/files"), (QStringList{"a", "c"}));
    // The failed item's record is removed, while the records of a and c stay.
    QCOMPARE(namesIn(m_trash + "/info"), (QStringList{"a.trashinfo", "c.trashinfo"}));
    QCOMPARE(readFile(m_trash + "/files/c"), QByteArray(20, 'c'));
    if (meanwhile == "replaced") {
        // The item that took the name went back where it was.
        QCOMPARE(readFile(m_root + "/b"), QByteArray(5, 'n'));
        QCOMPARE(readFile(m_root + "/b.old"), QByteArray(20, 'b'));
    } else if (meanwhile == "refused") {
        // A refused item is never touched.
        QCOMPARE(readFile(m_root + "/b"), QByteArray(20, 'b'));
    }
}

void TestTrash::stoppedBatchLeavesNoRecords_data()
{
    // The number of flush callbacks that return true before the stop, so moved 1 stops the flush
    // at the first callback.
    QTest::addColumn<int>("moved"); // items taken before the stop; -1: never flushed
    QTest::newRow("never flushed") << -1;
    QTest::newRow("stopped after the first") << 1;
    QTest::newRow("stopped after the fourth") << 4;
    QTest::newRow("stopped at the last") << 5;
}

void TestTrash::stoppedBatchLeavesNoRecords()
{
    QFETCH(int, moved);
    QByteArrayList names;
    for (int i = 0; i < 5; ++i) {
        names << "s" + QByteArray::number(i);
        QVERIFY(writeFile(m_root + "/" + names.last(), 7));
    }
    int taken = 0;
    {
        Trash::Batch batch;
        batch.add(0, ScannedItem::ofPath(m_root + "/" + names[0]));
        // A refused item keeps its place: the stop may come on it.
        batch.addSettled(1, FileOpFailure::of(FileOpFailure::kExcluded, m_root + "/" + names[1], QStringLiteral("no")));
        for (int i = 2; i < 5; ++i)
            batch.add(std::size_t(i), ScannedItem::ofPath(m_root + "/" + names[i]));
        // With -1 the batch is destroyed without a flush; the records its adds wrote must then be
        // removed.
        if (moved >= 0)
            batch.flush([&](std::size_t tag, FileOpResult) {
                // A tag out of order stops at once, so a wrong order shows up in the counts below.
                if (tag != std::size_t(taken))
                    return false;
                // With moved 4: tags 0 to 3 are taken, the fourth call returns false, and s4 stays
                // with its record removed when the batch leaves scope.
                return ++taken < moved;
            });
    }
    // The never-flushed case takes nothing, so the expected count is zero.
    QCOMPARE(taken, std::max(moved, 0));

    QStringList trashed;
    QStringList records;
    for (int i = 0; i < 5; ++i) {
        // Items up to the stop are gone, except s1, which was settled as refused.
        const bool gone = i < taken && i != 1;
        QCOMPARE(exists(m_root + "/" + names[i]), !gone);
        if (gone) {
            trashed << QString::fromUtf8(names[i]);
            records << QString::fromUtf8(names[i] + ".trashinfo");
        }
    }
    QCOMPARE(namesIn(m_trash + "/files"), trashed);
    // No record remains for any item that did not move.
    QCOMPARE(namesIn(m_trash + "/info"), records);
}

void TestTrash::recordsOfAKilledBatchAreSweptWithCare_data()
{
    // What became of the records of s1 and s2, left when the process died
    // after moving s0, before the next trashing into the same Trash.
    QTest::addColumn<QByteArrayList>("meanwhile");
    QTest::addColumn<QStringList>("records"); // in info/ after the next trashing
    QTest::addColumn<bool>("noteLeft");
    const QString next = QStringLiteral("next.trashinfo");
    const QString s0 = QStringLiteral("s0.trashinfo");
    const QString s1 = QStringLiteral("s1.trashinfo");
    const QString s2 = QStringLiteral("s2.trashinfo");
    // Each row lists what happens to the killed batch's records before the next trashing, the
    // records expected in info/ afterwards, and whether the batch note should still be there.
    QTest::newRow("old enough") << QByteArrayList{"old"} << QStringList{next, s0} << false;
    QTest::newRow("fresh: another program may be writing the name")
        << QByteArrayList() << QStringList{next, s0, s1, s2} << true;
    QTest::newRow("an item came into files/ under its name")
        << QByteArrayList{"item", "old"} << QStringList{next, s0, s1} << false;
    QTest::newRow("a record written anew under its name")
        << QByteArrayList{"rewritten", "old"} << QStringList{next, s0, s1} << false;
    QTest::newRow("another user's record") << QByteArrayList{"owner", "old"} << QStringList{next, s0, s1} << false;
    // A shared lock on the trash folder stands for another batch at work, so nothing is swept.
    QTest::newRow("another batch at work in the Trash")
        << QByteArrayList{"old", "locked"} << QStringList{next, s0, s1, s2} << true;
}

void TestTrash::recordsOfAKilledBatchAreSweptWithCare()
{
    QFETCH(QByteArrayList, meanwhile);
    QFETCH(QStringList, records);
    QFETCH(bool, noteLeft);
    // chown to another user needs root; the other rows run without it.
    if (meanwhile.contains("owner") && ::geteuid() != 0)
        QSKIP("handing a record to another user needs root");
    for (const char *name : {"s0", "s1", "s2", "next"})
        QVERIFY(writeFile(m_root + "/" + name, 9, name[1]));
    // The batch leaves a hidden note named .tarnwick-batch-* in the trash folder; counting them
    // shows whether a sweep cleared it.
    const auto notes = [&] {
        return QDir(QFile::decodeName(m_trash))
            .entryList({QStringLiteral(".tarnwick-batch-*")}, QDir::Files | QDir::Hidden | QDir::System);
    };

    // The process dies right after its first item moved.
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        Trash::Batch batch;
        for (const char *name : {"s0", "s1", "s2"})
            batch.add(0, ScannedItem::ofPath(m_root + "/" + name));
        // _exit runs no destructors, so the batch never removes its own records: s1 and s2 stay as
        // a crash would leave them.
        batch.flush([](std::size_t, FileOpResult) -> bool { ::_exit(0); });
        ::_exit(1);
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(namesIn(m_trash + "/files"), QStringList{"s0"});
    QCOMPARE(namesIn(m_trash + "/info"), (QStringList{"s0.trashinfo", "s1.trashinfo", "s2.trashinfo"}));
    // The dead batch left exactly one note naming its records.
    QCOMPARE(notes().size(), 1);

    const QByteArray s1Record = m_trash + "/info/s1.trashinfo";
    if (meanwhile.contains("item"))
        QVERIFY(writeFile(m_trash + "/files/s1", 3));
    if (meanwhile.contains("rewritten")) {
        // Another inode under the same name: not the record that was noted.
        QCOMPARE(::rename(s1Record.constData(), (m_trash + "/elsewhere").constData()), 0);
        QVERIFY(writeFile(s1Record, 5));
    }
    if (meanwhile.contains("owner"))
        QCOMPARE(::chown(s1Record.constData(), kNobody, kNobody), 0);
    if (meanwhile.contains("old")) {
        // Both access and modification times one hour ago, making the records old enough to sweep.
        const timespec anHourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
        for (const char *record : {"s1.trashinfo", "s2.trashinfo"})
            QCOMPARE(::utimensat(AT_FDCWD, (m_trash + "/info/" + record).constData(), anHourAgo, 0), 0);
    }
    // The trash folder itself is opened so a flock can be held on it.
    const int lock = ::open(m_trash.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(lock >= 0);
    const auto unlock = qScopeGuard([&] { ::close(lock); });
    if (meanwhile.contains("locked"))
        QCOMPARE(::flock(lock, LOCK_SH), 0);

    // This plain trashing of another item is what sweeps the dead batch's leftovers.
    const FileOpResult next = Trash::trashPath(ScannedItem::ofPath(m_root + "/next"));
    QVERIFY2(next.ok(), qPrintable(next.message));
    // Only records that are old, unchanged, owned by the user, and have no item under their name
    // in files/ are removed; s2 goes in every row but the fresh and locked ones.
    QCOMPARE(namesIn(m_trash + "/info"), records);
    // The note is removed once the sweep has dealt with it, even when one of its records had to
    // stay.
    QCOMPARE(notes().size(), noteLeft ? 1 : 0);
    // The items whose records went were never touched.
    QCOMPARE(readFile(m_root + "/s1"), QByteArray(9, '1'));
    QCOMPARE(readFile(m_root + "/s2"), QByteArray(9, '2'));
    if (meanwhile.contains("rewritten"))
        QCOMPARE(readFile(s1Record), QByteArray(5, 'x'));
}

QTEST_GUILESS_MAIN(TestTrash)
#include "tst_trash.moc"
