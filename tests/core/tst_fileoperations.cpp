/*
 * Runs the file operations layer (path and scanned-item removal, single and batched moves,
 * no-replace renames and the PathNames helpers) against real folders in temporary directories,
 * with raw byte names throughout. Helpers in the anonymous namespace build fixtures, list trees as
 * sorted relative names and fingerprint each item, so a test can take a snapshot before an
 * operation and show that nothing outside its target changed. Move tests inject races, stops and
 * kills through setMoveHookForTests at the StopCheck and BeforeSourceRemoval points, and reset the
 * hook with a scope guard. Several tests switch the component walk between openat2 and its openat
 * fallback, lower RLIMIT_NOFILE or the stack size, or mount file systems. Tests that need root, or
 * a second file system, skip when the machine cannot provide one.
 */
#include "fileops/ComponentWalk.h"
#include "fileops/DirectoryListing.h"
#include "fileops/FileOpFailure.h"
#include "fileops/FileOperations.h"
#include "fileops/ItemStatus.h"
#include "fileops/PathNames.h"
#include "fileops/ScannedItem.h"

#include "TestSupport.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <climits>
#include <csignal>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>

using namespace tarnwick;

using namespace TestSupport;
using namespace FileOperations;

namespace {

// Gives the temporary folder's path in the local file-name encoding, so fixtures are built and
// compared as raw bytes, the same form the operations under test take.
QByteArray encoded(const QTemporaryDir &dir)
{
    // encodeName turns the QString path into the bytes the system calls see; every later path here
    // is appended to this.
    return QFile::encodeName(dir.path());
}

// Names of everything under path, relative, sorted; raw bytes, so names that
// are not UTF-8 show as they are.
void collect(const QByteArray &base, const QByteArray &relative, QList<QByteArray> &names)
{
    // An empty relative lists base itself; otherwise the listing is of base/relative. For a tree
    // with folder a holding b, the first call adds "a", then recurses with relative "a" and adds
    // "a/b".
    const QByteArray folder = relative.isEmpty() ? base : base + '/' + relative;
    for (const QByteArray &name : DirectoryListing::ofPath(folder).names) {
        // Children carry the whole path from base, so every name in the result reads as a path
        // below the top folder.
        const QByteArray child = relative.isEmpty() ? name : relative + '/' + name;
        names.append(child);
        // Recursion goes one call per level, which is fine for the shallow fixtures this is used
        // on; deep chains are checked through descriptors instead.
        if (ItemStatus::ofPath(base + '/' + child).isFolder())
            collect(base, child, names);
    }
}

// Sorted so comparisons with literal lists do not depend on directory order. QByteArray orders
// byte by byte and a prefix first: "d", "d/.y", "d/x", since '.' sorts before 'x'.
QList<QByteArray> treeOf(const QByteArray &path)
{
    QList<QByteArray> names;
    // An empty relative starts the walk at path itself.
    collect(path, QByteArray(), names);
    std::sort(names.begin(), names.end());
    return names;
}

// A folder on another file system than the build tree, so moves there must copy.
QByteArray otherFileSystemBase()
{
    // The tests that rely on this compare devices with sameDevice and skip when both bases turn
    // out to be on one file system.
    return QByteArrayLiteral("/dev/shm");
}

QByteArray buildTreeBase()
{
    // TW_TEST_BINARY_DIR wins when set; otherwise the current directory is used.
    const QByteArray dir = qgetenv("TW_TEST_BINARY_DIR");
    const QByteArray base = dir.isEmpty() ? QFile::encodeName(QDir::currentPath()) : dir;
    // mkpath makes the base exist before a QTemporaryDir template inside it is used, since
    // QTemporaryDir does not make the parent.
    QDir().mkpath(QFile::decodeName(base));
    return base;
}

QString templateIn(const QByteArray &base)
{
    // QTemporaryDir replaces the trailing XXXXXX with random characters, so each test gets its own
    // folder under base.
    return QFile::decodeName(base + "/tw-test-XXXXXX");
}

// What is at path, enough to tell the fixture items apart: kind and content.
QByteArray fingerprint(const QByteArray &path)
{
    // A failed status call stands for "nothing there", so a vanished item compares unequal to
    // anything that exists.
    const ItemStatus status = ItemStatus::ofPath(path);
    if (!status.ok())
        return "missing";
    // Links are checked before folders, so a link to a folder reports its target text rather than
    // the target's content.
    if (status.isSymlink()) {
        char target[256];
        // readlink writes no terminating NUL, so the length comes from its return; a failure (-1)
        // is clamped to an empty target.
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        return "link to " + QByteArray(target, n > 0 ? n : 0);
    }
    // A folder's fingerprint lists every name below it, so an added or removed entry anywhere
    // inside changes it.
    if (status.isFolder())
        return "folder of " + treeOf(path).join(',');
    // Files compare by their whole content, which tells apart fixtures of the same size filled
    // with different bytes.
    return "file of " + readFile(path);
}

// Every item under path with what it is, to show that nothing changed.
QList<QByteArray> snapshot(const QByteArray &path)
{
    // Each entry reads "name = fingerprint"; folders below appear both as their own entry and
    // through the names of their children.
    QList<QByteArray> items;
    // treeOf sorts the names, so two snapshots are equal only when the same items exist with the
    // same kinds and contents.
    for (const QByteArray &name : treeOf(path))
        items.append(name + " = " + fingerprint(path + '/' + name));
    return items;
}

// A fixture item of kind, told apart from others by tag.
bool makeItem(const QByteArray &path, const QByteArray &kind, const QByteArray &tag)
{
    // Each kind carries the tag in a way fingerprint can see: a file holds three copies of the
    // tag's first byte, a folder holds a file named after the tag, a link points to "/" plus the
    // tag. With tag "s", a link gets target "/s".
    if (kind == "file")
        return writeFile(path, 3, tag.at(0));
    if (kind == "empty folder")
        return makeDir(path);
    if (kind == "folder")
        return makeDir(path) && writeFile(path + '/' + tag);
    if (kind == "link")
        return ::symlink(("/" + tag).constData(), path.constData()) == 0;
    // The relative target is looked up beside the link, where nothing of that name is made, so the
    // link dangles.
    if (kind == "dangling link")
        return ::symlink("no-such-item", path.constData()) == 0;
    // An unknown kind returns false, so a misspelt data row fails its QVERIFY rather than building
    // nothing.
    return false;
}

bool sameDevice(const QByteArray &a, const QByteArray &b)
{
    // stat follows links, so the devices compared are those of the folders the paths lead to.
    struct stat sa, sb;
    // Both calls must succeed; an unreadable path counts as not on the same device, and the
    // cross-file-system tests then run rather than skip.
    return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// The item below root as a scan would record it now.
ScannedItem scanned(const QByteArray &root, const QByteArray &relative)
{
    // Records device and inode as they are now, standing in for a scan; tests then change the tree
    // so the operation finds a different item than was recorded.
    const ItemStatus status = ItemStatus::ofPath(root + '/' + relative);
    // The last member is left empty in every item built here.
    return ScannedItem{root, relative, status.device, status.inode, std::nullopt};
}

FileOpResult moveItem(const QByteArray &path, const QByteArray &destinationFolder)
{
    // Moves without a stop flag, taking the item's identity from the path at call time, so only
    // changes made after this call can count as changed since the scan.
    return movePath(ScannedItem::ofPath(path), destinationFolder);
}

// Makes the component walk use openat2 or its openat fallback until the guard ends.
auto resolvingWithKernel(bool kernel)
{
    // The setting is global to ComponentWalk. The guard sets kernel resolution back on when it
    // leaves scope, so a test that fails early does not leave the fallback on for the rows after
    // it.
    ComponentWalk::setKernelResolveAllowed(kernel);
    return qScopeGuard([] { ComponentWalk::setKernelResolveAllowed(true); });
}

QList<QByteArray> temporariesIn(const QByteArray &folder)
{
    // Lists only the top of folder, so a temporary copy shows once however much it holds.
    QList<QByteArray> found;
    for (const QByteArray &name : DirectoryListing::ofPath(folder).names)
        if (name.startsWith(".tarnwick-move-"))
            found.append(name);
    return found;
}

// Levels nested folders named name under parent, made relative to open
// folders so neither path length nor call stack limits the depth; a file
// "f<level>" every fileEvery levels. False when a level could not be made.
bool makeChain(const QByteArray &parent, const QByteArray &name, int levels, int fileEvery = 0)
{
    // Only the current folder and the one just made are open at a time, plus briefly one file, so
    // the chain depth is not bounded by the descriptor limit.
    int fd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The loop stops as soon as any step fails, since fd is then -1.
    for (int level = 0; level < levels && fd >= 0; ++level) {
        int next = -1;
        // mkdirat and openat are relative to the open parent, so no path string ever grows with
        // depth.
        if (::mkdirat(fd, name.constData(), 0755) == 0)
            next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Level 0 always gets a file when fileEvery is set; with 100000 levels and fileEvery
        // 20000, files go at levels 0, 20000, 40000, 60000 and 80000.
        if (next >= 0 && fileEvery > 0 && level % fileEvery == 0) {
            // O_EXCL makes creation fail if the name exists, which counts as a failure of the
            // level.
            const int file = ::openat(next, ("f" + QByteArray::number(level)).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            // A file that cannot be made fails the whole chain: next is closed and cleared so the
            // loop ends.
            if (file < 0) {
                ::close(next);
                next = -1;
            } else {
                ::close(file);
            }
        }
        ::close(fd);
        // The parent is closed before moving down, so the old level's descriptor never leaks.
        fd = next;
    }
    // fd is -1 here whenever any level failed, including the first open of parent.
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Opens parent/names... one level at a time: paths longer than PATH_MAX.
int openDeep(const QByteArray &parent, const QByteArrayList &names)
{
    // Returns a descriptor for the deepest folder, owned by the caller, or -1 if any step fails; a
    // failed step skips the rest.
    int fd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray &name : names) {
        if (fd < 0)
            break;
        // O_NOFOLLOW means a link anywhere in the chain makes the open fail rather than lead
        // elsewhere.
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        // The previous level is already closed, so only one descriptor is held between steps.
        fd = next;
    }
    return fd;
}

// Tests whether name exists below an open folder, which is how the long-path tests check items
// whose full path is too long to pass.
bool existsAt(int dirFd, const QByteArray &name)
{
    struct stat sb;
    // AT_SYMLINK_NOFOLLOW makes a link, dangling or not, count as existing by itself.
    return ::fstatat(dirFd, name.constData(), &sb, AT_SYMLINK_NOFOLLOW) == 0;
}

bool appendTo(const QByteArray &path, const QByteArray &bytes)
{
    // O_APPEND adds the bytes after the current end, so the file grows and its content no longer
    // matches a copy taken before.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // ok needs the open to succeed and every byte to be written in one call.
    const bool ok = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // The result is true only when the write was whole and close also succeeded.
    return ::close(fd) == 0 && ok;
}

bool mountTmpfs(const QByteArray &at, const char *options = "size=4m")
{
    // Mounting needs privileges; callers turn a false result into a skip. The default "size=4m"
    // caps the mount at 4 MiB.
    return ::mount("tarnwick-test", at.constData(), "tmpfs", 0, options) == 0;
}

bool bindMount(const QByteArray &what, const QByteArray &at)
{
    // MS_BIND ignores the type and data arguments; a file can be bound onto a file as well as a
    // folder onto a folder.
    return ::mount(what.constData(), at.constData(), nullptr, MS_BIND, nullptr) == 0;
}

} // namespace

// QtTest runs each private slot in declaration order, and a slot with a matching _data slot once
// per row that slot adds.
class TestFileOperations : public QObject
{
    Q_OBJECT

private slots:
    void removeItems_data();
    void removeItems();
    void removeNeverFollowsLinks();
    void removeOfNothingSucceeds();
    void removeInReadOnlyParentFails();
    void refusesWhatIsNoItem_data();
    void refusesWhatIsNoItem();
    void changedSinceScan_data();
    void changedSinceScan();
    void linkedRootIsFollowed_data();
    void linkedRootIsFollowed();
    void mountsAreNeverEntered_data();
    void mountsAreNeverEntered();
    void removeDeepTree();
    void longPaths_data();
    void longPaths();
    void moveWithinFileSystem_data();
    void moveWithinFileSystem();
    void moveRefusesTakenName();
    void moveOfVanishedSource();
    void moveIntoReadOnlyFolderFails();
    void moveFolderIntoItselfFails();
    void moveAcrossFileSystems_data();
    void moveAcrossFileSystems();
    void moveAcrossFileSystemsRefusesTakenName();
    void moveAcrossFileSystemsWhenDiskIsFull();
    void moveKeepsWhatChanged_data();
    void moveKeepsWhatChanged();
    void moveWhoseSourceWentMeanwhileIsDone();
    void moveStopped_data();
    void moveStopped();
    void moveBatchRemovesSourcesOnlyOnceEveryCopyIsInPlace();
    void moveBatchStaysWithinTheDescriptorLimit();
    void moveSweepsLeftovers_data();
    void moveSweepsLeftovers();
    void moveSweepsWhatAKilledMoveLeft();
    void moveRefusedBeforeCopying_data();
    void moveRefusedBeforeCopying();
    void moveIntoItselfThroughMountFails_data();
    void moveIntoItselfThroughMountFails();
    void renameNeverReplaces_data();
    void renameNeverReplaces();
    void pathNames_data();
    void pathNames();
    void nearestExistingFolder_data();
    void nearestExistingFolder();
    void resolvedPath_data();
    void resolvedPath();
    void makeFolders_data();
    void makeFolders();
};

// Entries ending in '/' are folders, others files of 100 bytes; target is what gets removed and
// left is the tree expected afterwards, in treeOf order.
void TestFileOperations::removeItems_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QList<QByteArray>>("left");

    QTest::newRow("file") << QList<QByteArray>{"a", "b"} << QByteArray("a") << QList<QByteArray>{"b"};
    QTest::newRow("nested folder") << QList<QByteArray>{"d/", "d/e/", "d/e/f", "d/.hidden", "keep"} << QByteArray("d")
                                   << QList<QByteArray>{"keep"};
    QTest::newRow("empty folder") << QList<QByteArray>{"d/"} << QByteArray("d") << QList<QByteArray>{};
    // A name that is not valid UTF-8, with a child that is not either, to show raw bytes pass
    // through unchanged.
    QTest::newRow("name not utf-8") << QList<QByteArray>{"caf\xe9/", "caf\xe9/\xff"} << QByteArray("caf\xe9")
                                    << QList<QByteArray>{};
    // A target with a trailing slash still names the folder d and removes it with its content.
    QTest::newRow("trailing slash") << QList<QByteArray>{"d/", "d/x"} << QByteArray("d/") << QList<QByteArray>{};
}

void TestFileOperations::removeItems()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QByteArray, target);
    QFETCH(QList<QByteArray>, left);
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    // Parents come before their children in every row, so makeDir and writeFile find their folder
    // there.
    for (const QByteArray &e : entries)
        QVERIFY(e.endsWith('/') ? makeDir(root + '/' + e.chopped(1)) : writeFile(root + '/' + e, 100));

    // The path overload: no scan identity is given, so nothing can count as changed since a scan.
    const FileOpResult result = removePath(root + '/' + target);
    // The message is printed on failure to show what the operation reported.
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(treeOf(root), left);
}

void TestFileOperations::removeNeverFollowsLinks()
{
    // Two separate temporary folders, so the link targets are outside the tree being removed.
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QByteArray root = encoded(dir);
    const QByteArray out = encoded(outside);
    QVERIFY(makeDir(out + "/precious"));
    QVERIFY(writeFile(out + "/precious/data", 10));
    QVERIFY(makeDir(root + "/tree"));
    // One link inside the folder being removed and one at the top, both to the same outside
    // folder.
    QVERIFY(::symlink((out + "/precious").constData(), (root + "/tree/link").constData()) == 0);
    QVERIFY(::symlink((out + "/precious").constData(), (root + "/toplink").constData()) == 0);

    // A link planted inside a folder being removed goes, its target stays.
    QVERIFY(removePath(root + "/tree").ok());
    QVERIFY(!exists(root + "/tree"));
    // A link given as the path itself is removed as a link.
    QVERIFY(removePath(root + "/toplink").ok());
    QVERIFY(!exists(root + "/toplink"));
    // The outside tree is exactly as made, which shows both removals took the links and never went
    // through them.
    QCOMPARE(treeOf(out), (QList<QByteArray>{"precious", "precious/data"}));
}

void TestFileOperations::removeOfNothingSucceeds()
{
    QTemporaryDir dir;
    // A missing item and a missing parent chain both count as success: the goal of the removal
    // already holds.
    QVERIFY(removePath(encoded(dir) + "/never-there").ok());
    QVERIFY(removePath(encoded(dir) + "/no/such/parent").ok());
    // An empty path and the file system root are refused outright.
    QVERIFY(!removePath(QByteArray()).ok());
    QVERIFY(!removePath("/").ok());
}

void TestFileOperations::removeInReadOnlyParentFails()
{
    // A folder whose own entries cannot change (ro) holding a file and a non-empty folder; the
    // removal runs unprivileged so the mode bits apply.
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    QVERIFY(makeDir(root + "/ro"));
    QVERIFY(makeDir(root + "/ro/d"));
    QVERIFY(writeFile(root + "/ro/d/f", 10));
    QVERIFY(writeFile(root + "/ro/g", 10));
    // The tree is handed to kNobody first, so the unprivileged run owns it and only the 0555 on ro
    // stops it.
    chownTree(root, kNobody);
    QVERIFY(::chmod((root + "/ro").constData(), 0555) == 0);

    // The returned number tells which check failed: 1 for the file, 2 for the folder, 0 for both
    // as expected.
    const int outcome = runUnprivileged([&] {
        const FileOpResult file = removePath(root + "/ro/g");
        // The failure must carry EACCES, the exact path asked for and a non-empty message.
        if (file.ok() || file.errorCode != EACCES || file.path != root + "/ro/g" || file.message.isEmpty())
            return 1;
        // The folder's content can go (its own folder is writable), the folder itself cannot.
        const FileOpResult folder = removePath(root + "/ro/d");
        // d's content goes because d itself is writable, but d cannot leave ro, so this still
        // fails with EACCES.
        if (folder.ok() || folder.errorCode != EACCES)
            return 2;
        return 0;
    });
    ::chmod((root + "/ro").constData(), 0755);
    QCOMPARE(outcome, 0);
    // Both items are still present in ro.
    QVERIFY(exists(root + "/ro/g"));
    QVERIFY(exists(root + "/ro/d"));
}

void TestFileOperations::refusesWhatIsNoItem_data()
{
    // A root starting with '/' is used as it stands; any other is taken below the fixture folder.
    QTest::addColumn<QByteArray>("root"); // below the fixture folder
    QTest::addColumn<QByteArray>("relative");
    QTest::addColumn<bool>("move");

    // Each case is tried as a remove and as a move, ten rows in all.
    for (const bool move : {false, true}) {
        const QByteArray how = move ? ", move" : ", remove";
        // The file system root with nothing below it names no item at all.
        QTest::newRow("the root of the file system" + how) << QByteArray("/") << QByteArray() << move;
        QTest::newRow("dot-dot" + how) << QByteArray("d") << QByteArray("..") << move;
        // An empty root gives the fixture folder itself; the relative path passes through "..",
        // which is refused even though it ends at an item that exists.
        QTest::newRow("dot-dot on the way" + how) << QByteArray("") << QByteArray("d/../d/f") << move;
        QTest::newRow("dot" + how) << QByteArray("d") << QByteArray(".") << move;
        // Slashes only, with no name between them, leave nothing below the root to act on.
        QTest::newRow("nothing below the root" + how) << QByteArray("d") << QByteArray("//") << move;
    }
}

void TestFileOperations::refusesWhatIsNoItem()
{
    QFETCH(QByteArray, root);
    QFETCH(QByteArray, relative);
    QFETCH(bool, move);
    QTemporaryDir dir;
    QTemporaryDir to;
    const QByteArray base = encoded(dir);
    QVERIFY(makeDir(base + "/d") && writeFile(base + "/d/f", 3));
    const QList<QByteArray> before = snapshot(base);

    // Only root and relativePath are set; the identity stays default, so the expected EINVAL shows
    // the path is refused before any identity check.
    ScannedItem item;
    item.root = root.startsWith('/') ? root : base + '/' + root;
    item.relativePath = relative;
    // The move destination is a separate empty folder, so anything moved there would show up.
    const FileOpResult result = move ? movePath(item, encoded(to)) : removePath(item);
    QCOMPARE(result.errorCode, EINVAL);
    // Neither the fixture nor the destination changed.
    QCOMPARE(snapshot(base), before);
    QCOMPARE(treeOf(encoded(to)), QList<QByteArray>{});
    // The path overload refuses a path ending in ".." in the same way.
    QCOMPARE(removePath(base + "/d/..").errorCode, EINVAL);
}

void TestFileOperations::changedSinceScan_data()
{
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<bool>("move");
    // With kernelResolve the component walk uses openat2, otherwise its openat fallback.
    QTest::addColumn<bool>("kernelResolve"); // openat2, else the openat fallback

    const QList<QByteArray> changes{"parent replaced by a link to another folder",
                                    "ancestor replaced by a link to another folder",
                                    "item replaced by a new file",
                                    "item replaced by a link to it",
                                    "parent replaced by a bind mount of another folder"};
    // Two operations times two walks times five changes: 20 rows.
    for (const bool move : {false, true})
        for (const bool kernel : {true, false})
            for (const QByteArray &change : changes)
                QTest::newRow(change + (move ? ", move" : ", remove") + (kernel ? "" : ", openat fallback"))
                    << change << move << kernel;
}

void TestFileOperations::changedSinceScan()
{
    QFETCH(QByteArray, change);
    QFETCH(bool, move);
    QFETCH(bool, kernelResolve);
    // Held to the end of the test so the whole operation runs with the chosen walk.
    const auto resolving = resolvingWithKernel(kernelResolve);
    QTemporaryDir dir;
    QTemporaryDir outside;
    QTemporaryDir to;
    // The scan root sits one level below the temporary folder, so aside is outside the scan but on
    // the same file system, as rename needs.
    const QByteArray root = encoded(dir) + "/scan";
    const QByteArray aside = encoded(dir) + "/aside";
    const QByteArray out = encoded(outside);
    QVERIFY(makeDir(root) && makeDir(root + "/a") && makeDir(root + "/a/d") && writeFile(root + "/a/d/f", 10, 'm'));
    // The same names elsewhere, where a followed link would lead: hard links
    // of the item itself, so only the walk, not the identity, can tell.
    QVERIFY(makeDir(out + "/d") && ::link((root + "/a/d/f").constData(), (out + "/d/f").constData()) == 0);
    // out/a/d/f mirrors the full path below the scan root, for the ancestor case.
    QVERIFY(makeDir(out + "/a") && makeDir(out + "/a/d"));
    QVERIFY(::link((root + "/a/d/f").constData(), (out + "/a/d/f").constData()) == 0);
    // The identity is taken before the tree is changed, as a real scan would have taken it.
    const ScannedItem item = scanned(root, "a/d/f");

    if (change == "parent replaced by a link to another folder") {
        // The parent moves aside whole and a link to out/d takes its name; following the link
        // would reach a hard link with the recorded inode.
        QVERIFY(::rename((root + "/a/d").constData(), aside.constData()) == 0);
        QVERIFY(::symlink((out + "/d").constData(), (root + "/a/d").constData()) == 0);
    } else if (change == "ancestor replaced by a link to another folder") {
        // The same one level higher: root/a becomes a link to out/a, whose a/d/f is again the same
        // inode.
        QVERIFY(::rename((root + "/a").constData(), aside.constData()) == 0);
        QVERIFY(::symlink((out + "/a").constData(), (root + "/a").constData()) == 0);
    } else if (change == "item replaced by a new file") {
        // The old file stays elsewhere: were it deleted, the new one could
        // get its inode number, and device and inode could not tell them apart.
        QVERIFY(::rename((root + "/a/d/f").constData(), aside.constData()) == 0);
        QVERIFY(writeFile(root + "/a/d/f", 10, 'n'));
    } else if (change == "item replaced by a link to it") {
        // The original inode now sits at aside and a link to it takes its name; a walk that
        // followed the link would find the recorded identity.
        QVERIFY(::rename((root + "/a/d/f").constData(), aside.constData()) == 0);
        QVERIFY(::symlink(aside.constData(), (root + "/a/d/f").constData()) == 0);
    } else if (::geteuid() != 0 || !bindMount(out + "/d", root + "/a/d")) {
        QSKIP("bind mounts need root");
    }
    // For rows without a mount umount2 returns an error that is ignored; for the bind row it
    // detaches the mount even if a check fails.
    auto unmount = qScopeGuard([&] { ::umount2((root + "/a/d").constData(), MNT_DETACH); });
    // Snapshots are taken after the change, so the checks below show that the operation itself
    // changed nothing.
    const QList<QByteArray> before = snapshot(encoded(dir));
    const QList<QByteArray> outsideBefore = snapshot(out);

    const FileOpResult result = move ? movePath(item, encoded(to)) : removePath(item);
    // Every row, whichever walk and operation, must end with kChangedSinceScan, naming the scanned
    // path and saying so in the message.
    QCOMPARE(result.errorCode, FileOpFailure::kChangedSinceScan);
    QCOMPARE(result.path, root + "/a/d/f");
    QVERIFY2(result.message.contains(QLatin1String("changed since the scan")), qPrintable(result.message));
    QCOMPARE(snapshot(encoded(dir)), before);
    QCOMPARE(snapshot(out), outsideBefore);
    // A refused move leaves nothing in the destination.
    QCOMPARE(treeOf(encoded(to)), QList<QByteArray>{});
}

void TestFileOperations::linkedRootIsFollowed_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("kernelResolve");
    for (const bool move : {false, true})
        for (const bool kernel : {true, false})
            QTest::newRow(QByteArray(move ? "move" : "remove") + (kernel ? "" : ", openat fallback")) << move << kernel;
}

void TestFileOperations::linkedRootIsFollowed()
{
    QFETCH(bool, move);
    QFETCH(bool, kernelResolve);
    // The walk choice must not change how a linked root is handled.
    const auto resolving = resolvingWithKernel(kernelResolve);
    QTemporaryDir dir;
    QTemporaryDir to;
    const QByteArray base = encoded(dir);
    // Downloads as a link to a folder on another disk: the scan follows the root, the root only.
    QVERIFY(makeDir(base + "/disk") && makeDir(base + "/disk/d") && writeFile(base + "/disk/d/f", 10));
    // The root named in the item is a link; the scan follows it, so the operation must too, but
    // nothing below the root.
    QVERIFY(::symlink((base + "/disk").constData(), (base + "/Downloads").constData()) == 0);
    // The identity comes through the link, so it matches the file in disk/d.
    const ScannedItem item = scanned(base + "/Downloads", "d/f");

    const FileOpResult result = move ? movePath(item, encoded(to)) : removePath(item);
    QVERIFY2(result.ok(), qPrintable(result.message));
    // Only f goes; its folder d stays in disk.
    QCOMPARE(treeOf(base + "/disk"), QList<QByteArray>{"d"});
    // A moved file lands at the top of the destination under its own name.
    QCOMPARE(treeOf(encoded(to)), move ? QList<QByteArray>{"f"} : QList<QByteArray>{});
}

void TestFileOperations::mountsAreNeverEntered_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QByteArray>("operation");

    // tmpfs mounts a separate file system on a folder inside the tree being removed.
    QTest::newRow("file system mounted inside, remove") << QByteArray("tmpfs") << QByteArray("remove");
    // bind mounts a folder of the same file system, so a device comparison alone cannot spot it.
    QTest::newRow("bind mount of the same file system inside, remove") << QByteArray("bind") << QByteArray("remove");
    // file binds a file over a file inside the tree.
    QTest::newRow("file bind-mounted inside, remove") << QByteArray("file") << QByteArray("remove");
    // The item itself is the mount point, reached through a scanned item below d/sub.
    QTest::newRow("the item is a mount point, remove") << QByteArray("tmpfs") << QByteArray("remove mount point");
    // A move to /dev/shm, which has to copy and so walk the tree.
    QTest::newRow("file system mounted inside, move across") << QByteArray("tmpfs") << QByteArray("move");
}

void TestFileOperations::mountsAreNeverEntered()
{
    QFETCH(QByteArray, layout);
    QFETCH(QByteArray, operation);
    if (::geteuid() != 0)
        QSKIP("mounting needs root");
    QTemporaryDir dir;
    QTemporaryDir outside;
    // The destination is under /dev/shm so the move is across file systems and has to copy.
    QTemporaryDir to(templateIn(otherFileSystemBase()));
    const QByteArray root = encoded(dir);
    const QByteArray out = encoded(outside);
    QVERIFY(makeDir(root + "/d") && writeFile(root + "/d/a", 10) && makeDir(root + "/d/sub"));
    QVERIFY(writeFile(root + "/d/sub/b", 10));
    // The file layout mounts over d/sub/f, the others over the folder d/sub/mnt.
    const QByteArray mountPoint = root + (layout == "file" ? "/d/sub/f" : "/d/sub/mnt");
    QVERIFY(layout == "file" ? writeFile(mountPoint, 1) : makeDir(mountPoint));
    QVERIFY(makeDir(out + "/precious") && writeFile(out + "/precious/data", 20, 'p') && writeFile(out + "/file", 20, 'f'));
    bool mounted = false;
    if (layout == "tmpfs")
        mounted = mountTmpfs(mountPoint) && writeFile(mountPoint + "/x", 10) && makeDir(mountPoint + "/y")
            && writeFile(mountPoint + "/y/z", 10);
    else if (layout == "bind")
        mounted = bindMount(out + "/precious", mountPoint);
    else
        mounted = bindMount(out + "/file", mountPoint);
    // The guard is set up before the skip check, so whatever was mounted is detached on every
    // exit.
    auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });
    if (!mounted)
        QSKIP("cannot mount here");
    // A bound file has no names below it, so its fingerprint stands in for a snapshot.
    const QList<QByteArray> mountedBefore = layout == "file" ? QList<QByteArray>{fingerprint(mountPoint)}
                                                             : snapshot(mountPoint);
    const QList<QByteArray> outsideBefore = snapshot(out);
    const QList<QByteArray> before = snapshot(root);

    FileOpResult result;
    if (operation == "remove")
        result = removePath(root + "/d");
    else if (operation == "remove mount point")
        result = removePath(scanned(root + "/d/sub", "mnt"));
    else
        result = moveItem(root + "/d", encoded(to));

    // Each row fails with kMountedHere and names the mount point, not the item asked for.
    QCOMPARE(result.errorCode, FileOpFailure::kMountedHere);
    QCOMPARE(result.path, mountPoint);
    // The message states the reason in words.
    QVERIFY2(result.message.contains(QLatin1String("another file system is mounted here")), qPrintable(result.message));
    // The mounted content is untouched in every row.
    QCOMPARE(layout == "file" ? QList<QByteArray>{fingerprint(mountPoint)} : snapshot(mountPoint), mountedBefore);
    // So is the outside folder bound in by the bind rows.
    QCOMPARE(snapshot(out), outsideBefore);
    if (operation == "remove") {
        // Everything but the mount and the folders that lead to it is gone.
        QVERIFY(!exists(root + "/d/a") && !exists(root + "/d/sub/b"));
        QVERIFY(exists(mountPoint));
    } else {
        QCOMPARE(snapshot(root), before);
        QCOMPARE(treeOf(encoded(to)), QList<QByteArray>{});
    }
}

void TestFileOperations::removeDeepTree()
{
    // In memory: a journalled disk takes seconds for 100,000 folders.
    QTemporaryDir dir(templateIn(otherFileSystemBase()));
    // The outside folder is on the ordinary temporary location, away from the deep tree.
    QTemporaryDir outside;
    const QByteArray root = encoded(dir);
    // 100000 levels of "d/": a path of about 200000 bytes, far past PATH_MAX.
    constexpr int kLevels = 100000;
    // Files at every 20000th level, so the walk meets files along the way.
    QVERIFY(makeChain(root, "d", kLevels, 20000));
    // A link at the bottom to a folder outside: removed as a link, never followed.
    QVERIFY(writeFile(encoded(outside) + "/keep", 5));
    // One name per level for openDeep.
    QByteArrayList chain(kLevels, QByteArray("d"));
    // The bottom folder can only be reached one level at a time.
    const int bottom = openDeep(root, chain);
    QVERIFY(bottom >= 0);
    // symlinkat names the link relative to the bottom descriptor; its target is the outside
    // folder.
    QVERIFY(::symlinkat(encoded(outside).constData(), bottom, "up") == 0);
    ::close(bottom);

    // Few descriptors and a small stack: a walk that kept one descriptor or
    // one stack frame per level could not get through.
    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &before) == 0);
    rlimit few = before;
    // A soft limit of 128 descriptors against 100000 levels.
    few.rlim_cur = 128;
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &few) == 0);
    // The limit is restored on every exit from the test.
    auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &before); });
    FileOpResult result;
    // The removal runs on a thread with a 256 KiB stack; result is only read after wait, once the
    // thread has finished.
    std::unique_ptr<QThread> thread(QThread::create([&] { result = removePath(root + "/d"); }));
    thread->setStackSize(256 * 1024);
    thread->start();
    // wait with no timeout returns true once the thread ends.
    QVERIFY(thread->wait());

    QVERIFY2(result.ok(), qPrintable(result.message));
    // Everything under root is gone, including the link at the bottom.
    QCOMPARE(treeOf(root), QList<QByteArray>{});
    // The link's target is intact.
    QCOMPARE(treeOf(encoded(outside)), QList<QByteArray>{"keep"});
}

void TestFileOperations::longPaths_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<bool>("folder");
    // With longRoot the scan root alone is longer than PATH_MAX; otherwise only the relative path
    // makes the total long.
    QTest::addColumn<bool>("longRoot"); // the root itself longer than PATH_MAX
    QTest::addColumn<bool>("kernelResolve");

    // Seven cases, each with both walks: 14 rows.
    for (const bool kernel : {true, false}) {
        const QByteArray how = kernel ? "" : ", openat fallback";
        QTest::newRow("remove a file" + how) << QByteArray("remove") << false << false << kernel;
        QTest::newRow("remove a folder" + how) << QByteArray("remove") << true << false << kernel;
        QTest::newRow("remove below a long root" + how) << QByteArray("remove") << true << true << kernel;
        QTest::newRow("move a file" + how) << QByteArray("move") << false << false << kernel;
        QTest::newRow("move a folder across file systems" + how) << QByteArray("move across") << true << false
                                                                 << kernel;
        QTest::newRow("move a file across file systems from a long root" + how)
            << QByteArray("move across") << false << true << kernel;
        // The changed row checks the failure message rather than the operation itself.
        QTest::newRow("changed: the message stays short" + how) << QByteArray("changed") << false << false << kernel;
    }
}

void TestFileOperations::longPaths()
{
    QFETCH(QByteArray, operation);
    QFETCH(bool, folder);
    QFETCH(bool, longRoot);
    QFETCH(bool, kernelResolve);
    const auto resolving = resolvingWithKernel(kernelResolve);
    // A move across puts the source under /dev/shm; all other rows keep it in the build tree. The
    // destination is always in the build tree.
    const bool across = operation == "move across";
    QTemporaryDir dir(templateIn(across ? otherFileSystemBase() : buildTreeBase()));
    QTemporaryDir to(templateIn(buildTreeBase()));
    QVERIFY(dir.isValid() && to.isValid());
    // Skips when both bases share a file system, since the move would then not copy.
    if (across && sameDevice(encoded(dir), encoded(to)))
        QSKIP("the shared-memory folder is on the same file system as the build tree here");
    const QByteArray root = encoded(dir);
    // Each level adds 201 bytes with its slash.
    const QByteArray name(200, 'n');
    // 24 × 201 = 4824 bytes of chain, above the 4096 of PATH_MAX on Linux.
    constexpr int kLevels = 24; // 24 * 201 bytes: past PATH_MAX
    QVERIFY(makeChain(root, name, kLevels));
    // The chain is removed through removePath on every exit, since its paths are too long for
    // path-based calls.
    auto cleanup = qScopeGuard([&] { removePath(root + '/' + name); });
    QByteArrayList chain(kLevels, name);
    const int bottom = openDeep(root, chain);
    QVERIFY(bottom >= 0);
    // The bottom descriptor stays open until the test ends, so the item can be checked relative to
    // it afterwards.
    auto closeBottom = qScopeGuard([&] { ::close(bottom); });
    const QByteArray itemName = folder ? "d" : "f";
    if (folder) {
        // The folder item holds a subfolder and one file at each level, so a copy or removal has
        // to recurse.
        QVERIFY(::mkdirat(bottom, "d", 0755) == 0 && ::mkdirat(bottom, "d/sub", 0755) == 0);
        for (const char *file : {"d/x", "d/sub/y"})
            QVERIFY(::close(::openat(bottom, file, O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) == 0);
    } else {
        const int fd = ::openat(bottom, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0 && ::write(fd, "data", 4) == 4 && ::close(fd) == 0);
    }
    struct stat sb;
    // The identity is read through the bottom descriptor without following a link, as a scan would
    // record it.
    QVERIFY(::fstatat(bottom, itemName.constData(), &sb, AT_SYMLINK_NOFOLLOW) == 0);
    // The item's relative path is the whole chain plus the item's name.
    ScannedItem item{root, chain.join('/') + '/' + itemName, quint64(sb.st_dev), quint64(sb.st_ino), std::nullopt};
    if (longRoot) {
        // With a long root, 22 of the 24 names move into the root: 22 × 201 = 4422 bytes plus the
        // base, so the root alone is past PATH_MAX.
        item.root = root + '/' + chain.mid(0, kLevels - 2).join('/');
        // The last two names and the item's name stay relative.
        item.relativePath = chain.mid(kLevels - 2).join('/') + '/' + itemName;
        QVERIFY(item.root.size() > PATH_MAX);
    }
    // path() joins root and relative path, so the total is long in every row.
    QVERIFY(item.path().size() > PATH_MAX);

    if (operation == "changed") {
        // Bumping the inode makes the recorded identity wrong without touching the tree.
        ++item.inode;
        const FileOpResult result = removePath(item);
        QCOMPARE(result.errorCode, FileOpFailure::kChangedSinceScan);
        QCOMPARE(result.path, item.path());
        // The path is over 4096 bytes, yet the message must stay under 400 characters.
        QVERIFY2(result.message.size() < 400, qPrintable(result.message));
        // The refused item is still there.
        QVERIFY(existsAt(bottom, itemName));
        return;
    }
    const FileOpResult result = operation == "remove" ? removePath(item) : movePath(item, encoded(to));
    QVERIFY2(result.ok(), qPrintable(result.message));
    // The item is gone from the bottom of the chain in every remaining row.
    QVERIFY(!existsAt(bottom, itemName));
    if (operation != "remove") {
        // treeOf order for the folder: "d/sub" and "d/sub/y" sort before "d/x".
        const QList<QByteArray> expected = folder ? QList<QByteArray>{"d", "d/sub", "d/sub/y", "d/x"}
                                                  : QList<QByteArray>{"f"};
        QCOMPARE(treeOf(encoded(to)), expected);
        if (!folder)
            QCOMPARE(readFile(encoded(to) + "/f"), QByteArray("data"));
    }
}

void TestFileOperations::moveWithinFileSystem_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QList<QByteArray>>("expectedInDestination");

    // Each row's entries use the same layout as removeItems: a trailing '/' makes a folder.
    QTest::newRow("file") << QList<QByteArray>{"report.pdf"} << QByteArray("report.pdf")
                          << QList<QByteArray>{"report.pdf"};
    // The hidden file travels with its folder; "d/.y" sorts before "d/x".
    QTest::newRow("folder") << QList<QByteArray>{"d/", "d/x", "d/.y"} << QByteArray("d")
                            << QList<QByteArray>{"d", "d/.y", "d/x"};
    // A file name that is not valid UTF-8 keeps its bytes through the move.
    QTest::newRow("name not utf-8") << QList<QByteArray>{"\xe9t\xe9.mp3"} << QByteArray("\xe9t\xe9.mp3")
                                    << QList<QByteArray>{"\xe9t\xe9.mp3"};
}

void TestFileOperations::moveWithinFileSystem()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QByteArray, source);
    QFETCH(QList<QByteArray>, expectedInDestination);
    QTemporaryDir from;
    QTemporaryDir to;
    // Entries are 50-byte files or folders in the source temporary folder.
    for (const QByteArray &e : entries)
        QVERIFY(e.endsWith('/') ? makeDir(encoded(from) + '/' + e.chopped(1)) : writeFile(encoded(from) + '/' + e, 50));

    // Both temporary folders are on one file system here, so no copy is involved.
    const FileOpResult result = moveItem(encoded(from) + '/' + source, encoded(to));
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(treeOf(encoded(to)), expectedInDestination);
    // The source folder is empty afterwards.
    QCOMPARE(treeOf(encoded(from)), QList<QByteArray>{});
    QVERIFY(removePath(encoded(to) + '/' + source).ok()); // QDir cannot remove undecodable names
}

void TestFileOperations::moveRefusesTakenName()
{
    QTemporaryDir from;
    QTemporaryDir to;
    // Source and destination files differ in size and fill, so the checks can tell which is which.
    QVERIFY(writeFile(encoded(from) + "/report.pdf", 10, 'a'));
    QVERIFY(writeFile(encoded(to) + "/report.pdf", 20, 'b'));

    // Same file system: the taken name has to be refused, not replaced.
    const FileOpResult result = moveItem(encoded(from) + "/report.pdf", encoded(to));
    QVERIFY(!result.ok());
    // EEXIST, naming the destination path that was taken.
    QCOMPARE(result.errorCode, EEXIST);
    QCOMPARE(result.path, encoded(to) + "/report.pdf");
    // Both files keep their content.
    QCOMPARE(readFile(encoded(from) + "/report.pdf"), QByteArray(10, 'a'));
    QCOMPARE(readFile(encoded(to) + "/report.pdf"), QByteArray(20, 'b'));
}

void TestFileOperations::moveOfVanishedSource()
{
    QTemporaryDir from;
    QTemporaryDir to;
    // A source that does not exist fails with ENOENT and moves nothing.
    const FileOpResult result = moveItem(encoded(from) + "/gone", encoded(to));
    QVERIFY(!result.ok());
    QCOMPARE(result.errorCode, ENOENT);
    QCOMPARE(treeOf(encoded(to)), QList<QByteArray>{});

    QVERIFY(writeFile(encoded(from) + "/f", 1));
    // A destination folder that does not exist also fails with ENOENT, and the source stays.
    const FileOpResult noFolder = moveItem(encoded(from) + "/f", encoded(to) + "/missing");
    QCOMPARE(noFolder.errorCode, ENOENT);
    QVERIFY(exists(encoded(from) + "/f"));
}

void TestFileOperations::moveIntoReadOnlyFolderFails()
{
    QTemporaryDir dir;
    // A source folder and a destination folder, both handed to kNobody, with the destination made
    // read-only.
    const QByteArray root = encoded(dir);
    QVERIFY(makeDir(root + "/src"));
    QVERIFY(writeFile(root + "/src/f", 10));
    QVERIFY(makeDir(root + "/ro"));
    chownTree(root, kNobody);
    QVERIFY(::chmod((root + "/ro").constData(), 0555) == 0);

    // The move runs unprivileged so the 0555 on ro applies; 0 means it failed with EACCES.
    const int outcome = runUnprivileged([&] {
        const FileOpResult result = moveItem(root + "/src/f", root + "/ro");
        return (!result.ok() && result.errorCode == EACCES) ? 0 : 1;
    });
    ::chmod((root + "/ro").constData(), 0755);
    QCOMPARE(outcome, 0);
    // The source file is still in place and the read-only folder stays empty.
    QVERIFY(exists(root + "/src/f"));
    QCOMPARE(treeOf(root + "/ro"), QList<QByteArray>{});
}

void TestFileOperations::moveFolderIntoItselfFails()
{
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    QVERIFY(makeDir(root + "/d"));
    QVERIFY(makeDir(root + "/d/inner"));
    // Moving d into its own subfolder is refused with EINVAL.
    const FileOpResult result = moveItem(root + "/d", root + "/d/inner");
    QCOMPARE(result.errorCode, EINVAL);
    // The tree is exactly as made.
    QCOMPARE(treeOf(root), (QList<QByteArray>{"d", "d/inner"}));
}

void TestFileOperations::moveAcrossFileSystems_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("file") << false;
    // The folder row holds a hidden file and a link, and gives a subfolder its own mode.
    QTest::newRow("folder with a link and hidden file") << true;
}

void TestFileOperations::moveAcrossFileSystems()
{
    QFETCH(bool, folder);
    // Source under /dev/shm, destination in the build tree: the move has to copy.
    QTemporaryDir from(templateIn(otherFileSystemBase()));
    QTemporaryDir to(templateIn(buildTreeBase()));
    QVERIFY(from.isValid() && to.isValid());
    // With both on one device the test would not cover copying, so it skips.
    if (sameDevice(encoded(from), encoded(to)))
        QSKIP("the shared-memory folder is on the same file system as the build tree here");

    QByteArray source;
    QList<QByteArray> expected;
    if (folder) {
        source = encoded(from) + "/album";
        QVERIFY(makeDir(source));
        QVERIFY(makeDir(source + "/sub"));
        // A 300000-byte file inside a subfolder checks that nested content arrives whole.
        QVERIFY(writeFile(source + "/sub/track.mp3", 300000, 'm'));
        QVERIFY(writeFile(source + "/.hidden", 5, 'h'));
        // The link's target is copied as link text and must not be followed.
        QVERIFY(::symlink("/etc/hostname", (source + "/link").constData()) == 0);
        // A mode other than the default, to check that modes travel with the copy.
        QVERIFY(::chmod((source + "/sub").constData(), 0750) == 0);
        expected = {"album", "album/.hidden", "album/link", "album/sub", "album/sub/track.mp3"};
    } else {
        source = encoded(from) + "/big.iso";
        // A 2500000-byte single file for the file row.
        QVERIFY(writeFile(source, 2500000, 'i'));
        expected = {"big.iso"};
    }

    const FileOpResult result = moveItem(source, encoded(to));
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(treeOf(encoded(to)), expected);
    // The source is gone once the copy is in place.
    QVERIFY(!exists(source));
    if (folder) {
        QCOMPARE(readFile(encoded(to) + "/album/sub/track.mp3"), QByteArray(300000, 'm'));
        char target[64] = {};
        // The buffer leaves room for a terminating zero, so QByteArray(target) stops at the link
        // text.
        QVERIFY(::readlink((encoded(to) + "/album/link").constData(), target, sizeof target - 1) > 0);
        QCOMPARE(QByteArray(target), QByteArray("/etc/hostname"));
        struct stat sb;
        QVERIFY(::stat((encoded(to) + "/album/sub").constData(), &sb) == 0);
        // The mask keeps the permission bits along with the setuid, setgid and sticky bits, so any
        // difference there would show.
        QCOMPARE(sb.st_mode & 07777, 0750u);
    } else {
        QCOMPARE(readFile(encoded(to) + "/big.iso"), QByteArray(2500000, 'i'));
    }
}

void TestFileOperations::moveAcrossFileSystemsRefusesTakenName()
{
    // Source under /dev/shm, destination in the build tree, so this is the copying path.
    QTemporaryDir from(templateIn(otherFileSystemBase()));
    QTemporaryDir to(templateIn(buildTreeBase()));
    QVERIFY(makeDir(encoded(from) + "/d"));
    QVERIFY(writeFile(encoded(from) + "/d/x", 10, 'n'));
    // A folder of the same name already in the destination, with different content.
    QVERIFY(makeDir(encoded(to) + "/d"));
    QVERIFY(writeFile(encoded(to) + "/d/old", 10, 'o'));

    const FileOpResult result = moveItem(encoded(from) + "/d", encoded(to));
    // The move is refused with EEXIST rather than merged into the existing folder.
    QCOMPARE(result.errorCode, EEXIST);
    QCOMPARE(treeOf(encoded(from)), (QList<QByteArray>{"d", "d/x"}));
    // Neither side gained or lost anything.
    QCOMPARE(treeOf(encoded(to)), (QList<QByteArray>{"d", "d/old"}));
}

void TestFileOperations::moveAcrossFileSystemsWhenDiskIsFull()
{
    // Source in the build tree; the destination is a 1 MiB tmpfs mounted over an empty temporary
    // folder.
    QTemporaryDir from(templateIn(buildTreeBase()));
    QTemporaryDir small;
    const QByteArray mountPoint = encoded(small);
    // Without the privilege to mount the test skips.
    if (::mount("tarnwick-test", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("cannot mount a small file system here");
    // The mount is detached on every exit, before QTemporaryDir removes its folder.
    auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });

    QVERIFY(makeDir(encoded(from) + "/d"));
    QVERIFY(writeFile(encoded(from) + "/d/a", 600000, 'a'));
    // Two 600000-byte files: 1200000 bytes, more than the 1048576 the mount holds.
    QVERIFY(writeFile(encoded(from) + "/d/b", 600000, 'b'));

    const FileOpResult result = moveItem(encoded(from) + "/d", mountPoint);
    QVERIFY(!result.ok());
    // ENOSPC is passed through as the failure.
    QCOMPARE(result.errorCode, ENOSPC);
    // What could not be moved is the source; the destination is only where it did not fit.
    QCOMPARE(result.path, encoded(from) + "/d");
    QVERIFY2(result.message.contains(QFile::decodeName(encoded(from) + "/d")), qPrintable(result.message));
    // The message must not name the destination folder.
    QVERIFY2(!result.message.contains(QFile::decodeName(mountPoint)), qPrintable(result.message));
    // The source tree and its content are untouched.
    QCOMPARE(treeOf(encoded(from)), (QList<QByteArray>{"d", "d/a", "d/b"}));
    QCOMPARE(readFile(encoded(from) + "/d/b"), QByteArray(600000, 'b'));
    QCOMPARE(treeOf(mountPoint), QList<QByteArray>{}); // no partial copy left behind
}

void TestFileOperations::moveKeepsWhatChanged_data()
{
    QTest::addColumn<QByteArray>("race");
    // The first row puts a different file at the source's name after the copy is made.
    QTest::newRow("new file renamed onto the source's name") << QByteArray("renamed onto");
    QTest::newRow("new file inside the folder being moved") << QByteArray("new inside");
    // The third changes a file inside the folder after its copy, the fourth changes a file while
    // it is copied.
    QTest::newRow("file inside written to after its copy") << QByteArray("written after");
    QTest::newRow("file written to while it is copied") << QByteArray("written during");
}

void TestFileOperations::moveKeepsWhatChanged()
{
    QFETCH(QByteArray, race);
    // Source under /dev/shm so the move must copy, giving room for races between copy and removal.
    QTemporaryDir from(templateIn(otherFileSystemBase()));
    QTemporaryDir to(templateIn(buildTreeBase()));
    QVERIFY(from.isValid() && to.isValid());
    if (sameDevice(encoded(from), encoded(to)))
        QSKIP("the shared-memory folder is on the same file system as the build tree here");
    const QByteArray src = encoded(from);
    // The second and third rows move a folder; the others move a single file.
    const bool folder = race == "new inside" || race == "written after";
    const QByteArray source = src + (folder ? "/album" : "/report.pdf");
    if (folder) {
        QVERIFY(makeDir(source) && writeFile(source + "/a", 100, 'a') && makeDir(source + "/sub"));
        QVERIFY(writeFile(source + "/sub/b", 100, 'b'));
    } else {
        QVERIFY(writeFile(source, 1000, 'a'));
    }
    bool raced = false;
    // The hook acts once: raced ends further changes after the first that succeeded.
    setMoveHookForTests([&](MoveHookPoint point) {
        if (raced)
            return;
        // The change during copying happens at a stop check, while the file is still being copied.
        if (race == "written during" && point == MoveHookPoint::StopCheck) {
            // Appending one byte is enough for the source to differ from its copy.
            raced = appendTo(source, "z");
        } else if (point == MoveHookPoint::BeforeSourceRemoval) {
            if (race == "renamed onto") // a browser finishing a download of the same name
                raced = writeFile(source + ".part", 2000, 'n')
                    && ::rename((source + ".part").constData(), source.constData()) == 0;
            else if (race == "new inside")
                raced = writeFile(source + "/sub/new", 5, 'n');
            else if (race == "written after")
                raced = appendTo(source + "/a", "z");
        }
    });
    // The hook is cleared on every exit so later tests run without it.
    auto unhook = qScopeGuard([] { setMoveHookForTests({}); });

    const FileOpResult result = moveItem(source, encoded(to));
    // The change must have happened for the result to mean anything.
    QVERIFY(raced);
    QVERIFY2(!result.ok(), qPrintable(result.message));
    // Every race ends in kChangedSinceScan.
    QCOMPARE(result.errorCode, FileOpFailure::kChangedSinceScan);
    if (race == "renamed onto") {
        // The copy at the destination is the original 1000 bytes of 'a', and the new 2000-byte
        // file stays at the source path.
        QCOMPARE(readFile(encoded(to) + "/report.pdf"), QByteArray(1000, 'a'));
        QCOMPARE(readFile(source), QByteArray(2000, 'n'));
        // The message says the item was moved even though the result is a failure.
        QVERIFY(result.message.contains(QLatin1String("Moved, but")));
    } else if (race == "new inside") {
        // The copy holds the tree as it was when copied.
        QCOMPARE(treeOf(encoded(to)), (QList<QByteArray>{"album", "album/a", "album/sub", "album/sub/b"}));
        // The source keeps only the new file and the folders that lead to it.
        QCOMPARE(treeOf(src), (QList<QByteArray>{"album", "album/sub", "album/sub/new"}));
        // The failure names the new file.
        QCOMPARE(result.path, source + "/sub/new");
    } else if (race == "written after") {
        // The copy has the 100 bytes taken before the append.
        QCOMPARE(readFile(encoded(to) + "/album/a"), QByteArray(100, 'a'));
        QCOMPARE(treeOf(src), (QList<QByteArray>{"album", "album/a"}));
        // The source keeps the changed file, 101 bytes.
        QCOMPARE(readFile(source + "/a"), QByteArray(100, 'a') + 'z');
    } else {
        // A torn copy is never kept: the move did not happen.
        QCOMPARE(treeOf(encoded(to)), QList<QByteArray>{});
        QCOMPARE(readFile(source), QByteArray(1000, 'a') + 'z');
    }
}

void TestFileOperations::moveWhoseSourceWentMeanwhileIsDone()
{
    // Source under /dev/shm so the move copies before it removes.
    QTemporaryDir from(templateIn(otherFileSystemBase()));
    QTemporaryDir to(templateIn(buildTreeBase()));
    QVERIFY(from.isValid() && to.isValid());
    if (sameDevice(encoded(from), encoded(to)))
        QSKIP("the shared-memory folder is on the same file system as the build tree here");
    const QByteArray source = encoded(from) + "/report.pdf";
    QVERIFY(writeFile(source, 1000, 'a'));
    // Taken away once the copy is in place: the item was moved all the same.
    bool raced = false;
    // The source is unlinked just before the move would remove it.
    setMoveHookForTests([&](MoveHookPoint point) {
        if (point == MoveHookPoint::BeforeSourceRemoval && !raced)
            raced = ::unlink(source.constData()) == 0;
    });
    auto unhook = qScopeGuard([] { setMoveHookForTests({}); });

    const FileOpResult result = moveItem(source, encoded(to));
    QVERIFY(raced);
    // The move counts as done, since the copy is in place.
    QVERIFY2(result.ok(), qPrintable(result.message));
    // alreadyGone must stay false, so the result reports a move rather than an item that had
    // vanished.
    QVERIFY2(!result.alreadyGone, "a move whose copy is in place was told as an item already gone");
    // The copy holds the original content.
    QCOMPARE(readFile(encoded(to) + "/report.pdf"), QByteArray(1000, 'a'));
}

void TestFileOperations::moveStopped_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("between items of a folder") << true;
    QTest::newRow("between chunks of a large file") << false;
}

void TestFileOperations::moveStopped()
{
    QFETCH(bool, folder);
    QTemporaryDir from(templateIn(otherFileSystemBase()));
    QTemporaryDir to(templateIn(buildTreeBase()));
    QVERIFY(from.isValid() && to.isValid());
    if (sameDevice(encoded(from), encoded(to)))
        QSKIP("the shared-memory folder is on the same file system as the build tree here");
    // Tracks of 1000 bytes for the folder row.
    constexpr qint64 kTrack = 1000;
    // 4 << 20 is 4194304 bytes, large enough that the copy of one file passes several stop checks.
    constexpr qint64 kDisk = 4 << 20;
    const QByteArray source = encoded(from) + (folder ? "/album" : "/disk.iso");
    if (folder) {
        QVERIFY(makeDir(source));
        for (const char *track : {"/1.mp3", "/2.mp3", "/3.mp3", "/4.mp3", "/5.mp3"})
            QVERIFY(writeFile(source + track, kTrack, 't'));
    } else {
        QVERIFY(writeFile(source, kDisk, 'i'));
    }
    const QList<QByteArray> before = snapshot(encoded(from));
    // Stop where the copy is half done: two tracks complete and the third not
    // begun, or part of the large file written.
    const auto halfDone = [&] {
        const QList<QByteArray> temporaries = temporariesIn(encoded(to));
        if (temporaries.size() != 1)
            return false;
        const QByteArray temporary = encoded(to) + '/' + temporaries.front();
        if (!folder) {
            // For the file row, the temporary file must be partly written: more than 0 and fewer
            // than 4194304 bytes.
            const qint64 written = QFileInfo(QFile::decodeName(temporary)).size();
            return written > 0 && written < kDisk;
        }
        // For the folder row, exactly two tracks, each complete at 1000 bytes; a third track begun
        // would make three names.
        const QList<QByteArray> copied = treeOf(temporary);
        return copied.size() == 2 && std::all_of(copied.begin(), copied.end(), [&](const QByteArray &name) {
                   return QFileInfo(QFile::decodeName(temporary + '/' + name)).size() == kTrack;
               });
    };
    // Atomic because the move reads it as its stop flag while the hook sets it.
    std::atomic<bool> stop{false};
    setMoveHookForTests([&](MoveHookPoint point) {
        // Checked at every stop check until the copy reaches the half-done state.
        if (point == MoveHookPoint::StopCheck && !stop && halfDone())
            stop = true;
    });
    auto unhook = qScopeGuard([] { setMoveHookForTests({}); });

    // The overload that takes the stop flag.
    const FileOpResult result = movePath(ScannedItem::ofPath(source), encoded(to), stop);
    // The stop was actually requested.
    QVERIFY(stop);
    // A stopped move reports kStopped and names the source.
    QCOMPARE(result.errorCode, FileOpFailure::kStopped);
    QCOMPARE(result.path, source);
    QCOMPARE(treeOf(encoded(to)), QList<QByteArray>{}); // the temporary copy is gone
    // The source is exactly as it was.
    QCOMPARE(snapshot(encoded(from)), before);
}

void TestFileOperations::moveBatchRemovesSourcesOnlyOnceEveryCopyIsInPlace()
{
    // Source in the build tree, destination under /dev/shm.
    QTemporaryDir from(templateIn(buildTreeBase()));
    QTemporaryDir to(templateIn(otherFileSystemBase()));
    const QByteArray root = encoded(from);
    const QByteArray target = encoded(to);
    // Compares device numbers directly; when equal there is nothing to copy across and the test
    // skips.
    if (ItemStatus::ofPath(root).device == ItemStatus::ofPath(target).device)
        QSKIP("no second file system here");
    QVERIFY(writeFile(root + "/a", 5000, 'a') && makeDir(root + "/d") && writeFile(root + "/d/b", 10, 'b'));
    QVERIFY(writeFile(root + "/c", 10, 'c'));
    // Added in this order; the results are checked in the same count.
    const QList<QByteArray> names{"a", "d", "c"};

    // At every source removal, every copy of the batch is already in place.
    int removals = 0;
    bool allCopiedFirst = true;
    // Counts each source removal and checks that every copy of the batch already exists at that
    // moment.
    setMoveHookForTests([&](MoveHookPoint point) {
        if (point != MoveHookPoint::BeforeSourceRemoval)
            return;
        ++removals;
        for (const QByteArray &name : names)
            allCopiedFirst = allCopiedFirst && exists(target + '/' + name);
    });
    // The hook is cleared on every exit.
    auto unhook = qScopeGuard([] { setMoveHookForTests(nullptr); });
    // Never set, so the batch runs to the end.
    const std::atomic<bool> isStop{false};
    {
        MoveBatch batch(target, isStop);
        for (const QByteArray &name : names)
            batch.move(scanned(root, name));
        // Three items wait after three moves, and no result is out yet.
        QCOMPARE(batch.pendingCount(), std::size_t(3));
        QVERIFY(batch.takeResults().empty());
        // Before the flush both source and copy of each item exist: copying is done, removal is
        // held back.
        for (const QByteArray &name : names)
            QVERIFY(exists(root + '/' + name) && exists(target + '/' + name));
        // flush removes the sources and settles all three.
        batch.flush();
        const std::vector<FileOpResult> results = batch.takeResults();
        QCOMPARE(results.size(), std::size_t(3));
        for (const FileOpResult &result : results)
            QVERIFY2(result.ok(), qPrintable(result.message));
    }
    // One source removal for each of the three items.
    QCOMPARE(removals, 3);
    QVERIFY(allCopiedFirst);
    // The source folder is empty and the destination has every item with its content.
    QCOMPARE(treeOf(root), QList<QByteArray>{});
    QCOMPARE(treeOf(target), (QList<QByteArray>{"a", "c", "d", "d/b"}));
    QCOMPARE(readFile(target + "/a"), QByteArray(5000, 'a'));
    QCOMPARE(readFile(target + "/d/b"), QByteArray(10, 'b'));

    // A result settled at once waits behind one that waits for a flush, and
    // the batch ends what it began when it goes.
    QVERIFY(writeFile(root + "/e", 10) && writeFile(root + "/f", 10));
    std::vector<FileOpResult> results;
    {
        MoveBatch across(target, isStop);
        across.move(scanned(root, "e"));
        // A missing item fails at once, yet its result is not returned before e's.
        across.move(scanned(root, "missing"));
        // Neither result is out before the flush.
        QVERIFY(across.takeResults().empty());
        across.flush();
        // results[0] is e and results[1] is the missing item, in the order they were added.
        results = across.takeResults();
    }
    QCOMPARE(results.size(), std::size_t(2));
    QVERIFY(results[0].ok());
    QVERIFY(!results[1].ok());
    {
        // This batch ends without a flush while f is pending.
        MoveBatch unflushed(target, isStop);
        unflushed.move(scanned(root, "f"));
        // Until the batch goes, the source stays.
        QVERIFY(exists(root + "/f"));
    }
    // Leaving scope finished the move: the copy is in the destination and the source is gone.
    QVERIFY(exists(target + "/f") && !exists(root + "/f"));
}

void TestFileOperations::moveBatchStaysWithinTheDescriptorLimit()
{
    // Source in the build tree, destination under /dev/shm; skipped without a second file system.
    QTemporaryDir from(templateIn(buildTreeBase()));
    QTemporaryDir to(templateIn(otherFileSystemBase()));
    const QByteArray root = encoded(from);
    const QByteArray target = encoded(to);
    if (ItemStatus::ofPath(root).device == ItemStatus::ofPath(target).device)
        QSKIP("no second file system here");
    // 200 small files, far more items than the limit set below allows descriptors.
    constexpr int kItems = 200;
    for (int i = 0; i < kItems; ++i)
        QVERIFY(writeFile(root + "/f" + QByteArray::number(i), 10));

    // Far fewer descriptors than items: each pending source holds its folder open.
    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &saved) == 0);
    rlimit low = saved;
    // A soft limit of 64 descriptors.
    low.rlim_cur = 64;
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
    // The old limit is restored on every exit.
    auto restore = qScopeGuard([&saved] { ::setrlimit(RLIMIT_NOFILE, &saved); });
    const std::atomic<bool> isStop{false};
    std::vector<FileOpResult> results;
    {
        MoveBatch batch(target, isStop);
        for (int i = 0; i < kItems; ++i) {
            batch.move(scanned(root, "f" + QByteArray::number(i)));
            // The pending count must stay below 32 after every move, so the batch has to settle
            // items on its own without an explicit flush.
            QVERIFY(batch.pendingCount() < 32);
        }
        batch.flush();
        results = batch.takeResults();
    }
    // One result for every item.
    QCOMPARE(results.size(), std::size_t(kItems));
    for (const FileOpResult &result : results)
        QVERIFY2(result.ok(), qPrintable(result.message));
    // Every source is gone.
    QCOMPARE(treeOf(root), QList<QByteArray>{});
}

void TestFileOperations::moveSweepsLeftovers_data()
{
    // A trailing '/' makes a folder; without it a 10-byte file.
    QTest::addColumn<QList<QByteArray>>("leftovers"); // a trailing '/' makes a folder
    QTest::addColumn<QList<QByteArray>>("staying");
    // With moveRunning, a shared lock on the destination stands for a move already running there.
    QTest::addColumn<bool>("moveRunning"); // another move into the folder holds its lock
    // With otherOwner, the leftover folders belong to kNobody.
    QTest::addColumn<bool>("otherOwner");

    // Both names here are swept by the next move into the folder.
    QTest::newRow("ours go") << QList<QByteArray>{".tarnwick-move-1x2y3z/", ".tarnwick-move-0abc"}
                             << QList<QByteArray>{} << false << false;
    // Names that differ from those forms in the suffix, in the leading dot or in an added
    // extension are kept.
    QTest::newRow("names not ours stay")
        << QList<QByteArray>{".tarnwick-move-", ".tarnwick-move-ABC", ".tarnwick-move-abc.part", "tarnwick-move-abc",
                             ".tarnwick-move-abcdefghijklmn"}
        << QList<QByteArray>{".tarnwick-move-", ".tarnwick-move-ABC", ".tarnwick-move-abc.part",
                             ".tarnwick-move-abcdefghijklmn", "tarnwick-move-abc"}
        << false << false;
    // A folder of the swept kind stays while the lock is held.
    QTest::newRow("a move running into the folder keeps them")
        << QList<QByteArray>{".tarnwick-move-live/"} << QList<QByteArray>{".tarnwick-move-live"} << true << false;
    // A folder of the swept kind stays when another user owns it.
    QTest::newRow("another user's stay") << QList<QByteArray>{".tarnwick-move-theirs/"}
                                         << QList<QByteArray>{".tarnwick-move-theirs"} << false << true;
}

void TestFileOperations::moveSweepsLeftovers()
{
    QFETCH(QList<QByteArray>, leftovers);
    QFETCH(QList<QByteArray>, staying);
    QFETCH(bool, moveRunning);
    QFETCH(bool, otherOwner);
    // Giving an item to another user needs root; otherwise the row is skipped.
    if (otherOwner && ::geteuid() != 0)
        QSKIP("an item of another user needs root to make");
    QTemporaryDir from(templateIn(otherFileSystemBase()));
    QTemporaryDir to(templateIn(buildTreeBase()));
    QVERIFY(from.isValid() && to.isValid());
    // The move has to copy for the sweep to run, so the test skips when both are on one file
    // system.
    if (sameDevice(encoded(from), encoded(to)))
        QSKIP("the shared-memory folder is on the same file system as the build tree here");
    const QByteArray dest = encoded(to);
    for (const QByteArray &leftover : leftovers) {
        if (!leftover.endsWith('/')) {
            QVERIFY(writeFile(dest + '/' + leftover, 10));
            continue;
        }
        // A copy cut short, with a read-only folder inside as a copy can have.
        const QByteArray folder = dest + '/' + leftover.chopped(1);
        QVERIFY(makeDir(folder) && makeDir(folder + "/ro") && writeFile(folder + "/ro/part", 100));
        QVERIFY(::chmod((folder + "/ro").constData(), 0555) == 0);
        // The whole leftover then belongs to kNobody.
        if (otherOwner)
            chownTree(folder, kNobody);
    }
    // Write permission goes back on every leftover's ro folder on exit; for swept folders the
    // chmod fails and is ignored.
    auto removable = qScopeGuard([&] {
        for (const QByteArray &leftover : leftovers)
            if (leftover.endsWith('/'))
                ::chmod((dest + '/' + leftover + "ro").constData(), 0755);
    });
    int lock = -1;
    if (moveRunning) {
        // The lock is taken on the destination folder itself, as a running move would hold it.
        lock = ::open(dest.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(lock >= 0 && ::flock(lock, LOCK_SH) == 0);
    }
    // The descriptor, and with it the lock, is released on every exit.
    auto unlock = qScopeGuard([&] {
        if (lock >= 0)
            ::close(lock);
    });
    // A new file to move, which is what makes the destination get swept.
    QVERIFY(writeFile(encoded(from) + "/new.iso", 100));

    const FileOpResult result = moveItem(encoded(from) + "/new.iso", dest);
    QVERIFY2(result.ok(), qPrintable(result.message));
    // The raw listing is used so names that are not items of the test stay visible.
    const std::vector<QByteArray> listed = DirectoryListing::ofPath(dest).names;
    QList<QByteArray> names(listed.begin(), listed.end());
    std::sort(names.begin(), names.end());
    QList<QByteArray> expected = staying;
    expected.append("new.iso");
    std::sort(expected.begin(), expected.end());
    // The destination holds the staying names and the moved file, nothing else.
    QCOMPARE(names, expected);
}

void TestFileOperations::moveSweepsWhatAKilledMoveLeft()
{
    // Source under /dev/shm, destination in the build tree, so the move copies.
    QTemporaryDir from(templateIn(otherFileSystemBase()));
    QTemporaryDir to(templateIn(buildTreeBase()));
    QVERIFY(from.isValid() && to.isValid());
    if (sameDevice(encoded(from), encoded(to)))
        QSKIP("the shared-memory folder is on the same file system as the build tree here");
    const QByteArray album = encoded(from) + "/album";
    QVERIFY(makeDir(album));
    for (const char *track : {"/1.mp3", "/2.mp3", "/3.mp3"})
        QVERIFY(writeFile(album + track, 1000, 't'));
    const QList<QByteArray> before = snapshot(encoded(from));

    // A move killed in the middle of its copy.
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        int checks = 0;
        // On the fourth stop check the child kills itself, partway through the copy, with no
        // chance to clean up.
        setMoveHookForTests([&](MoveHookPoint point) {
            if (point == MoveHookPoint::StopCheck && ++checks == 4)
                ::raise(SIGKILL);
        });
        moveItem(album, encoded(to));
        ::_exit(0);
    }
    int status = 0;
    QVERIFY(::waitpid(pid, &status, 0) == pid);
    // The child must have ended by the signal.
    QVERIFY(WIFSIGNALED(status));
    // Exactly one temporary copy is left in the destination.
    QCOMPARE(temporariesIn(encoded(to)).size(), qsizetype(1));
    // The source is untouched by the killed move.
    QCOMPARE(snapshot(encoded(from)), before);

    QVERIFY(writeFile(encoded(from) + "/next.pdf", 10));
    // The next move into the same destination has to sweep the leftover.
    const FileOpResult result = moveItem(encoded(from) + "/next.pdf", encoded(to));
    QVERIFY2(result.ok(), qPrintable(result.message));
    // Only the new file is in the destination afterwards.
    QCOMPARE(treeOf(encoded(to)), QList<QByteArray>{"next.pdf"});
}

void TestFileOperations::moveRefusedBeforeCopying_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<int>("error");

    // The first two rows expect EACCES, the sticky rows EPERM.
    QTest::newRow("file in a read-only folder") << QByteArray("read-only folder") << EACCES;
    QTest::newRow("read-only folder inside the folder being moved") << QByteArray("read-only inside") << EACCES;
    QTest::newRow("file of another user in a sticky folder") << QByteArray("sticky folder") << EPERM;
    QTest::newRow("sticky folder inside the folder being moved") << QByteArray("sticky inside") << EPERM;
}

void TestFileOperations::moveRefusedBeforeCopying()
{
    QFETCH(QByteArray, layout);
    QFETCH(int, error);
    // The sticky rows make files owned by root, so they need root.
    const bool sticky = layout.startsWith("sticky");
    if (sticky && ::geteuid() != 0)
        QSKIP("a file of another user needs root to make");
    QTemporaryDir from(templateIn(otherFileSystemBase()));
    QTemporaryDir to(templateIn(buildTreeBase()));
    QVERIFY(from.isValid() && to.isValid());
    // Both folders must be on different file systems, so the move would have to copy.
    if (sameDevice(encoded(from), encoded(to)))
        QSKIP("the shared-memory folder is on the same file system as the build tree here");
    const QByteArray src = encoded(from);
    QByteArray source;
    QByteArray readOnly;
    if (layout == "read-only folder") {
        // A file whose folder will be read-only: it could be copied but its source not removed.
        QVERIFY(makeDir(src + "/ro") && writeFile(src + "/ro/report.pdf", 10));
        source = src + "/ro/report.pdf";
        readOnly = src + "/ro";
    } else if (layout == "read-only inside") {
        source = src + "/d";
        // A folder being moved that holds a read-only folder with a file in it.
        QVERIFY(makeDir(source) && writeFile(source + "/a", 10) && makeDir(source + "/ro"));
        QVERIFY(writeFile(source + "/ro/b", 10));
        readOnly = source + "/ro";
    }
    // Everything made so far goes to kNobody; items made after this line stay root's.
    chownTree(src, kNobody);
    chownTree(encoded(to), kNobody);
    if (layout == "sticky folder") {
        // A sticky, world-writable folder: entries in it can be removed only by their owner, the
        // folder's owner or root.
        QVERIFY(makeDir(src + "/shared") && ::chmod((src + "/shared").constData(), 01777) == 0);
        source = src + "/shared/theirs.iso";
        // Created after the chown, so the file stays root's while kNobody owns the folder above
        // it.
        QVERIFY(writeFile(source, 10, 'r')); // root's, readable by all
    } else if (layout == "sticky inside") {
        source = src + "/d";
        QVERIFY(makeDir(source) && writeFile(source + "/mine", 10));
        // The folder and its file go to kNobody before the sticky folder is made inside it.
        chownTree(source, kNobody);
        QVERIFY(makeDir(source + "/shared") && ::chmod((source + "/shared").constData(), 01777) == 0);
        QVERIFY(writeFile(source + "/shared/theirs", 10, 'r')); // root's
    }
    // Only the read-only rows have a folder to lock down; readOnly stays empty for the sticky
    // rows.
    if (!readOnly.isEmpty())
        QVERIFY(::chmod(readOnly.constData(), 0555) == 0);
    // Restores write permission on every exit; for an empty path the chmod fails and is ignored.
    auto writable = qScopeGuard([&] { ::chmod(readOnly.constData(), 0755); });
    const QList<QByteArray> before = snapshot(src);

    // The move runs unprivileged, so permission checks apply.
    const int outcome = runUnprivileged([&] {
        int copies = 0;
        // Each stop check is counted as a sign that copying began.
        setMoveHookForTests([&](MoveHookPoint point) { copies += point == MoveHookPoint::StopCheck; });
        const FileOpResult result = moveItem(source, encoded(to));
        // 1 means the wrong error, 2 that copying started before the refusal.
        if (result.errorCode != error)
            return 1;
        return copies == 0 ? 0 : 2; // refused before anything was copied
    });
    QCOMPARE(outcome, 0);
    QCOMPARE(snapshot(src), before);
    // Nothing was left in the destination.
    QCOMPARE(treeOf(encoded(to)), QList<QByteArray>{});
}

void TestFileOperations::moveIntoItselfThroughMountFails_data()
{
    QTest::addColumn<bool>("throughLink");
    // The first row names the destination through a link in another folder, the second names the
    // mount path directly.
    QTest::newRow("through a link to a mount inside it") << true;
    QTest::newRow("into a mount inside it") << false;
}

void TestFileOperations::moveIntoItselfThroughMountFails()
{
    QFETCH(bool, throughLink);
    // Mounting needs root; otherwise the test skips.
    if (::geteuid() != 0)
        QSKIP("mounting needs root");
    QTemporaryDir dir;
    QTemporaryDir other;
    const QByteArray root = encoded(dir);
    // d holds a file and the folder that becomes the mount point.
    QVERIFY(makeDir(root + "/d") && writeFile(root + "/d/x", 10) && makeDir(root + "/d/mnt"));
    // With tmpfs at d/mnt, the destination sits on another file system, so a comparison of devices
    // alone would see a move across.
    if (!mountTmpfs(root + "/d/mnt"))
        QSKIP("cannot mount here");
    // The mount is detached on every exit.
    auto unmount = qScopeGuard([&] { ::umount2((root + "/d/mnt").constData(), MNT_DETACH); });
    QVERIFY(makeDir(root + "/d/mnt/sub"));
    const QByteArray link = encoded(other) + "/link";
    // The link lives outside d and points into the mount.
    QVERIFY(::symlink((root + "/d/mnt/sub").constData(), link.constData()) == 0);
    const QList<QByteArray> before = snapshot(root);

    // Either way the destination lies inside the source, and the move must see that.
    const FileOpResult result = moveItem(root + "/d", throughLink ? link : root + "/d/mnt/sub");
    // The move is refused with EINVAL, naming the source.
    QCOMPARE(result.errorCode, EINVAL);
    QCOMPARE(result.path, root + "/d");
    QCOMPARE(snapshot(root), before); // nothing copied into the mount
}

void TestFileOperations::renameNeverReplaces_data()
{
    QTest::addColumn<QByteArray>("source");
    // An empty target means the destination name is free; otherwise it names the kind of item
    // already there.
    QTest::addColumn<QByteArray>("target"); // empty: the name is free
    QTest::addColumn<bool>("withoutFlag");

    // Each case is run with renameNoReplace and with renameNoReplaceWithoutFlag: 14 rows.
    for (const bool withoutFlag : {false, true}) {
        const QByteArray how = withoutFlag ? ", without the flag" : "";
        QTest::newRow("file to a free name" + how) << QByteArray("file") << QByteArray() << withoutFlag;
        QTest::newRow("folder to a free name" + how) << QByteArray("folder") << QByteArray() << withoutFlag;
        QTest::newRow("link to a free name" + how) << QByteArray("link") << QByteArray() << withoutFlag;
        QTest::newRow("file onto a file" + how) << QByteArray("file") << QByteArray("file") << withoutFlag;
        // A plain rename would replace a dangling link; this one must not.
        QTest::newRow("file onto a dangling link" + how) << QByteArray("file") << QByteArray("dangling link")
                                                        << withoutFlag;
        // A plain rename would replace an empty folder with a folder; this one must not either.
        QTest::newRow("folder onto an empty folder" + how) << QByteArray("folder") << QByteArray("empty folder")
                                                          << withoutFlag;
        QTest::newRow("link onto a folder" + how) << QByteArray("link") << QByteArray("folder") << withoutFlag;
    }
}

void TestFileOperations::renameNeverReplaces()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, target);
    QFETCH(bool, withoutFlag);
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    // The comma operator runs both removals; both folders may hold names QDir cannot remove.
    auto cleanup = qScopeGuard([&] { removePath(root + "/from"), removePath(root + "/to"); }); // names QDir cannot remove
    QVERIFY(makeDir(root + "/from") && makeDir(root + "/to"));
    const QByteArray name = "item\xff"; // raw bytes all the way
    // The source carries tag "s" and the target tag "t", so their fingerprints differ.
    QVERIFY(makeItem(root + "/from/" + name, source, "s"));
    if (!target.isEmpty())
        QVERIFY(makeItem(root + "/to/" + name, target, "t"));
    const QByteArray sourceBefore = fingerprint(root + "/from/" + name);
    // For a free name this is "missing".
    const QByteArray targetBefore = fingerprint(root + "/to/" + name);

    const int fromDir = ::open((root + "/from").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int toDir = ::open((root + "/to").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fromDir >= 0 && toDir >= 0);
    // Both functions take open folders and names, and return 0 or an errno value.
    const int error = withoutFlag ? renameNoReplaceWithoutFlag(fromDir, name.constData(), toDir, name.constData())
                                  : renameNoReplace(fromDir, name.constData(), toDir, name.constData());
    ::close(fromDir);
    ::close(toDir);

    // A free name: the destination now holds exactly what the source held, and the source name is
    // empty.
    if (target.isEmpty()) {
        QCOMPARE(error, 0);
        QCOMPARE(fingerprint(root + "/to/" + name), sourceBefore);
        QCOMPARE(fingerprint(root + "/from/" + name), QByteArray("missing"));
    } else {
        QCOMPARE(error, EEXIST);
        QCOMPARE(fingerprint(root + "/to/" + name), targetBefore);
        QCOMPARE(fingerprint(root + "/from/" + name), sourceBefore);
    }
    // Nothing else left behind, such as a claim of the name.
    QCOMPARE(DirectoryListing::ofPath(root + "/from").names.size(), std::size_t(target.isEmpty() ? 0 : 1));
    // The destination holds one entry in both cases.
    QCOMPARE(DirectoryListing::ofPath(root + "/to").names.size(), std::size_t(1));
}

void TestFileOperations::pathNames_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("parent");
    QTest::addColumn<QByteArray>("baseName");

    // The root is its own parent and has no base name.
    QTest::newRow("root") << QByteArray("/") << QByteArray("/") << QByteArray();
    QTest::newRow("top level") << QByteArray("/a") << QByteArray("/") << QByteArray("a");
    QTest::newRow("nested") << QByteArray("/a/b") << QByteArray("/a") << QByteArray("b");
    // Trailing slashes are ignored, so "/a/b//" gives "/a" and "b".
    QTest::newRow("trailing slashes") << QByteArray("/a/b//") << QByteArray("/a") << QByteArray("b");
    QTest::newRow("repeated slashes") << QByteArray("/a//b") << QByteArray("/a") << QByteArray("b");
    // A bare name has "." as its parent.
    QTest::newRow("relative name") << QByteArray("a") << QByteArray(".") << QByteArray("a");
    QTest::newRow("relative nested") << QByteArray("a/b/") << QByteArray("a") << QByteArray("b");
    // An empty path gives parent "." and an empty base name.
    QTest::newRow("empty") << QByteArray() << QByteArray(".") << QByteArray();
    // The bytes are passed through as they are, with no decoding.
    QTest::newRow("not UTF-8") << QByteArray("/caf\xe9/\xff") << QByteArray("/caf\xe9") << QByteArray("\xff");
}

void TestFileOperations::pathNames()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, parent);
    QFETCH(QByteArray, baseName);
    // Both helpers are pure string functions; no fixture is needed.
    QCOMPARE(PathNames::parentOf(path), parent);
    QCOMPARE(PathNames::baseNameOf(path), baseName);
}

void TestFileOperations::nearestExistingFolder_data()
{
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<QByteArray>("expected");
    // With relative the asked path is used as is from inside the fixture; otherwise a path not
    // starting with '/' is placed under the fixture.
    QTest::addColumn<bool>("relative"); // asked from inside the fixture, else under its path

    QTest::newRow("root") << QByteArray("/") << QByteArray("/") << false;
    QTest::newRow("the folder itself") << QByteArray("d") << QByteArray("d") << false;
    QTest::newRow("trailing slashes") << QByteArray("d//") << QByteArray("d") << false;
    // Walks up past the missing levels to d.
    QTest::newRow("missing chain") << QByteArray("d/x/y/z") << QByteArray("d") << false;
    // A file cannot hold items, so its folder is given.
    QTest::newRow("a file gives its folder") << QByteArray("d/f/x") << QByteArray("d") << false;
    // The link is opened as a folder, and the answer names the link, not d.
    QTest::newRow("link to a folder is opened") << QByteArray("link/x") << QByteArray("link") << false;
    // A dangling link is passed over like a missing item.
    QTest::newRow("dangling link is passed over") << QByteArray("d/dangling") << QByteArray("d") << false;
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9/\xff/x") << QByteArray("caf\xe9") << false;
    QTest::newRow("relative-looking") << QByteArray("d/x") << QByteArray("d") << true;
    // Relative, with no part existing: the current folder ".".
    QTest::newRow("relative, nothing exists") << QByteArray("x/y") << QByteArray(".") << true;
    // Nothing below the root exists, so the root is the answer.
    QTest::newRow("nothing above exists") << QByteArray("/no-such-top-folder/x") << QByteArray("/") << false;
}

void TestFileOperations::nearestExistingFolder()
{
    QFETCH(QByteArray, asked);
    QFETCH(QByteArray, expected);
    QFETCH(bool, relative);
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    QVERIFY(makeDir(root + "/d") && writeFile(root + "/d/f") && makeDir(root + "/caf\xe9"));
    // The folder whose name is not valid UTF-8 is removed through removePath on exit.
    auto cleanup = qScopeGuard([&] { removePath(root + "/caf\xe9"); }); // a name QDir cannot remove
    QVERIFY(::symlink("d", (root + "/link").constData()) == 0);
    QVERIFY(::symlink("no-such-item", (root + "/d/dangling").constData()) == 0);
    // (relative || absolute) keeps the path as given; otherwise the fixture root is put in front.
    // The same mapping applies to asked and expected.
    const auto in = [&](const QByteArray &p) { return relative || p.startsWith('/') ? p : root + '/' + p; };

    // The working directory is saved and put back before the comparison, since a failed QCOMPARE
    // returns at once.
    const QString before = QDir::currentPath();
    if (relative)
        QVERIFY(QDir::setCurrent(dir.path()));
    const QByteArray found = PathNames::nearestExistingFolder(in(asked));
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(found, in(expected));
}

void TestFileOperations::resolvedPath_data()
{
    QTest::addColumn<QByteArray>("asked");
    // An empty expected means nothing is returned and errno must equal error.
    QTest::addColumn<QByteArray>("expected"); // empty: nothing, with errno
    QTest::addColumn<int>("error");

    QTest::newRow("plain folder") << QByteArray("d") << QByteArray("d") << 0;
    QTest::newRow("trailing slash") << QByteArray("d/") << QByteArray("d") << 0;
    // Dot components are resolved: "d/./../d/f" becomes "d/f".
    QTest::newRow("dot and dot dot") << QByteArray("d/./../d/f") << QByteArray("d/f") << 0;
    // The link is followed: "link/f" becomes "d/f".
    QTest::newRow("through a link") << QByteArray("link/f") << QByteArray("d/f") << 0;
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << QByteArray("caf\xe9") << 0;
    QTest::newRow("missing") << QByteArray("d/missing") << QByteArray() << ENOENT;
    QTest::newRow("dangling link") << QByteArray("d/dangling") << QByteArray() << ENOENT;
    // A name below a file fails with ENOTDIR.
    QTest::newRow("below a file") << QByteArray("d/f/x") << QByteArray() << ENOTDIR;
}

void TestFileOperations::resolvedPath()
{
    QFETCH(QByteArray, asked);
    QFETCH(QByteArray, expected);
    QFETCH(int, error);
    QTemporaryDir dir;
    // The root is passed through realOf, and expected values are built on that same root.
    const QByteArray root = realOf(encoded(dir));
    QVERIFY(makeDir(root + "/d") && writeFile(root + "/d/f") && makeDir(root + "/caf\xe9"));
    auto cleanup = qScopeGuard([&] { removePath(root + "/caf\xe9"); }); // a name QDir cannot remove
    QVERIFY(::symlink("d", (root + "/link").constData()) == 0);
    // The link points to nothing, so resolving it fails with ENOENT.
    QVERIFY(::symlink("no-such-item", (root + "/d/dangling").constData()) == 0);

    // errno is cleared first so a leftover value cannot satisfy the check, and it is read right
    // after the call.
    errno = 0;
    const std::optional<QByteArray> found = PathNames::resolved(root + '/' + asked);
    const int reported = errno;
    if (expected.isEmpty()) {
        QVERIFY(!found);
        QCOMPARE(reported, error);
    } else {
        QVERIFY(found);
        QCOMPARE(*found, root + '/' + expected);
    }
}

void TestFileOperations::makeFolders_data()
{
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<int>("error");
    // An empty failedAt means success; otherwise the path, under the fixture, where the call
    // stopped.
    QTest::addColumn<QByteArray>("failedAt"); // under the fixture

    QTest::newRow("already there") << QByteArray("d") << 0 << QByteArray();
    // A trailing slash is accepted; the three missing levels are made.
    QTest::newRow("a missing chain") << QByteArray("d/x/y/z/") << 0 << QByteArray();
    // The link is followed and x is made inside d.
    QTest::newRow("through a link to a folder") << QByteArray("link/x") << 0 << QByteArray();
    // A file on the way stops the chain at that file with ENOTDIR.
    QTest::newRow("a file on the way") << QByteArray("d/f/x") << int(ENOTDIR) << QByteArray("d/f");
    // A file in the place of the folder asked for fails the same way.
    QTest::newRow("a file in its place") << QByteArray("d/f") << int(ENOTDIR) << QByteArray("d/f");
}

void TestFileOperations::makeFolders()
{
    QFETCH(QByteArray, asked);
    QFETCH(int, error);
    QFETCH(QByteArray, failedAt);
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    QVERIFY(makeDir(root + "/d") && writeFile(root + "/d/f"));
    // The link to d is relative, so it resolves inside the fixture.
    QVERIFY(::symlink("d", (root + "/link").constData()) == 0);

    QByteArray failed;
    // Returns 0 or an errno value, and fills failed with the path it stopped at.
    QCOMPARE(PathNames::makeFolders(root + '/' + asked, &failed), error);
    if (error != 0) {
        // On failure, that path must be exactly where it stopped.
        QCOMPARE(failed, root + '/' + failedAt);
        return;
    }
    struct stat sb;
    // stat follows links, so "link/x" is checked in d.
    QVERIFY(::stat((root + '/' + asked).constData(), &sb) == 0 && S_ISDIR(sb.st_mode));
    // What it made is the owner's alone.
    if (asked.startsWith("d/x"))
        QCOMPARE(sb.st_mode & 0777, mode_t(0700));
}

// Creates a QCoreApplication without a GUI and runs every slot; the moc include is needed because
// the Q_OBJECT class is defined in this file.
QTEST_GUILESS_MAIN(TestFileOperations)
#include "tst_fileoperations.moc"
