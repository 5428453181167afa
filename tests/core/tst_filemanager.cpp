#include "platform/DirectoryListing.h"
#include "platform/ItemStatus.h"
#include "platform/KTFileManager_FileHandle.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

using namespace TestSupport;
using namespace KTFileManager_FileHandle;

namespace {

QByteArray encoded(const QTemporaryDir &dir)
{
    return QFile::encodeName(dir.path());
}

// Names of everything under path, relative, sorted; raw bytes, so names that
// are not UTF-8 show as they are.
void collect(const QByteArray &base, const QByteArray &relative, QList<QByteArray> &names)
{
    const QByteArray folder = relative.isEmpty() ? base : base + '/' + relative;
    for (const QByteArray &name : DirectoryListing::ofPath(folder).names) {
        const QByteArray child = relative.isEmpty() ? name : relative + '/' + name;
        names.append(child);
        if (ItemStatus::ofPath(base + '/' + child).isFolder())
            collect(base, child, names);
    }
}

QList<QByteArray> treeOf(const QByteArray &path)
{
    QList<QByteArray> names;
    collect(path, QByteArray(), names);
    std::sort(names.begin(), names.end());
    return names;
}

// A folder on another file system than the build tree, so moves there must copy.
QByteArray otherFileSystemBase()
{
    return QByteArrayLiteral("/dev/shm");
}

QByteArray buildTreeBase()
{
    const QByteArray dir = qgetenv("TW_TEST_BINARY_DIR");
    return dir.isEmpty() ? QFile::encodeName(QDir::currentPath()) : dir;
}

bool sameDevice(const QByteArray &a, const QByteArray &b)
{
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
};

void TestFileManager::removeItems_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QList<QByteArray>>("left");

    QTest::newRow("file") << QList<QByteArray>{"a", "b"} << QByteArray("a") << QList<QByteArray>{"b"};
    QTest::newRow("nested folder") << QList<QByteArray>{"d/", "d/e/", "d/e/f", "d/.hidden", "keep"} << QByteArray("d")
                                   << QList<QByteArray>{"keep"};
    QTest::newRow("empty folder") << QList<QByteArray>{"d/"} << QByteArray("d") << QList<QByteArray>{};
    QTest::newRow("name not utf-8") << QList<QByteArray>{"caf\xe9/", "caf\xe9/\xff"} << QByteArray("caf\xe9")
                                    << QList<QByteArray>{};
    QTest::newRow("trailing slash") << QList<QByteArray>{"d/", "d/x"} << QByteArray("d/") << QList<QByteArray>{};
}

void TestFileManager::removeItems()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QByteArray, target);
    QFETCH(QList<QByteArray>, left);
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    for (const QByteArray &e : entries)
        QVERIFY(e.endsWith('/') ? makeDir(root + '/' + e.chopped(1)) : writeFile(root + '/' + e, 100));

    const FileOpResult result = removePath(root + '/' + target);
    QVERIFY2(result.ok(), qPrintable(result.message));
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
    QVERIFY(::symlink((out + "/precious").constData(), (root + "/tree/link").constData()) == 0);
    QVERIFY(::symlink((out + "/precious").constData(), (root + "/toplink").constData()) == 0);

    // A link planted inside a folder being removed goes, its target stays.
    QVERIFY(removePath(root + "/tree").ok());
    QVERIFY(!exists(root + "/tree"));
    // A link given as the path itself is removed as a link.
    QVERIFY(removePath(root + "/toplink").ok());
    QVERIFY(!exists(root + "/toplink"));
    QCOMPARE(treeOf(out), (QList<QByteArray>{"precious", "precious/data"}));
}

void TestFileManager::removeOfNothingSucceeds()
{
    QTemporaryDir dir;
    QVERIFY(removePath(encoded(dir) + "/never-there").ok());
    QVERIFY(removePath(encoded(dir) + "/no/such/parent").ok());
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
    chownTree(root, kNobody);
    QVERIFY(::chmod((root + "/ro").constData(), 0555) == 0);

    const int outcome = runUnprivileged([&] {
        const FileOpResult file = removePath(root + "/ro/g");
        if (file.ok() || file.errorCode != EACCES || file.path != root + "/ro/g" || file.message.isEmpty())
            return 1;
        // The folder's content can go (its own folder is writable), the folder itself cannot.
        const FileOpResult folder = removePath(root + "/ro/d");
        if (folder.ok() || folder.errorCode != EACCES)
            return 2;
        return 0;
    });
    ::chmod((root + "/ro").constData(), 0755);
    QCOMPARE(outcome, 0);
    QVERIFY(exists(root + "/ro/g"));
    QVERIFY(exists(root + "/ro/d"));
}

void TestFileManager::moveWithinFileSystem_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QList<QByteArray>>("expectedInDestination");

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
    QCOMPARE(result.errorCode, EEXIST);
    QCOMPARE(result.path, encoded(to) + "/report.pdf");
    QCOMPARE(readFile(encoded(from) + "/report.pdf"), QByteArray(10, 'a'));
    QCOMPARE(readFile(encoded(to) + "/report.pdf"), QByteArray(20, 'b'));
}

void TestFileManager::moveOfVanishedSource()
{
    QTemporaryDir from;
    QTemporaryDir to;
    const FileOpResult result = movePath(encoded(from) + "/gone", encoded(to));
    QVERIFY(!result.ok());
    QCOMPARE(result.errorCode, ENOENT);
    QCOMPARE(treeOf(encoded(to)), QList<QByteArray>{});

    QVERIFY(writeFile(encoded(from) + "/f", 1));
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
        return (!result.ok() && result.errorCode == EACCES) ? 0 : 1;
    });
    ::chmod((root + "/ro").constData(), 0755);
    QCOMPARE(outcome, 0);
    QVERIFY(exists(root + "/src/f"));
    QCOMPARE(treeOf(root + "/ro"), QList<QByteArray>{});
}

void TestFileManager::moveFolderIntoItselfFails()
{
    QTemporaryDir dir;
    const QByteArray root = encoded(dir);
    QVERIFY(makeDir(root + "/d"));
    QVERIFY(makeDir(root + "/d/inner"));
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
    if (sameDevice(encoded(from), encoded(to)))
        QSKIP("the shared-memory folder is on the same file system as the build tree here");

    QByteArray source;
    QList<QByteArray> expected;
    if (folder) {
        source = encoded(from) + "/album";
        QVERIFY(makeDir(source));
        QVERIFY(makeDir(source + "/sub"));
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
        QVERIFY(::readlink((encoded(to) + "/album/link").constData(), target, sizeof target - 1) > 0);
        QCOMPARE(QByteArray(target), QByteArray("/etc/hostname"));
        struct stat sb;
        QVERIFY(::stat((encoded(to) + "/album/sub").constData(), &sb) == 0);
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
    QCOMPARE(result.errorCode, EEXIST);
    QCOMPARE(treeOf(encoded(from)), (QList<QByteArray>{"d", "d/x"}));
    QCOMPARE(treeOf(encoded(to)), (QList<QByteArray>{"d", "d/old"}));
}

void TestFileManager::moveAcrossFileSystemsWhenDiskIsFull()
{
    QTemporaryDir from(QFile::decodeName(buildTreeBase() + "/tw-test-XXXXXX"));
    QTemporaryDir small;
    const QByteArray mountPoint = encoded(small);
    if (::mount("tarnwick-test", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("cannot mount a small file system here");
    auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });

    QVERIFY(makeDir(encoded(from) + "/d"));
    QVERIFY(writeFile(encoded(from) + "/d/a", 600000, 'a'));
    QVERIFY(writeFile(encoded(from) + "/d/b", 600000, 'b'));

    const FileOpResult result = movePath(encoded(from) + "/d", mountPoint);
    QVERIFY(!result.ok());
    QCOMPARE(result.errorCode, ENOSPC);
    QCOMPARE(treeOf(encoded(from)), (QList<QByteArray>{"d", "d/a", "d/b"}));
    QCOMPARE(readFile(encoded(from) + "/d/b"), QByteArray(600000, 'b'));
    QCOMPARE(treeOf(mountPoint), QList<QByteArray>{}); // no partial copy left behind
}

QTEST_GUILESS_MAIN(TestFileManager)
#include "tst_filemanager.moc"
