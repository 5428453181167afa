/*
 * Exercises removal, moves, no-replace renames and path-name helpers on real temporary folders,
 * always with raw byte paths. Each test builds a fixture with the TestSupport helpers, runs one
 * operation, then compares the resulting trees from treeOf, or fingerprints taken before and
 * after, with what is expected. Failures are checked through the FileOpResult's errorCode, path
 * and message, and the trees are checked again to show that a refused operation left both sides as
 * they were. Read-only cases hand the fixture to an unprivileged user and run the call through
 * runUnprivileged. Cross-file-system cases use /dev/shm or a mounted tmpfs and skip when these are
 * unavailable.
 */
#include "platform/DirectoryListing.h"
#include "platform/ItemStatus.h"
#include "platform/KTFileManager_FileHandle.h"
#include "platform/PathNames.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

using namespace TestSupport;
using namespace KTFileManager_FileHandle;

namespace {

// Temporary folder path in the file system's own byte encoding, the form that every call below
// takes.
QByteArray encoded(const QTemporaryDir &dir)
{
    return QFile::encodeName(dir.path());
}

// Names of everything under path, relative, sorted; raw bytes, so names that
// are not UTF-8 show as they are.
void collect(const QByteArray &base, const QByteArray &relative, QList<QByteArray> &names)
{
    // relative is empty only for the top call; listing and status use base plus the relative
    // child, so the recorded names stay relative to base.
    const QByteArray folder = relative.isEmpty() ? base : base + '/' + relative;
    for (const QByteArray &name : DirectoryListing::ofPath(folder).names) {
        const QByteArray child = relative.isEmpty() ? name : relative + '/' + name;
        // A folder is recorded itself as well as its contents: a folder d holding x gives d and
        // d/x.
        names.append(child);
        if (ItemStatus::ofPath(base + '/' + child).isFolder())
            collect(base, child, names);
    }
}

QList<QByteArray> treeOf(const QByteArray &path)
{
    QList<QByteArray> names;
    collect(path, QByteArray(), names);
    // Sorted by byte value, so the order of the listing does not matter and the result compares
    // directly with expected lists such as d, d/.y, d/x, where '.' sorts before 'x'.
    std::sort(names.begin(), names.end());
    return names;
}

// A folder on another file system than the build tree, so moves there must copy.
QByteArray otherFileSystemBase()
{
    // Expected to be on its own device; moveAcrossFileSystems checks this with sameDevice and
    // skips otherwise.
    return QByteArrayLiteral("/dev/shm");
}

QByteArray buildTreeBase()
{
    // A build may name its binary folder in this environment variable; without it the current
    // folder is used.
    const QByteArray dir = qgetenv("TW_TEST_BINARY_DIR");
    return dir.isEmpty() ? QFile::encodeName(QDir::currentPath()) : dir;
}

// What is at path, enough to tell the fixture items apart: kind and content.
QByteArray fingerprint(const QByteArray &path)
{
    // Missing items, links, folders and files get distinct prefixes, so comparing fingerprints
    // before and after a rename tells whether either side changed in kind or content.
    const ItemStatus status = ItemStatus::ofPath(path);
    if (!status.ok())
        return "missing";
    // Checked before isFolder, so a link is described by its own target text.
    if (status.isSymlink()) {
        char target[256];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        // readlink writes no terminator and returns the byte count, so that count bounds the copy;
        // a failure (-1) gives an empty target.
        return "link to " + QByteArray(target, n > 0 ? n : 0);
    }
    if (status.isFolder())
        return "folder of " + treeOf(path).join(',');
    return "file of " + readFile(path);
}

// A fixture item of kind, told apart from others by tag.
bool makeItem(const QByteArray &path, const QByteArray &kind, const QByteArray &tag)
{
    // A file holds three bytes of the tag's first character, so source and target files differ in
    // content.
    if (kind == "file")
        return writeFile(path, 3, tag.at(0));
    if (kind == "empty folder")
        return makeDir(path);
    // A folder holds one file named by the tag, so its fingerprint shows the tag.
    if (kind == "folder")
        return makeDir(path) && writeFile(path + '/' + tag);
    if (kind == "link")
        return ::symlink(("/" + tag).constData(), path.constData()) == 0;
    if (kind == "dangling link")
        return ::symlink("no-such-item", path.constData()) == 0;
    // An unknown kind returns false, so a misspelt kind in a data row fails the QVERIFY around the
    // call.
    return false;
}

bool sameDevice(const QByteArray &a, const QByteArray &b)
{
    // Equal st_dev means one file system; if either stat fails the answer is false, so the test
    // goes on instead of skipping.
    struct stat sa, sb;
    return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

} // namespace

class TestFileManager : public QObject
{
    Q_OBJECT

private slots:
    void removeItems_data();
    void removeItems();
    void removeNeverFollowsLinks();
    void removeOfNothingSucceeds();
    void removeInReadOnlyParentFails();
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
    void renameNeverReplaces_data();
    void renameNeverReplaces();
    void pathNames_data();
    void pathNames();
    void nearestExistingFolder_data();
    void nearestExistingFolder();
};

void TestFileManager::removeItems_data()
{
    // Entries ending in '/' are folders, the others 100-byte files; they are created in order, so
    // each parent must come before its children.
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QList<QByteArray>>("left");

    QTest::newRow("file") << QList<QByteArray>{"a", "b"} << QByteArray("a") << QList<QByteArray>{"b"};
    QTest::newRow("nested folder") << QList<QByteArray>{"d/", "d/e/", "d/e/f", "d/.hidden", "keep"} << QByteArray("d")
                                   << QList<QByteArray>{"keep"};
    QTest::newRow("empty folder") << QList<QByteArray>{"d/"} << QByteArray("d") << QList<QByteArray>{};
    QTest::newRow("name not utf-8") << QList<QByteArray>{"caf\xe9/", "caf\xe9/\xff"} << QByteArray("caf\xe9")
                                    << QList<QByteArray>{};
    // A trailing slash on the target still removes the folder and its content.
    QTest::newRow("trailing slash") << QList<QByteArray>{"d/", "d/x"} << QByteArray("d/") << QList<QByteArray>{};
}

void TestFileManager::removeItems()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QByteArray, target);
    QFETCH(QList<QByteArray>, left);
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    // chopped(1) drops the slash that marks a folder before it is created.
    for (const QByteArray &e : entries)
        QVERIFY(e.endsWith('/') ? makeDir(root + '/' + e.chopped(1)) : writeFile(root + '/' + e, 100));

    const FileOpResult result = removePath(root + '/' + target);
    QVERIFY2(result.ok(), qPrintable(result.message));
    // The remaining tree must equal left exactly, so removing too much or too little both fail.
    QCOMPARE(treeOf(root), left);
}

void TestFileManager::removeNeverFollowsLinks()
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QByteArray root = encoded(dir);
    const QByteArray out = encoded(outside);
    QVERIFY(makeDir(out + "/precious"));
    QVERIFY(writeFile(out + "/precious/data", 10));
    QVERIFY(makeDir(root + "/tree"));
    // Two links to the same outside folder: one inside a tree that gets removed, one given to
    // removePath directly.
    QVERIFY(::symlink((out + "/precious").constData(), (root + "/tree/link").constData()) == 0);
    QVERIFY(::symlink((out + "/precious").constData(), (root + "/toplink").constData()) == 0);

    // A link planted inside a folder being removed goes, its target stays.
    QVERIFY(removePath(root + "/tree").ok());
    QVERIFY(!exists(root + "/tree"));
    // A link given as the path itself is removed as a link.
    QVERIFY(removePath(root + "/toplink").ok());
    QVERIFY(!exists(root + "/toplink"));
    // The outside folder and its file survive both removals.
    QCOMPARE(treeOf(out), (QList<QByteArray>{"precious", "precious/data"}));
}

void TestFileManager::removeOfNothingSucceeds()
{
    QTemporaryDir dir;
    // A path already gone, even one whose parent is missing, counts as removed.
    QVERIFY(removePath(encoded(dir) + "/never-there").ok());
    QVERIFY(removePath(encoded(dir) + "/no/such/parent").ok());
    // An empty path and the root folder are refused instead.
    QVERIFY(!removePath(QByteArray()).ok());
    QVERIFY(!removePath("/").ok());
}

void TestFileManager::removeInReadOnlyParentFails()
{
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    QVERIFY(makeDir(root + "/ro"));
    QVERIFY(makeDir(root + "/ro/d"));
    QVERIFY(writeFile(root + "/ro/d/f", 10));
    QVERIFY(writeFile(root + "/ro/g", 10));
    // The fixture is handed to the unprivileged user and ro made read-only, so permission checks
    // apply inside runUnprivileged.
    chownTree(root, kNobody);
    QVERIFY(::chmod((root + "/ro").constData(), 0555) == 0);

    // The lambda returns an int, so its checks report through return codes: 1 for the file, 2 for
    // the folder, 0 when both were refused as expected.
    const int outcome = runUnprivileged([&] {
        const FileOpResult file = removePath(root + "/ro/g");
        // A refusal must carry EACCES, the path that failed and a non-empty message.
        if (file.ok() || file.errorCode != EACCES || file.path != root + "/ro/g" || file.message.isEmpty())
            return 1;
        // The folder's content can go (its own folder is writable), the folder itself cannot.
        const FileOpResult folder = removePath(root + "/ro/d");
        if (folder.ok() || folder.errorCode != EACCES)
            return 2;
        return 0;
    });
    ::chmod((root + "/ro").constData(), 0755);
    // Write access to ro was given back just above, before any comparison, so QTemporaryDir can
    // still delete the fixture when a check here fails.
    QCOMPARE(outcome, 0);
    QVERIFY(exists(root + "/ro/g"));
    QVERIFY(exists(root + "/ro/d"));
}

void TestFileManager::moveWithinFileSystem_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QList<QByteArray>>("expectedInDestination");

    // movePath takes a destination folder and keeps the item's own name there.
    QTest::newRow("file") << QList<QByteArray>{"report.pdf"} << QByteArray("report.pdf")
                          << QList<QByteArray>{"report.pdf"};
    QTest::newRow("folder") << QList<QByteArray>{"d/", "d/x", "d/.y"} << QByteArray("d")
                            << QList<QByteArray>{"d", "d/.y", "d/x"};
    QTest::newRow("name not utf-8") << QList<QByteArray>{"\xe9t\xe9.mp3"} << QByteArray("\xe9t\xe9.mp3")
                                    << QList<QByteArray>{"\xe9t\xe9.mp3"};
}

void TestFileManager::moveWithinFileSystem()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QByteArray, source);
    QFETCH(QList<QByteArray>, expectedInDestination);
    QTemporaryDir from;
    QTemporaryDir to;
    for (const QByteArray &e : entries)
        QVERIFY(e.endsWith('/') ? makeDir(encoded(from) + '/' + e.chopped(1)) : writeFile(encoded(from) + '/' + e, 50));

    const FileOpResult result = movePath(encoded(from) + '/' + source, encoded(to));
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(treeOf(encoded(to)), expectedInDestination);
    // The source folder must end empty: a successful move leaves no copy behind.
    QCOMPARE(treeOf(encoded(from)), QList<QByteArray>{});
    QVERIFY(removePath(encoded(to) + '/' + source).ok()); // QDir cannot remove undecodable names
}

void TestFileManager::moveRefusesTakenName()
{
    QTemporaryDir from;
    QTemporaryDir to;
    QVERIFY(writeFile(encoded(from) + "/report.pdf", 10, 'a'));
    QVERIFY(writeFile(encoded(to) + "/report.pdf", 20, 'b'));

    const FileOpResult result = movePath(encoded(from) + "/report.pdf", encoded(to));
    QVERIFY(!result.ok());
    // A taken name is refused with EEXIST, reporting the destination entry; the different sizes
    // and fill bytes (10 'a' against 20 'b') show that neither file was touched.
    QCOMPARE(result.errorCode, EEXIST);
    QCOMPARE(result.path, encoded(to) + "/report.pdf");
    QCOMPARE(readFile(encoded(from) + "/report.pdf"), QByteArray(10, 'a'));
    QCOMPARE(readFile(encoded(to) + "/report.pdf"), QByteArray(20, 'b'));
}

void TestFileManager::moveOfVanishedSource()
{
    QTemporaryDir from;
    QTemporaryDir to;
    // A missing source gives ENOENT and creates nothing at the destination.
    const FileOpResult result = movePath(encoded(from) + "/gone", encoded(to));
    QVERIFY(!result.ok());
    QCOMPARE(result.errorCode, ENOENT);
    QCOMPARE(treeOf(encoded(to)), QList<QByteArray>{});

    QVERIFY(writeFile(encoded(from) + "/f", 1));
    // A missing destination folder also gives ENOENT, and the source stays where it was.
    const FileOpResult noFolder = movePath(encoded(from) + "/f", encoded(to) + "/missing");
    QCOMPARE(noFolder.errorCode, ENOENT);
    QVERIFY(exists(encoded(from) + "/f"));
}

void TestFileManager::moveIntoReadOnlyFolderFails()
{
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    QVERIFY(makeDir(root + "/src"));
    QVERIFY(writeFile(root + "/src/f", 10));
    QVERIFY(makeDir(root + "/ro"));
    chownTree(root, kNobody);
    QVERIFY(::chmod((root + "/ro").constData(), 0555) == 0);

    const int outcome = runUnprivileged([&] {
        const FileOpResult result = movePath(root + "/src/f", root + "/ro");
        // Only a refusal with EACCES counts as the expected outcome.
        return (!result.ok() && result.errorCode == EACCES) ? 0 : 1;
    });
    ::chmod((root + "/ro").constData(), 0755);
    QCOMPARE(outcome, 0);
    QVERIFY(exists(root + "/src/f"));
    // Nothing may appear in ro, not even a partial entry.
    QCOMPARE(treeOf(root + "/ro"), QList<QByteArray>{});
}

void TestFileManager::moveFolderIntoItselfFails()
{
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    QVERIFY(makeDir(root + "/d"));
    QVERIFY(makeDir(root + "/d/inner"));
    // Moving d into its own child is refused with EINVAL and the tree stays unchanged.
    const FileOpResult result = movePath(root + "/d", root + "/d/inner");
    QCOMPARE(result.errorCode, EINVAL);
    QCOMPARE(treeOf(root), (QList<QByteArray>{"d", "d/inner"}));
}

void TestFileManager::moveAcrossFileSystems_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("file") << false;
    QTest::newRow("folder with a link and hidden file") << true;
}

void TestFileManager::moveAcrossFileSystems()
{
    QFETCH(bool, folder);
    QTemporaryDir from(QFile::decodeName(otherFileSystemBase() + "/tw-test-XXXXXX"));
    QTemporaryDir to(QFile::decodeName(buildTreeBase() + "/tw-test-XXXXXX"));
    QVERIFY(from.isValid() && to.isValid());
    // Both folders on one device would let the move go through without a copy, which is what this
    // test is about, so it skips then.
    if (sameDevice(encoded(from), encoded(to)))
        QSKIP("the shared-memory folder is on the same file system as the build tree here");

    QByteArray source;
    QList<QByteArray> expected;
    if (folder) {
        source = encoded(from) + "/album";
        QVERIFY(makeDir(source));
        QVERIFY(makeDir(source + "/sub"));
        // The folder case adds a nested file, a hidden file, an absolute link and a non-default
        // mode, each checked after the copy.
        QVERIFY(writeFile(source + "/sub/track.mp3", 300000, 'm'));
        QVERIFY(writeFile(source + "/.hidden", 5, 'h'));
        QVERIFY(::symlink("/etc/hostname", (source + "/link").constData()) == 0);
        QVERIFY(::chmod((source + "/sub").constData(), 0750) == 0);
        expected = {"album", "album/.hidden", "album/link", "album/sub", "album/sub/track.mp3"};
    } else {
        source = encoded(from) + "/big.iso";
        QVERIFY(writeFile(source, 2500000, 'i'));
        expected = {"big.iso"};
    }

    const FileOpResult result = movePath(source, encoded(to));
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(treeOf(encoded(to)), expected);
    QVERIFY(!exists(source));
    if (folder) {
        QCOMPARE(readFile(encoded(to) + "/album/sub/track.mp3"), QByteArray(300000, 'm'));
        char target[64] = {};
        // The buffer is zeroed and readlink is given one byte less than its size, so the target
        // text stays terminated for QByteArray(target).
        QVERIFY(::readlink((encoded(to) + "/album/link").constData(), target, sizeof target - 1) > 0);
        // The link arrives as a link with its original text, not as a copy of the file it names.
        QCOMPARE(QByteArray(target), QByteArray("/etc/hostname"));
        struct stat sb;
        QVERIFY(::stat((encoded(to) + "/album/sub").constData(), &sb) == 0);
        // The permission bits of sub survive the copy: the mode masked with 07777 must still be
        // 0750.
        QCOMPARE(sb.st_mode & 07777, 0750u);
    } else {
        QCOMPARE(readFile(encoded(to) + "/big.iso"), QByteArray(2500000, 'i'));
    }
}

void TestFileManager::moveAcrossFileSystemsRefusesTakenName()
{
    QTemporaryDir from(QFile::decodeName(otherFileSystemBase() + "/tw-test-XXXXXX"));
    QTemporaryDir to(QFile::decodeName(buildTreeBase() + "/tw-test-XXXXXX"));
    QVERIFY(makeDir(encoded(from) + "/d"));
    QVERIFY(writeFile(encoded(from) + "/d/x", 10, 'n'));
    QVERIFY(makeDir(encoded(to) + "/d"));
    QVERIFY(writeFile(encoded(to) + "/d/old", 10, 'o'));

    const FileOpResult result = movePath(encoded(from) + "/d", encoded(to));
    // An existing folder of the same name is not merged into: the move gives EEXIST, and both
    // trees stay as they were.
    QCOMPARE(result.errorCode, EEXIST);
    QCOMPARE(treeOf(encoded(from)), (QList<QByteArray>{"d", "d/x"}));
    QCOMPARE(treeOf(encoded(to)), (QList<QByteArray>{"d", "d/old"}));
}

void TestFileManager::moveAcrossFileSystemsWhenDiskIsFull()
{
    QTemporaryDir from(QFile::decodeName(buildTreeBase() + "/tw-test-XXXXXX"));
    QTemporaryDir small;
    const QByteArray mountPoint = encoded(small);
    // A tmpfs limited to 1 MiB; mounting needs privileges, so the test skips where that fails.
    if (::mount("tarnwick-test", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("cannot mount a small file system here");
    // The guard is declared after small, so it runs first on exit and detaches the mount before
    // the temporary folder is removed, also when a check fails.
    auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });

    QVERIFY(makeDir(encoded(from) + "/d"));
    QVERIFY(writeFile(encoded(from) + "/d/a", 600000, 'a'));
    // Two 600000-byte files total 1200000 bytes, more than the 1048576 bytes of the mount, so the
    // copy runs out of space part way through.
    QVERIFY(writeFile(encoded(from) + "/d/b", 600000, 'b'));

    const FileOpResult result = movePath(encoded(from) + "/d", mountPoint);
    QVERIFY(!result.ok());
    QCOMPARE(result.errorCode, ENOSPC);
    // On ENOSPC the source keeps both files, and b keeps its content.
    QCOMPARE(treeOf(encoded(from)), (QList<QByteArray>{"d", "d/a", "d/b"}));
    QCOMPARE(readFile(encoded(from) + "/d/b"), QByteArray(600000, 'b'));
    QCOMPARE(treeOf(mountPoint), QList<QByteArray>{}); // no partial copy left behind
}

void TestFileManager::renameNeverReplaces_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("target"); // empty: the name is free
    QTest::addColumn<bool>("withoutFlag");

    // Every case runs twice, once through renameNoReplace and once through
    // renameNoReplaceWithoutFlag, with the same expectations.
    for (const bool withoutFlag : {false, true}) {
        const QByteArray how = withoutFlag ? ", without the flag" : "";
        QTest::newRow("file to a free name" + how) << QByteArray("file") << QByteArray() << withoutFlag;
        QTest::newRow("folder to a free name" + how) << QByteArray("folder") << QByteArray() << withoutFlag;
        QTest::newRow("link to a free name" + how) << QByteArray("link") << QByteArray() << withoutFlag;
        QTest::newRow("file onto a file" + how) << QByteArray("file") << QByteArray("file") << withoutFlag;
        // A dangling link still takes the name, so it must not be replaced.
        QTest::newRow("file onto a dangling link" + how) << QByteArray("file") << QByteArray("dangling link")
                                                        << withoutFlag;
        // An empty folder is kept too, even though a plain POSIX rename may replace an empty
        // folder with a folder.
        QTest::newRow("folder onto an empty folder" + how) << QByteArray("folder") << QByteArray("empty folder")
                                                          << withoutFlag;
        QTest::newRow("link onto a folder" + how) << QByteArray("link") << QByteArray("folder") << withoutFlag;
    }
}

void TestFileManager::renameNeverReplaces()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, target);
    QFETCH(bool, withoutFlag);
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    QVERIFY(makeDir(root + "/from") && makeDir(root + "/to"));
    const QByteArray name = "item\xff"; // raw bytes all the way
    QVERIFY(makeItem(root + "/from/" + name, source, "s"));
    if (!target.isEmpty())
        QVERIFY(makeItem(root + "/to/" + name, target, "t"));
    const QByteArray sourceBefore = fingerprint(root + "/from/" + name);
    // For a free name the target's fingerprint is "missing".
    const QByteArray targetBefore = fingerprint(root + "/to/" + name);

    // Both renames take folder descriptors plus names; O_CLOEXEC keeps the descriptors out of any
    // child process.
    const int fromDir = ::open((root + "/from").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int toDir = ::open((root + "/to").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fromDir >= 0 && toDir >= 0);
    // Each returns 0 or an errno value, as the comparisons with 0 and EEXIST below show.
    const int error = withoutFlag ? renameNoReplaceWithoutFlag(fromDir, name.constData(), toDir, name.constData())
                                  : renameNoReplace(fromDir, name.constData(), toDir, name.constData());
    ::close(fromDir);
    ::close(toDir);

    if (target.isEmpty()) {
        QCOMPARE(error, 0);
        // On a free name the item arrives unchanged in kind and content, and the source folder no
        // longer has it.
        QCOMPARE(fingerprint(root + "/to/" + name), sourceBefore);
        QCOMPARE(fingerprint(root + "/from/" + name), QByteArray("missing"));
    } else {
        // On a taken name both sides keep their fingerprints.
        QCOMPARE(error, EEXIST);
        QCOMPARE(fingerprint(root + "/to/" + name), targetBefore);
        QCOMPARE(fingerprint(root + "/from/" + name), sourceBefore);
    }
    // Nothing else left behind, such as a claim of the name.
    QCOMPARE(DirectoryListing::ofPath(root + "/from").names.size(), std::size_t(target.isEmpty() ? 0 : 1));
    // The destination always ends with exactly one entry: the moved item or the untouched target.
    QCOMPARE(DirectoryListing::ofPath(root + "/to").names.size(), std::size_t(1));
}

void TestFileManager::pathNames_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("parent");
    QTest::addColumn<QByteArray>("baseName");

    // The root is its own parent and has an empty base name.
    QTest::newRow("root") << QByteArray("/") << QByteArray("/") << QByteArray();
    QTest::newRow("top level") << QByteArray("/a") << QByteArray("/") << QByteArray("a");
    QTest::newRow("nested") << QByteArray("/a/b") << QByteArray("/a") << QByteArray("b");
    // Trailing and repeated slashes are ignored when splitting.
    QTest::newRow("trailing slashes") << QByteArray("/a/b//") << QByteArray("/a") << QByteArray("b");
    QTest::newRow("repeated slashes") << QByteArray("/a//b") << QByteArray("/a") << QByteArray("b");
    // A bare relative name has . as its parent, and so does the empty path, whose base name is
    // empty.
    QTest::newRow("relative name") << QByteArray("a") << QByteArray(".") << QByteArray("a");
    QTest::newRow("relative nested") << QByteArray("a/b/") << QByteArray("a") << QByteArray("b");
    QTest::newRow("empty") << QByteArray() << QByteArray(".") << QByteArray();
    QTest::newRow("not UTF-8") << QByteArray("/caf\xe9/\xff") << QByteArray("/caf\xe9") << QByteArray("\xff");
}

void TestFileManager::pathNames()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, parent);
    QFETCH(QByteArray, baseName);
    QCOMPARE(PathNames::parentOf(path), parent);
    QCOMPARE(PathNames::baseNameOf(path), baseName);
}

void TestFileManager::nearestExistingFolder_data()
{
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("relative"); // asked from inside the fixture, else under its path

    QTest::newRow("root") << QByteArray("/") << QByteArray("/") << false;
    QTest::newRow("the folder itself") << QByteArray("d") << QByteArray("d") << false;
    QTest::newRow("trailing slashes") << QByteArray("d//") << QByteArray("d") << false;
    QTest::newRow("missing chain") << QByteArray("d/x/y/z") << QByteArray("d") << false;
    // A file is not a folder, so the folder holding it is given.
    QTest::newRow("a file gives its folder") << QByteArray("d/f/x") << QByteArray("d") << false;
    // A link to a folder counts as a folder and is returned under its own name, not resolved to d.
    QTest::newRow("link to a folder is opened") << QByteArray("link/x") << QByteArray("link") << false;
    // A dangling link is no folder, so the search goes up to d.
    QTest::newRow("dangling link is passed over") << QByteArray("d/dangling") << QByteArray("d") << false;
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9/\xff/x") << QByteArray("caf\xe9") << false;
    QTest::newRow("relative-looking") << QByteArray("d/x") << QByteArray("d") << true;
    // With relative input and nothing existing, the answer is the current folder, still spelt
    // relatively as a dot.
    QTest::newRow("relative, nothing exists") << QByteArray("x/y") << QByteArray(".") << true;
    // The search stops at the root.
    QTest::newRow("nothing above exists") << QByteArray("/no-such-top-folder/x") << QByteArray("/") << false;
}

void TestFileManager::nearestExistingFolder()
{
    QFETCH(QByteArray, asked);
    QFETCH(QByteArray, expected);
    QFETCH(bool, relative);
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    QVERIFY(makeDir(root + "/d") && writeFile(root + "/d/f") && makeDir(root + "/caf\xe9"));
    // The link's target is relative, naming d next to it.
    QVERIFY(::symlink("d", (root + "/link").constData()) == 0);
    QVERIFY(::symlink("no-such-item", (root + "/d/dangling").constData()) == 0);
    // Absolute rows and relative-mode rows are used as given; all others get the fixture path
    // prepended, for the question and the expected answer alike.
    const auto in = [&](const QByteArray &p) { return relative || p.startsWith('/') ? p : root + '/' + p; };

    const QString before = QDir::currentPath();
    // Relative rows are asked from inside the fixture, so the process's current folder changes for
    // the call.
    if (relative)
        QVERIFY(QDir::setCurrent(dir.path()));
    const QByteArray found = PathNames::nearestExistingFolder(in(asked));
    // The old folder is restored before the comparison, so a failing row does not leave later
    // tests running inside the fixture.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(found, in(expected));
}

QTEST_GUILESS_MAIN(TestFileManager)
#include "tst_filemanager.moc"
