/*
 * Drives the command-line cleaner and the move core against fixtures where a move could lose data
 * or go where it must not, and compares what is on disk before and after. The cleaner runs as a
 * child process with its configuration, data and home folders inside the fixture, and its merged
 * output is searched for the expected reason. describe turns a tree into sorted lines of mode,
 * owner, times, extended attributes and leading content, so one QCOMPARE covers a whole tree and
 * its copy. Cases that mount file systems skip unless run as root, and cross-device cases skip
 * when /dev/shm shares a device with the temporary folder.
 */
#include "fileops/FileOpFailure.h"
#include "fileops/FileOperations.h"
#include "fileops/ScannedItem.h"

#include "TestMounts.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace tarnwick;

using namespace TestSupport;
using namespace FileOperations;

namespace {

// Outcome of one tool run. exitCode stays -1 when the process timed out or crashed, and no test
// accepts that.
struct Run
{
    int exitCode = -1;
    QByteArray out;

    // Searches stdout and stderr together, since runClean merges the channels.
    bool says(const char *text) const { return out.contains(text); }
};

// The real tool, with settings, home and Trash inside the fixture; standard
// input is no terminal, so it cannot ask.
Run runClean(const QStringList &arguments, const QByteArray &base)
{
    // Pointing the XDG variables and HOME at the fixture keeps the run away from the real settings
    // and Trash. LANGUAGE=en keeps the messages that says() matches in English.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QFile::decodeName(base + "/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QFile::decodeName(base + "/data"));
    env.insert(QStringLiteral("HOME"), QFile::decodeName(base));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(toolPath("tarnwick-clean"), arguments);
    // A read from standard input now returns end of file at once instead of blocking until the
    // timeout.
    process.closeWriteChannel();
    // Two minutes at most; a hang or a crash returns the default Run.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAll()};
}

// Runs the tool with --move-to, --yes and one --category on root, so that category's items are
// moved without a prompt.
Run moveWithTool(const QByteArray &base, const char *category, const QByteArray &root, const QByteArray &destination)
{
    return runClean({QStringLiteral("--move-to"), QFile::decodeName(destination), QStringLiteral("--yes"),
                     QStringLiteral("--category"), QLatin1String(category), QFile::decodeName(root)},
                    base);
}

// The l-variant sets the attribute on a symbolic link itself, not on its target. Flags 0 create or
// replace it, and the result is true only on success.
bool setAttribute(const QByteArray &path, const char *name, const QByteArray &value)
{
    return ::lsetxattr(path.constData(), name, value.constData(), std::size_t(value.size()), 0) == 0;
}

// Runs setfacl with the given options and the path last. It succeeds only if setfacl exits
// normally with status 0 within 30 seconds.
bool setAcl(const QByteArray &path, const QStringList &arguments)
{
    QProcess setfacl;
    setfacl.start(QStringLiteral("setfacl"), arguments + QStringList{QFile::decodeName(path)});
    return setfacl.waitForFinished(30000) && setfacl.exitStatus() == QProcess::NormalExit && setfacl.exitCode() == 0;
}

// Recent enough that reading leaves them alone (relatime), odd nanoseconds.
bool setTimes(const QByteArray &path)
{
    const std::time_t now = std::time(nullptr);
    // Index 0 is the access time, an hour ago, and index 1 the modification time, two hours ago.
    // The odd nanoseconds expose a copy that rounds times to seconds.
    const timespec times[2] = {{now - 3600, 123456789}, {now - 7200, 987654321}};
    // AT_SYMLINK_NOFOLLOW sets the times of a link itself, not of its target.
    return ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Returns " name=hexvalue" for each extended attribute, sorted by name so the file system's
// listing order does not matter. ACLs show up here as system.posix_acl_* attributes. A value "ab"
// under user.x gives " user.x=6162".
QByteArray attributesOf(const QByteArray &path)
{
    char names[8192];
    const ssize_t size = ::llistxattr(path.constData(), names, sizeof names);
    // The list is NUL-separated and ends in a NUL, so splitting leaves an empty last entry,
    // removed next. No attributes, or a failed listing, give an empty string.
    QByteArrayList listed = size > 0 ? QByteArray(names, size).split('\0') : QByteArrayList();
    listed.removeAll(QByteArray());
    std::sort(listed.begin(), listed.end());
    QByteArray out;
    for (const QByteArray &name : listed) {
        char value[8192];
        const ssize_t n = ::lgetxattr(path.constData(), name.constData(), value, sizeof value);
        // A value that cannot be read shows as "?".
        out += ' ' + name + '=' + (n >= 0 ? QByteArray(value, n).toHex() : QByteArray("?"));
    }
    return out;
}

// The first bytes, read without setting the access time being compared.
QByteArray headOf(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOATIME | O_CLOEXEC);
    char buffer[20];
    const ssize_t n = fd >= 0 ? ::read(fd, buffer, sizeof buffer) : -1;
    if (fd >= 0)
        ::close(fd);
    // An open or read failure yields "unreadable" in place of content.
    return n >= 0 ? QByteArray(buffer, n) : QByteArray("unreadable");
}

// Everything a move must keep of each item below path, one line each.
void describe(const QByteArray &base, const QByteArray &relative, QByteArrayList &lines)
{
    // An empty relative means base itself. Recursion passes relative paths, so trees under
    // different bases give identical lines.
    const QByteArray path = relative.isEmpty() ? base : base + '/' + relative;
    struct stat sb;
    // A missing item becomes a line of its own instead of ending the walk.
    if (::lstat(path.constData(), &sb) != 0) {
        lines.append(relative + " missing");
        return;
    }
    // lstat describes a symbolic link as itself. The mode includes the file type bits in octal: a
    // regular file with 0600 prints as 100600.
    QByteArray line = relative + " mode=" + QByteArray::number(sb.st_mode, 8) + " owner="
                      + QByteArray::number(sb.st_uid) + ':' + QByteArray::number(sb.st_gid)
                      + " mtime=" + QByteArray::number(qint64(sb.st_mtim.tv_sec)) + '.'
                      + QByteArray::number(qint64(sb.st_mtim.tv_nsec)) + attributesOf(path);
    // Listing a folder (the scan does) sets its access time.
    if (!S_ISDIR(sb.st_mode))
        line += " atime=" + QByteArray::number(qint64(sb.st_atim.tv_sec)) + '.'
                + QByteArray::number(qint64(sb.st_atim.tv_nsec));
    // Only regular files have content compared, and only their first 20 bytes.
    if (S_ISREG(sb.st_mode))
        line += " content=" + headOf(path).toHex();
    lines.append(line);
    // Only folders are descended into, and lstat keeps a link to a folder from being followed.
    if (!S_ISDIR(sb.st_mode))
        return;
    QStringList names = QDir(QFile::decodeName(path)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                | QDir::NoDotAndDotDot);
    // Sorted, so both trees list children in the same order whatever the directory order is.
    names.sort();
    for (const QString &name : names)
        describe(base, relative.isEmpty() ? QFile::encodeName(name) : relative + '/' + QFile::encodeName(name), lines);
}

QByteArrayList describe(const QByteArray &folder, const QByteArray &relative)
{
    QByteArrayList lines;
    describe(folder, relative, lines);
    return lines;
}

// The same without access times, for a source that a failed copy has read.
QByteArrayList withoutAccessTimes(QByteArrayList lines)
{
    // Each " atime=" field is cut up to the next space: "x mode=100600 atime=5.1 content=70"
    // becomes "x mode=100600 content=70".
    for (QByteArray &line : lines) {
        const qsizetype at = line.indexOf(" atime=");
        if (at >= 0)
            line.remove(at, line.indexOf(' ', at + 1) - at);
    }
    return lines;
}

// Sorted names of every entry directly in folder, hidden ones included; used to show that nothing
// was left behind.
QList<QByteArray> namesIn(const QByteArray &folder)
{
    QList<QByteArray> names;
    for (const QString &name : QDir(QFile::decodeName(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                         | QDir::NoDotAndDotDot))
        names.append(QFile::encodeName(name));
    std::sort(names.begin(), names.end());
    return names;
}

// Compares st_dev after following links, and is false if either path cannot be read.
bool sameDevice(const QByteArray &a, const QByteArray &b)
{
    struct stat sa, sb;
    return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// Returns an all-zero status when lstat fails, so a missing item compares as mode 0 and link count
// 0.
struct stat statusOf(const QByteArray &path)
{
    struct stat sb{};
    ::lstat(path.constData(), &sb);
    return sb;
}

// Builds the ScannedItem the core takes from the item's current device and inode.
ScannedItem scanned(const QByteArray &root, const QByteArray &relative)
{
    const struct stat sb = statusOf(root + '/' + relative);
    return {root, relative, quint64(sb.st_dev), quint64(sb.st_ino), std::nullopt};
}

// QTemporaryDir template under /dev/shm, normally a tmpfs. The source then sits on a different
// file system from the default temporary folder, and a move must copy.
QString inShm()
{
    return QStringLiteral("/dev/shm/tst_movefaults-XXXXXX");
}

} // namespace

// Moves, across file systems and within one, and the Trash, where each used to
// lose something or go somewhere it must not: attributes and ACLs dropped,
// permissions widened, a mount carried along, a folder copied into itself, hard
// links split. Through the real tarnwick-clean where that shows it, and through
// the core where only a hook can tell that nothing was copied.
class TestMoveFaults : public QObject
{
    Q_OBJECT

private slots:
    void attributesTravel_data();
    void attributesTravel();
    void destinationRefusesAttribute_data();
    void destinationRefusesAttribute();
    void mountInsideIsRefused_data();
    void mountInsideIsRefused();
    void mountDuringBatchIsSeen();
    void destinationInsideItselfIsRefused_data();
    void destinationInsideItselfIsRefused();
    void hardLinksStayLinks_data();
    void hardLinksStayLinks();
};

// One file carrying attributes and an ACL, one folder tree with special entries, and a plain file
// moved into a destination that has a default ACL.
void TestMoveFaults::attributesTravel_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::newRow("file with user attributes and an ACL") << QByteArray("file");
    QTest::newRow("folder with attributes, a default ACL, a link and a FIFO") << QByteArray("folder");
    QTest::newRow("no ACL at the source, a default ACL at the destination") << QByteArray("inherited");
}

void TestMoveFaults::attributesTravel()
{
    QFETCH(QByteArray, layout);
    // With the source in /dev/shm and the destination in the usual temporary folder, a move
    // between them has to copy and cannot rename.
    QTemporaryDir from(inShm());
    QTemporaryDir to;
    QVERIFY(from.isValid() && to.isValid());
    const QByteArray base = realOf(QFile::encodeName(from.path()));
    const QByteArray destination = realOf(QFile::encodeName(to.path())) + "/dest";
    if (sameDevice(base, QFile::encodeName(to.path())))
        QSKIP("/dev/shm is on the file system of the temporary folder here");
    const QByteArray root = base + "/dl";
    QVERIFY(makeDir(root) && makeDir(destination));
    // ACL entries name this user id, so they differ from the owner's own entry.
    const QByteArray nobody = QByteArray::number(kNobody);

    QByteArray item;
    const char *category = "Images";
    if (layout == "folder") {
        category = "Folders";
        item = "album";
        const QByteArray album = root + "/album";
        QVERIFY(makeDir(album) && writeFile(album + "/song.mp3", 5000, 's') && makeDir(album + "/sub"));
        QVERIFY(writeFile(album + "/sub/cover.jpg", 300, 'c'));
        QVERIFY(::symlink("song.mp3", (album + "/link").constData()) == 0);
        // A symbolic link and a FIFO must be recreated as such, not followed or read.
        QVERIFY(::mkfifo((album + "/pipe").constData(), 0620) == 0);
        QVERIFY(setAttribute(album, "user.xdg.comment", "summer"));
        // A three-byte value with an embedded NUL catches a copy that stops at the first zero
        // byte.
        QVERIFY(setAttribute(album + "/song.mp3", "user.rating", QByteArray("4\0x", 3)));
        QVERIFY(setAcl(album, {QStringLiteral("-m"), QStringLiteral("u:") + QString::fromLatin1(nobody) + ":rx"}));
        // -d sets the default ACL, the one new entries inherit, next to the access ACL set just
        // before.
        QVERIFY(setAcl(album, {QStringLiteral("-d"), QStringLiteral("-m"), QStringLiteral("u:") + QString::fromLatin1(nobody) + ":r"}));
        QVERIFY(::chmod((album + "/sub/cover.jpg").constData(), 0604) == 0);
        // Times are set last, after every entry exists, with children before their folders and the
        // album itself ("") at the end.
        for (const char *inside : {"/song.mp3", "/sub/cover.jpg", "/link", "/pipe", "/sub", ""})
            QVERIFY(setTimes(album + inside));
    } else {
        item = "photo.jpg";
        const QByteArray photo = root + "/photo.jpg";
        QVERIFY(writeFile(photo, 70000, 'p') && ::chmod(photo.constData(), 0600) == 0);
        if (layout == "file") {
            QVERIFY(setAttribute(photo, "user.xdg.origin.url", "https://example.org/photo.jpg"));
            QVERIFY(setAcl(photo, {QStringLiteral("-m"), QStringLiteral("u:") + QString::fromLatin1(nobody) + ":r"}));
        } else {
            // The file has no ACL of its own. A newly created file would inherit the destination's
            // default ACL unless the move sets permissions from the source.
            QVERIFY(setAcl(destination, {QStringLiteral("-d"), QStringLiteral("-m"),
                                         QStringLiteral("u:") + QString::fromLatin1(nobody) + ":rwx"}));
        }
        QVERIFY(setTimes(photo));
    }
    // A snapshot relative to root, compared later with the same relative item below destination.
    const QByteArrayList before = describe(root, item);

    const Run run = moveWithTool(base, category, root, destination);
    QVERIFY2(run.exitCode == 0, run.out.constData());
    // Mode, owner, times, attributes, ACLs and leading content must all match.
    QCOMPARE(describe(destination, item), before);
    if (layout == "inherited") // the copy lets no one in whom the source kept out
        QCOMPARE(statusOf(destination + '/' + item).st_mode & 07777, mode_t(0600));
    QVERIFY(!exists(root + '/' + item));
}

// ramfs keeps no extended attributes at all; the ext4 image with 1024-byte blocks has to take a
// 3000-byte value.
void TestMoveFaults::destinationRefusesAttribute_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QByteArray>("attribute");
    QTest::addColumn<QByteArray>("carrier"); // the item that has it, below the folder to clean

    QTest::newRow("user attribute, to a file system without attributes")
        << QByteArray("ramfs") << QByteArray("user.xdg.origin.url") << QByteArray("photo.jpg");
    QTest::newRow("ACL deep inside a folder, to a file system without ACLs")
        << QByteArray("ramfs") << QByteArray("system.posix_acl_access") << QByteArray("album/sub/song.mp3");
    QTest::newRow("attribute larger than the destination's blocks")
        << QByteArray("small blocks") << QByteArray("user.thumbnail") << QByteArray("photo.jpg");
}

void TestMoveFaults::destinationRefusesAttribute()
{
    QFETCH(QByteArray, layout);
    QFETCH(QByteArray, attribute);
    QFETCH(QByteArray, carrier);
    if (::geteuid() != 0)
        QSKIP("mounting the destination needs root");
    QTemporaryDir dir;
    const QByteArray base = realOf(QFile::encodeName(dir.path()));
    const QByteArray root = base + "/dl";
    const QByteArray destination = base + "/dest";
    QVERIFY(makeDir(root) && makeDir(destination));
    TestMounts::Mount mount;
    // The ext4 image is created at base/small.img with -b 1024; ramfs is mounted straight on the
    // destination.
    const bool mounted = layout == "ramfs"
                             ? mount.memory("ramfs", destination)
                             : mount.ext4(base + "/small.img", destination, {QStringLiteral("-b"), QStringLiteral("1024")});
    if (!mounted)
        QSKIP(qPrintable(mount.why()));
    // Compared with the names already there rather than an empty list, since a fresh ext4 file
    // system holds lost+found.
    const QList<QByteArray> destinationBefore = namesIn(destination);

    // A carrier with a slash lies inside a folder, and the whole "album" is moved. Otherwise the
    // carrier itself is the moved item.
    const bool folder = carrier.contains('/');
    const QByteArray item = folder ? QByteArray("album") : carrier;
    if (folder) {
        // Another file sits beside the one with the ACL, so a copy that had already written part
        // of the tree would leave traces.
        QVERIFY(makeDir(root + "/album") && makeDir(root + "/album/sub") && writeFile(root + "/album/a.mp3", 100));
        QVERIFY(writeFile(root + '/' + carrier, 4000, 's'));
        QVERIFY(setAcl(root + '/' + carrier, {QStringLiteral("-m"), QStringLiteral("u:65534:r")}));
    } else {
        QVERIFY(writeFile(root + '/' + carrier, 4000, 'p'));
        // ramfs refuses any attribute, so a short value is enough there. The small-block image
        // gets a value larger than one of its blocks.
        const QByteArray value = layout == "ramfs" ? QByteArray("https://example.org/photo.jpg") : QByteArray(3000, 't');
        QVERIFY(setAttribute(root + '/' + carrier, attribute.constData(), value));
    }
    const QByteArrayList before = describe(root, item);

    const Run run = moveWithTool(base, folder ? "Folders" : "Images", root, destination);
    // Exit status 1 reports the refused item.
    QCOMPARE(run.exitCode, 1);
    // The reason names the attribute and the item that has it.
    QVERIFY2(run.says("the destination cannot keep its attribute") && run.says(attribute.constData())
                 && run.says(carrier.constData()),
             run.out.constData());
    // The failed copy read the source, so only access times may have changed.
    QCOMPARE(withoutAccessTimes(describe(root, item)), withoutAccessTimes(before));
    QCOMPARE(namesIn(destination), destinationBefore); // no partial copy left
}

// Each row puts another file system below the folder to clean: a tmpfs on a subfolder, or one file
// bind-mounted over a file deep in the tree.
void TestMoveFaults::mountInsideIsRefused_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<QByteArray>("mount");

    QTest::newRow("file system mounted inside, to the Trash") << QByteArray("trash") << QByteArray("tmpfs");
    QTest::newRow("file system mounted inside, moved within its file system")
        << QByteArray("move") << QByteArray("tmpfs");
    QTest::newRow("file bind-mounted deep inside, to the Trash") << QByteArray("trash") << QByteArray("file");
}

void TestMoveFaults::mountInsideIsRefused()
{
    QFETCH(QByteArray, operation);
    QFETCH(QByteArray, mount);
    if (::geteuid() != 0)
        QSKIP("mounting needs root");
    QTemporaryDir dir;
    const QByteArray base = realOf(QFile::encodeName(dir.path()));
    const QByteArray root = base + "/dl";
    const QByteArray destination = base + "/dest";
    // The tool's Trash lies below base/data, the XDG data folder runClean sets.
    const QByteArray trash = base + "/data/Trash";
    QVERIFY(makeDir(root) && makeDir(destination) && makeDir(base + "/outside"));
    // Both Trash subfolders exist beforehand, so an empty listing afterwards means nothing was
    // added.
    QVERIFY(QDir().mkpath(QFile::decodeName(trash + "/files")) && QDir().mkpath(QFile::decodeName(trash + "/info")));
    QVERIFY(makeDir(root + "/d") && writeFile(root + "/d/a.pdf", 10) && makeDir(root + "/d/sub"));
    QVERIFY(makeDir(root + "/d/sub/deeper"));
    TestMounts::Mount mounted;
    QByteArray mountPoint;
    if (mount == "tmpfs") {
        mountPoint = root + "/d/sub/mnt";
        QVERIFY(makeDir(mountPoint));
        if (!mounted.tmpfs(mountPoint, "size=1m"))
            QSKIP(qPrintable(mounted.why()));
        QVERIFY(writeFile(mountPoint + "/precious", 20, 'm'));
    } else {
        mountPoint = root + "/d/sub/deeper/seen";
        // A bind mount needs an existing file as its mount point. The outside file and the file it
        // hides differ in length and content.
        QVERIFY(writeFile(base + "/outside/precious", 20, 'f') && writeFile(mountPoint, 1));
        if (!mounted.bind(base + "/outside/precious", mountPoint))
            QSKIP(qPrintable(mounted.why()));
    }
    const QByteArrayList before = describe(root, "d");

    // "move" uses a destination on the same file system as the source, where a rename would carry
    // the mount point along.
    const Run run = operation == "trash"
                        ? runClean({QStringLiteral("--trash"), QStringLiteral("--yes"), QStringLiteral("--category"),
                                    QStringLiteral("Folders"), QFile::decodeName(root)},
                                   base)
                        : moveWithTool(base, "Folders", root, destination);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.says("another file system is mounted inside"), run.out.constData());
    QCOMPARE(describe(root, "d"), before);
    // For a bind mount the mount point itself reads as the outside file, 20 bytes of 'f'. For
    // tmpfs, the file written into the mount must still be there.
    QCOMPARE(readFile(mountPoint + (mount == "tmpfs" ? "/precious" : "")), QByteArray(20, mount == "tmpfs" ? 'm' : 'f'));
    QCOMPARE(namesIn(trash + "/files"), QList<QByteArray>{});
    QCOMPARE(namesIn(trash + "/info"), QList<QByteArray>{});
    QCOMPARE(namesIn(destination), QList<QByteArray>{});
}

// The batch reads the mount table early, yet a mount made after that must still be noticed for a
// later item of the same batch.
void TestMoveFaults::mountDuringBatchIsSeen()
{
    if (::geteuid() != 0)
        QSKIP("mounting needs root");
    QTemporaryDir dir;
    const QByteArray base = realOf(QFile::encodeName(dir.path()));
    const QByteArray root = base + "/dl";
    const QByteArray destination = base + "/dest";
    QVERIFY(makeDir(root) && makeDir(destination));
    QVERIFY(makeDir(root + "/a") && writeFile(root + "/a/x", 10) && makeDir(root + "/b") && makeDir(root + "/b/mnt"));

    // The stop flag the batch is given is never set.
    const std::atomic<bool> never{false};
    MoveBatch batch(destination, never);
    batch.move(scanned(root, "a")); // the batch has read the mount table by now
    TestMounts::Mount mounted;
    if (!mounted.tmpfs(root + "/b/mnt", "size=1m"))
        QSKIP(qPrintable(mounted.why()));
    QVERIFY(writeFile(root + "/b/mnt/precious", 10, 'm'));
    // The checks expect one result per moved item after flush, in move order.
    batch.move(scanned(root, "b"));
    batch.flush();
    const std::vector<FileOpResult> results = batch.takeResults();

    QCOMPARE(results.size(), std::size_t(2));
    QVERIFY2(results[0].ok(), qPrintable(results[0].message));
    // The first item moves; the second is refused with kMountedHere and the mount's content stays.
    QCOMPARE(results[1].errorCode, FileOpFailure::kMountedHere);
    QVERIFY2(results[1].message.contains(QLatin1String("another file system is mounted inside")),
             qPrintable(results[1].message));
    QCOMPARE(namesIn(destination), QList<QByteArray>{"a"});
    QCOMPARE(readFile(root + "/b/mnt/precious"), QByteArray(10, 'm'));
}

// Rows name the destination relative to view, where d/sub of the source is bind-mounted.
void TestMoveFaults::destinationInsideItselfIsRefused_data()
{
    QTest::addColumn<QByteArray>("destination"); // below the bind mount of d/sub

    QTest::newRow("a bind mount of its own subfolder") << QByteArray();
    QTest::newRow("a folder below a bind mount of its own subfolder") << QByteArray("/deep");
}

void TestMoveFaults::destinationInsideItselfIsRefused()
{
    QFETCH(QByteArray, destination);
    if (::geteuid() != 0)
        QSKIP("mounting needs root");
    QTemporaryDir dir;
    const QByteArray base = realOf(QFile::encodeName(dir.path()));
    const QByteArray small = base + "/small";
    const QByteArray view = base + "/view";
    QVERIFY(makeDir(small) && makeDir(view));
    // Small, so that the fault fills it at once instead of the disk.
    TestMounts::Mount smallMount;
    if (!smallMount.tmpfs(small, "size=2m"))
        QSKIP(qPrintable(smallMount.why()));
    const QByteArray root = small + "/dl";
    QVERIFY(makeDir(root) && makeDir(root + "/d") && makeDir(root + "/d/sub") && makeDir(root + "/d/sub/deep"));
    QVERIFY(writeFile(root + "/d/a.iso", 300000, 'a') && writeFile(root + "/d/sub/deep/b", 10));
    TestMounts::Mount bind;
    // By path, view lies outside root, yet it is the same folder as root/d/sub, so comparing path
    // prefixes cannot show that the destination is inside d.
    if (!bind.bind(root + "/d/sub", view))
        QSKIP(qPrintable(bind.why()));
    const QByteArrayList before = describe(root, "d");

    int copies = 0;
    // Counts the StopCheck points, which the test takes as copy steps; none may occur.
    setMoveHookForTests([&](MoveHookPoint point) { copies += point == MoveHookPoint::StopCheck; });
    // The guard removes the hook when the function returns, also when a QCOMPARE returns early.
    auto unhook = qScopeGuard([] { setMoveHookForTests({}); });
    const FileOpResult result = movePath(scanned(root, "d"), view + destination);

    // EINVAL, the source path and the reason; d stays exactly as it was.
    QCOMPARE(result.errorCode, EINVAL);
    QCOMPARE(result.path, root + "/d");
    QVERIFY2(result.message.contains(QLatin1String("cannot go inside itself")), qPrintable(result.message));
    QCOMPARE(copies, 0); // refused before anything was copied
    QCOMPARE(describe(root, "d"), before);
}

// Rows give several names of one file inside the moved folder, and whether it has one more name
// beside the scanned folder.
void TestMoveFaults::hardLinksStayLinks_data()
{
    QTest::addColumn<QByteArrayList>("inside"); // names of one file below the moved folder
    QTest::addColumn<bool>("outside");          // and one more name beside the scanned folder

    QTest::newRow("two names inside") << QByteArrayList{"album/a.mp3", "album/sub/b.mp3"} << false;
    QTest::newRow("three names inside, one outside")
        << QByteArrayList{"album/a.mp3", "album/b.mp3", "album/sub/c.mp3"} << true;
}

void TestMoveFaults::hardLinksStayLinks()
{
    QFETCH(QByteArrayList, inside);
    QFETCH(bool, outside);
    // With source and destination on different devices, the links cannot survive a rename and must
    // be rebuilt by the copy.
    QTemporaryDir from(inShm());
    QTemporaryDir to;
    QVERIFY(from.isValid() && to.isValid());
    const QByteArray base = realOf(QFile::encodeName(from.path()));
    const QByteArray destination = realOf(QFile::encodeName(to.path()));
    if (sameDevice(base, destination))
        QSKIP("/dev/shm is on the file system of the temporary folder here");
    const QByteArray root = base + "/dl";
    QVERIFY(makeDir(root) && makeDir(root + "/album") && makeDir(root + "/album/sub"));
    QVERIFY(writeFile(root + "/album/other.mp3", 100, 'o'));
    const QByteArray content(40000, 'l');
    // The first name holds the content; every other name is a hard link to it.
    QVERIFY(writeFile(root + '/' + inside.first(), content.size(), 'l'));
    for (const QByteArray &name : inside.mid(1))
        QVERIFY(::link((root + '/' + inside.first()).constData(), (root + '/' + name).constData()) == 0);
    // kept.mp3 sits beside dl, outside what the move takes.
    const QByteArray outsideName = base + "/kept.mp3";
    if (outside)
        QVERIFY(::link((root + '/' + inside.first()).constData(), outsideName.constData()) == 0);

    const Run run = moveWithTool(base, "Folders", root, destination);
    QVERIFY2(run.exitCode == 0, run.out.constData());
    QVERIFY(!exists(root + "/album")); // the source went completely
    const struct stat first = statusOf(destination + '/' + inside.first());
    // One link per inside name. Three names inside plus one outside give the source a link count
    // of 4, and the destination one of 3.
    QCOMPARE(first.st_nlink, nlink_t(inside.size()));
    for (const QByteArray &name : inside) {
        QCOMPARE(statusOf(destination + '/' + name).st_ino, first.st_ino);
        QCOMPARE(readFile(destination + '/' + name), content);
    }
    QCOMPARE(readFile(destination + "/album/other.mp3"), QByteArray(100, 'o'));
    if (outside) {
        QCOMPARE(readFile(outsideName), content);
        // Once the sources are gone, the outside name is the file's only link.
        QCOMPARE(statusOf(outsideName).st_nlink, nlink_t(1));
    }
}

QTEST_GUILESS_MAIN(TestMoveFaults)
#include "tst_movefaults.moc"
