/*
 * Tests FolderGrants: how paths are normalised, the keys under which grants are written to a JSON
 * settings file, how a stored grant resolves after its folder changes, whether a grant covers a
 * path below it, the refusal of a root grant or a mismatched key, stopping access, and the listing
 * of granted folders. Before each test, init builds a new temporary folder holding Downloads,
 * Downloads/Sub, Other and Downloads/a.txt, plus a settings file and a FolderGrants over it;
 * cleanup tears these down. Tests that need symbolic links make them inside that folder, so no
 * test sees another's links. Several tests read the file back in a new SettingsFile to check what
 * was written.
 */
#include "access/FolderGrants.h"
#include "access/GrantRecord.h"
#include "access/GrantStore.h"
#include "access/PathUrl.h"
#include "fileops/ItemStatus.h"
#include "settings/SettingsFile.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace tarnwick;

using namespace TestSupport;

class TestFolderGrants : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void normalisedPath_data();
    void normalisedPath();
    void keys_data();
    void keys();
    void resolveAfterChange_data();
    void resolveAfterChange();
    void lookupFindsGrant_data();
    void lookupFindsGrant();
    void rootGrantServesNothing();
    void bookmarkUnderAnotherKeyServesNothing();
    void stopAccess();
    void grantedFoldersListed_data();
    void grantedFoldersListed();

private:
    // Joins a name to the real root; path("") would add a trailing slash, which is why
    // lookupFindsGrant passes m_root itself for its empty row.
    QByteArray path(const char *relative) const { return m_root + '/' + relative; }
    QUrl url(const char *relative) const { return PathUrl::fromPath(path(relative)); }
    // The grant stored under the folder's own key, whatever is at the path now.
    std::optional<GrantRecord> stored(const char *relative) const
    {
        // The true argument makes a folder URL, whose key ends with a slash as the keys rows show,
        // so only a grant stored under the folder's key is found.
        const QUrl folder = PathUrl::fromPath(path(relative), true);
        return GrantRecord::fromJson(
            m_defaults->value(GrantStore::keyForBookmarkDataForURL(folder)));
    }

    // Held by pointer so that init can rebuild each one for every test and cleanup can destroy
    // them in a set order.
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_root; // real path of the fixture folder
    // m_access is built over *m_defaults, so it must be destroyed first, which the order in
    // cleanup keeps.
    std::unique_ptr<SettingsFile> m_defaults;
    std::unique_ptr<FolderGrants> m_access;
};

void TestFolderGrants::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The real path is used because expected paths are compared after links are resolved, and the
    // temporary folder may itself lie under a link.
    m_root = realOf(QFile::encodeName(m_dir->path()));
    QVERIFY(makeDir(path("Downloads")));
    QVERIFY(makeDir(path("Downloads/Sub")));
    QVERIFY(makeDir(path("Other")));
    QVERIFY(writeFile(path("Downloads/a.txt")));
    m_defaults = std::make_unique<SettingsFile>(QFile::decodeName(path("defaults.json")));
    m_access = std::make_unique<FolderGrants>(*m_defaults);
}

void TestFolderGrants::cleanup()
{
    // Destroyed in reverse order of creation: the grants object refers to the settings file, and
    // both live in the temporary folder, which goes last.
    m_access.reset();
    m_defaults.reset();
    m_dir.reset();
}

// Expected paths drop "." parts, double and trailing slashes, apply "..", and follow links, while
// a tail that does not exist is kept as written.
void TestFolderGrants::normalisedPath_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << QByteArray("Downloads") << QByteArray("Downloads");
    QTest::newRow("dot and double slash") << QByteArray("./Downloads//Sub/.") << QByteArray("Downloads/Sub");
    QTest::newRow("dot dot") << QByteArray("Downloads/Sub/../a.txt") << QByteArray("Downloads/a.txt");
    QTest::newRow("trailing slash") << QByteArray("Downloads/") << QByteArray("Downloads");
    QTest::newRow("link to folder") << QByteArray("link") << QByteArray("Downloads");
    QTest::newRow("through a link") << QByteArray("link/Sub") << QByteArray("Downloads/Sub");
    // deep points to Downloads/Sub, so ".." applies to the link's target and gives Downloads, not
    // the fixture root that holds the link.
    QTest::newRow("dot dot after a link leaves its target") << QByteArray("deep/..") << QByteArray("Downloads");
    QTest::newRow("missing tail kept") << QByteArray("link/Missing/x") << QByteArray("Downloads/Missing/x");
    // Missing does not exist, so ".." cancels it by name; link then resolves to Downloads.
    QTest::newRow("dot dot out of a missing tail") << QByteArray("Missing/../link") << QByteArray("Downloads");
}

void TestFolderGrants::normalisedPath()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    // The links are made here, not in init, so only this test's fixture holds them.
    QCOMPARE(::symlink(path("Downloads").constData(), path("link").constData()), 0);
    QCOMPARE(::symlink(path("Downloads/Sub").constData(), path("deep").constData()), 0);

    QCOMPARE(PathUrl::normalisedPath(m_root + '/' + input), m_root + '/' + expected);
}

void TestFolderGrants::keys_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QByteArray>("keyTail");

    QTest::newRow("folder ends with a slash") << QByteArray("Downloads") << true << QByteArray("Downloads/");
    QTest::newRow("file has no slash") << QByteArray("Downloads/a.txt") << false << QByteArray("Downloads/a.txt");
    QTest::newRow("space escaped") << QByteArray("Down loads") << true << QByteArray("Down%20loads/");
    // A byte that is not UTF-8, "%" and "#" are all percent-encoded in the key.
    QTest::newRow("not UTF-8") << QByteArray("D\xff%#") << true << QByteArray("D%FF%25%23/");
}

void TestFolderGrants::keys()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, folder);
    QFETCH(QByteArray, keyTail);
    const QByteArray itemPath = m_root + '/' + name;
    // Rows naming Downloads or a.txt reuse init's items; only new names are created.
    if (!exists(itemPath))
        QVERIFY(folder ? makeDir(itemPath) : writeFile(itemPath));

    QVERIFY(m_access->persistPermissionPath(itemPath));

    const QString expectedKey = QLatin1String("bd_file://")
                                + QString::fromLatin1(m_root.toPercentEncoding("/") + '/' + keyTail);
    // Read back from the file: the grant must outlive the process.
    SettingsFile reread(QFile::decodeName(path("defaults.json")));
    // Exactly one key means persisting writes nothing else to the file.
    QCOMPARE(reread.keys(), QStringList{expectedKey});
    const auto data = GrantRecord::fromJson(reread.value(expectedKey));
    QVERIFY(data);
    QCOMPARE(data->path(), itemPath);
    QCOMPARE(data->isFolder(), folder);
    // The stored inode lets a later resolve tell the original item from a new one put at the same
    // path.
    QCOMPARE(data->inode(), ItemStatus::ofPath(itemPath).inode);
    // Access starts for the item granted, whether it is a folder or a file.
    QVERIFY(m_access->startAccess(PathUrl::fromPath(itemPath), false));
}

void TestFolderGrants::resolveAfterChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("persist");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("refreshed");

    // Columns: what happens to Downloads after the grant, whether startAccess may rewrite the
    // stored grant, whether the grant still resolves, and whether the stored inode changes.
    QTest::newRow("unchanged") << "none" << true << true << false;
    QTest::newRow("replaced, persist yes") << "replace" << true << true << true;
    QTest::newRow("replaced, persist no") << "replace" << false << true << false;
    QTest::newRow("removed") << "remove" << true << false << false;
    QTest::newRow("link swapped in") << "link" << true << false << false;
    QTest::newRow("file in its place") << "file" << true << false << false;
}

void TestFolderGrants::resolveAfterChange()
{
    QFETCH(QString, change);
    QFETCH(bool, persist);
    QFETCH(bool, answer);
    QFETCH(bool, refreshed);

    QVERIFY(m_access->persistPermissionPath(path("Downloads")));
    const auto before = stored("Downloads");
    QVERIFY(before);

    const QByteArray downloads = path("Downloads");
    if (change != QLatin1String("none"))
        QCOMPARE(::rename(downloads.constData(), path("Old").constData()), 0);
    if (change == QLatin1String("replace"))
        QVERIFY(makeDir(downloads)); // a new inode: the old folder still exists
    else if (change == QLatin1String("link"))
        QCOMPARE(::symlink(path("Other").constData(), downloads.constData()), 0);
    else if (change == QLatin1String("file"))
        QVERIFY(writeFile(downloads));

    bool stale = false;
    // Only a new folder at the same path both resolves and sets stale; a removed folder, a link or
    // a file resolves to nothing.
    const auto resolved = before->resolve(&stale);
    QCOMPARE(resolved.has_value(), answer);
    QCOMPARE(stale, change == QLatin1String("replace"));

    // startAccess gives the same answer as resolve, and only with persist does it rewrite the
    // stored record of a replaced folder.
    QCOMPARE(m_access->startAccess(PathUrl::fromPath(downloads, true), persist), answer);
    QCOMPARE(m_access->isAccessing(downloads), answer);
    // In the link row, Downloads points at Other, yet access must not reach Other.
    QCOMPARE(m_access->isAccessing(path("Other")), false);

    const auto after = stored("Downloads");
    QVERIFY(after);
    // The inode differs only when startAccess rewrote the grant; otherwise the old record stays
    // stored, even for a removed folder.
    QCOMPARE(after->inode() != before->inode(), refreshed);
    if (refreshed)
        QCOMPARE(after->inode(), ItemStatus::ofPath(downloads).inode);
}

void TestFolderGrants::lookupFindsGrant_data()
{
    QTest::addColumn<QByteArray>("granted");
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<bool>("answer");

    QTest::newRow("same folder") << QByteArray("Downloads") << QByteArray("Downloads") << true;
    QTest::newRow("folder below") << QByteArray("Downloads") << QByteArray("Downloads/Sub") << true;
    QTest::newRow("file below") << QByteArray("Downloads") << QByteArray("Downloads/a.txt") << true;
    QTest::newRow("missing below") << QByteArray("Downloads") << QByteArray("Downloads/No/Deeper") << true;
    // An empty granted name grants the fixture root itself, an ancestor of every name asked.
    QTest::newRow("ancestor of root fixture") << QByteArray("") << QByteArray("Downloads/Sub") << true;
    QTest::newRow("sibling") << QByteArray("Other") << QByteArray("Downloads") << false;
    QTest::newRow("below is not above") << QByteArray("Downloads/Sub") << QByteArray("Downloads") << false;
    QTest::newRow("dot dot") << QByteArray("Downloads") << QByteArray("Other/../Downloads/./Sub") << true;
    QTest::newRow("through a link") << QByteArray("Downloads") << QByteArray("link/Sub") << true;
    // Downloads/out lies under the grant by name but is a link to Other, so after resolving it
    // falls outside the grant.
    QTest::newRow("link out of the grant") << QByteArray("Downloads") << QByteArray("Downloads/out") << false;
    // Down is a real folder whose name is a prefix of Downloads; only whole path parts make one
    // folder the ancestor of another.
    QTest::newRow("name prefix is no ancestor") << QByteArray("Down") << QByteArray("Downloads") << false;
}

void TestFolderGrants::lookupFindsGrant()
{
    QFETCH(QByteArray, granted);
    QFETCH(QByteArray, asked);
    QFETCH(bool, answer);
    // These items are made for every row, so rows differ only in what is granted and what is
    // asked.
    QVERIFY(makeDir(path("Down")));
    QCOMPARE(::symlink(path("Downloads").constData(), path("link").constData()), 0);
    QCOMPARE(::symlink(path("Other").constData(), path("Downloads/out").constData()), 0);

    QVERIFY(m_access->persistPermissionPath(granted.isEmpty() ? m_root : path(granted.constData())));
    const QUrl askedURL = PathUrl::fromPath(path(asked.constData()));

    QCOMPARE(m_access->startAccess(askedURL, true), answer);
    // Asked names with links or ".." name the granted folder only after normalising, so
    // isAccessing is given the normalised path.
    QCOMPARE(m_access->isAccessing(PathUrl::normalisedPath(path(asked.constData()))), answer);
}

void TestFolderGrants::rootGrantServesNothing()
{
    const auto rootGrant = GrantRecord::create("/");
    QVERIFY(rootGrant);
    const QUrl root = PathUrl::fromPath("/", true);
    // Written through persist() directly, bypassing persistPermissionPath; the single key is
    // stored, yet every lookup and start below refuses it.
    QVERIFY(m_access->persist().setBookmarkData(*rootGrant, root));
    QCOMPARE(m_defaults->keys(), QStringList{QStringLiteral("bd_file:///")});

    QVERIFY(!m_access->persist().bookmarkDataForURL(root));
    QVERIFY(!m_access->persist().bookmarkDataForURL(url("Downloads")));
    QVERIFY(!m_access->startAccess(root, true));
    QVERIFY(!m_access->startAccess(url("Downloads"), true));
    QVERIFY(!m_access->isAccessing(path("Downloads")));
}

void TestFolderGrants::bookmarkUnderAnotherKeyServesNothing()
{
    const auto other = GrantRecord::create(path("Other"));
    QVERIFY(other);
    // Other's record sits under the key of Downloads, so record and key disagree and neither
    // folder gains access.
    QVERIFY(m_access->persist().setBookmarkData(*other, url("Downloads")));

    QVERIFY(!m_access->persist().bookmarkDataForURL(url("Downloads")));
    QVERIFY(!m_access->startAccess(url("Downloads"), true));
    QVERIFY(!m_access->isAccessing(path("Other")));
}

void TestFolderGrants::stopAccess()
{
    QVERIFY(m_access->persistPermissionPath(path("Downloads")));
    QVERIFY(m_access->startAccess(url("Downloads/Sub"), true));
    QVERIFY(m_access->isAccessing(path("Downloads/Sub")));

    // Stopping the granted folder also ends access to Sub below it.
    QVERIFY(m_access->stopAccess(url("Downloads")));
    QVERIFY(!m_access->isAccessing(path("Downloads/Sub")));
    QVERIFY(m_access->stopAccess(url("Other"))); // nothing stored: still true
}

void TestFolderGrants::grantedFoldersListed_data()
{
    // Items granted in order; "Other@Downloads" stores Other's grant under
    // the key of Downloads.
    QTest::addColumn<QList<QByteArray>>("granted");
    QTest::addColumn<QList<QByteArray>>("listed");

    using List = QList<QByteArray>;
    QTest::newRow("none") << List{} << List{};
    QTest::newRow("one folder") << List{"Downloads"} << List{"Downloads"};
    // Folders come back sorted by path, and a nested grant is listed along with its parent.
    QTest::newRow("sorted, nested kept") << List{"Other", "Downloads/Sub", "Downloads"} << List{"Downloads", "Downloads/Sub", "Other"};
    QTest::newRow("a file is no folder") << List{"Downloads/a.txt", "Other"} << List{"Other"};
    QTest::newRow("under another key") << List{"Other@Downloads"} << List{};
    QTest::newRow("root grants nothing") << List{"/", "Other"} << List{"Other"};
    // A name that is not UTF-8 comes back as its raw bytes.
    QTest::newRow("not UTF-8") << List{"D\xff%#"} << List{"D\xff%#"};
}

void TestFolderGrants::grantedFoldersListed()
{
    QFETCH(QList<QByteArray>, granted);
    QFETCH(QList<QByteArray>, listed);
    const QByteArray notUtf8 = path("D\xff%#");
    if (granted.contains("D\xff%#"))
        QVERIFY(makeDir(notUtf8));
    // An unrelated key in the same file must be left out of the listing.
    m_defaults->setValue(QStringLiteral("unrelated"), QJsonValue(true));
    for (const QByteArray &item : granted) {
        if (item == "/") {
            QVERIFY(m_access->persist().setBookmarkData(*GrantRecord::create("/"), PathUrl::fromPath("/", true)));
        } else if (const qsizetype at = item.indexOf('@'); at >= 0) {
            const auto record = GrantRecord::create(path(item.left(at).constData()));
            QVERIFY(record);
            QVERIFY(m_access->persist().setBookmarkData(*record, url(item.mid(at + 1).constData())));
        } else {
            QVERIFY(m_access->persistPermissionPath(path(item.constData())));
        }
    }
    QList<QByteArray> expected;
    for (const QByteArray &item : listed)
        expected << path(item.constData());
    // Read back from the file, as another process would.
    SettingsFile reread(QFile::decodeName(path("defaults.json")));
    // Lists through a GrantStore over the re-read file rather than through m_access, so the result
    // depends only on what was written.
    const QList<QByteArray> folders = GrantStore(reread).grantedFolders();
    // QTemporaryDir cannot remove a name that is not UTF-8.
    ::rmdir(notUtf8.constData());
    QCOMPARE(folders, expected);
}

QTEST_GUILESS_MAIN(TestFolderGrants)
#include "tst_foldergrants.moc"
