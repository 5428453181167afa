/*
 * Exercises file-type icons, file URIs and the thumbnail cache and loader against real files on
 * disk. initTestCase makes a files directory inside a temporary directory kept for the whole run,
 * and init gives each test its own empty cache directory and points XDG_CACHE_HOME at it, so every
 * ThumbnailLoader built in a test stores its thumbnails there. Tests write small images, ask the
 * loader for thumbnails, wait on its thumbnailReady signal through a QSignalSpy, then check both
 * the image delivered and the files left under the cache, using stat and a directory walk. drain
 * waits for the loader to go idle before reading everything the spy caught.
 */
#include "results/FileIcons.h"
#include "results/FileUri.h"
#include "results/ThumbnailCache.h"
#include "results/ThumbnailLoader.h"
#include "theme/Icons.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

using namespace tarnwick;

namespace {

// Colour of every source image written here; foreignColour marks thumbnails planted in the cache,
// so near() tells which of the two the loader returned.
QColor sourceColour()
{
    return QColor(20, 90, 230);
}

QColor foreignColour()
{
    return QColor(230, 30, 30);
}

// Writes an opaque image of one colour at quality 100 and returns whether saving succeeded; the
// byte path is decoded to a QString for QImage.
bool writeImage(const QByteArray &path, QSize size, const QColor &colour, const char *format = "png")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(QFile::decodeName(path), format, 100);
}

// Whole seconds of the modification time, the form the cache's Thumb::MTime text is compared with;
// -1 if stat fails.
qint64 mtimeOf(const QByteArray &path)
{
    struct stat sb;
    return ::stat(path.constData(), &sb) == 0 ? qint64(sb.st_mtim.tv_sec) : -1;
}

// Permission bits, including setuid, setgid and sticky, or 0 if stat fails.
mode_t modeOf(const QByteArray &path)
{
    struct stat sb;
    return ::stat(path.constData(), &sb) == 0 ? (sb.st_mode & 07777) : 0;
}

// Lists every regular file, hidden ones included, in all subdirectories, sorted so two listings
// compare equal regardless of walk order.
QStringList filesUnder(const QByteArray &root)
{
    QStringList files;
    QDirIterator it(QFile::decodeName(root), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// Each channel may differ by up to 11, so scaled or re-encoded pixels still match.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

} // namespace

// Icons by type, file URIs, and image thumbnails through the shared
// freedesktop cache: where they are stored and under which keys, reuse of
// what another application wrote, staleness, the cache's own files, and the
// short queue that keeps a fast scroll from piling up work.
class TestThumbnails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void uriLikeQt_data();
    void uriLikeQt();
    void uriKeepsRawBytes();
    void bundledIconWithoutTheme_data();
    void bundledIconWithoutTheme();
    void cacheRootFollowsXdg();
    void madeAndStored_data();
    void madeAndStored();
    void otherApplicationsThumbnailIsReused_data();
    void otherApplicationsThumbnailIsReused();
    void staleThumbnailIsMadeAgain();
    void nothingWrittenInsideTheCache();
    void damagedImageIsRememberedAsFailed();
    void fastScrollMakesOnlyTheLastRows();
    void cancelPendingKeepsOnlyRunningJobs();

private:
    // Joins a name onto the files directory.
    QByteArray file(const QByteArray &name) const { return m_files + '/' + name; }
    // Thumbnail root under the current test's cache directory, which init has also set as
    // XDG_CACHE_HOME.
    QByteArray cacheRoot() const { return m_cache + "/thumbnails"; }
    // Waits until the loader has nothing left to do, collecting what arrived.
    QHash<QByteArray, QImage> drain(ThumbnailLoader &loader, QSignalSpy &spy);

    // Removed with everything under it when the test object is destroyed.
    QTemporaryDir m_dir;
    QByteArray m_files;
    QByteArray m_cache;
};

void TestThumbnails::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Source images share this directory across tests; each test uses its own file names.
    m_files = QFile::encodeName(m_dir.path()) + "/files";
    QVERIFY(TestSupport::makeDir(m_files));
}

void TestThumbnails::init()
{
    // A fresh, empty cache for every test.
    static int round = 0;
    // The static counter gives cache1, cache2 and so on, so the next test sees nothing a previous
    // one wrote.
    m_cache = QFile::encodeName(m_dir.path()) + "/cache" + QByteArray::number(++round);
    QVERIFY(TestSupport::makeDir(m_cache));
    // Set before each test so loaders built in it find the new cache; cacheRootFollowsXdg changes
    // it, and the next init puts back a valid one.
    qputenv("XDG_CACHE_HOME", m_cache);
}

QHash<QByteArray, QImage> TestThumbnails::drain(ThumbnailLoader &loader, QSignalSpy &spy)
{
    // Polls for up to 20 seconds while processing events; the result is not checked, so a timeout
    // shows up as missing entries in the caller's comparisons.
    [[maybe_unused]] const bool idle = QTest::qWaitFor([&loader] {
        return loader.pendingCount() == 0 && loader.runningCount() == 0;
    }, 20000);
    QHash<QByteArray, QImage> arrived;
    // Each signal carries the path and then the image; a path delivered twice keeps its last
    // image.
    for (const QList<QVariant> &signal : std::as_const(spy))
        arrived.insert(signal.at(0).toByteArray(), signal.at(1).value<QImage>());
    return arrived;
}

void TestThumbnails::uriLikeQt_data()
{
    QTest::addColumn<QString>("path");
    // Each path must yield exactly the bytes QUrl's encoding gives, across spaces, percent signs,
    // reserved and sub-delimiter characters, non-ASCII text and control characters.
    QTest::newRow("plain") << QStringLiteral("/home/u/Downloads/photo.png");
    QTest::newRow("space and percent") << QStringLiteral("/home/u/a b%20c.png");
    QTest::newRow("hash and question mark") << QStringLiteral("/home/u/#1?.png");
    QTest::newRow("brackets and semicolon") << QStringLiteral("/home/u/Film [1080p];x.mkv");
    QTest::newRow("sub-delimiters") << QStringLiteral("/home/u/!$&'()*+,=:@~_-.png");
    QTest::newRow("accents and chinese") << QStringLiteral("/home/u/caf\u00e9 \u4e0b\u8f7d.jpg");
    QTest::newRow("controls and quotes") << QStringLiteral("/home/u/a\tb\"<>\\^`{|}.txt");
}

void TestThumbnails::uriLikeQt()
{
    QFETCH(QString, path);
    // The path is passed as UTF-8 bytes, the form FileUri takes.
    QCOMPARE(FileUri::fromPath(path.toUtf8()), QUrl::fromLocalFile(path).toEncoded());
}

void TestThumbnails::uriKeepsRawBytes()
{
    // Decoding such a name to a QString would lose the byte; the URI keeps it.
    QCOMPARE(FileUri::fromPath(QByteArray("/tmp/\xff\xfe name.png")), QByteArray("file:///tmp/%FF%FE%20name.png"));
    // GLib's stricter form, which GNOME's thumbnails are keyed by.
    QCOMPARE(FileUri::strictFromPath(QByteArray("/tmp/Film [1];x.png")),
             QByteArray("file:///tmp/Film%20%5B1%5D%3Bx.png"));
}

void TestThumbnails::bundledIconWithoutTheme_data()
{
    QTest::addColumn<QByteArray>("mimeType");
    QTest::addColumn<qint64>("contentType");
    QTest::addColumn<QString>("drawing");
    // The expected bundled drawing follows the MIME type; the image rows expect "pictures"
    // whatever contentType they carry.
    QTest::newRow("image in Images") << QByteArray("image/png") << 0LL << "pictures";
    QTest::newRow("image in Recent takes its type") << QByteArray("image/png") << 7LL << "pictures";
    // Also where Qt has no decoder for it.
    QTest::newRow("webp in Images") << QByteArray("image/webp") << 0LL << "pictures";
    QTest::newRow("webp in Large Files") << QByteArray("image/webp") << 9LL << "pictures";
    QTest::newRow("archive in Large Files") << QByteArray("application/zip") << 9LL << "archive";
    QTest::newRow("folder") << QByteArray("inode/directory") << 10LL << "folders";
    QTest::newRow("pdf") << QByteArray("application/pdf") << -1LL << "pdf";
    QTest::newRow("unknown") << QByteArray("application/octet-stream") << 11LL << "other";
}

void TestThumbnails::bundledIconWithoutTheme()
{
    QFETCH(QByteArray, mimeType);
    QFETCH(qint64, contentType);
    QFETCH(QString, drawing);
    // The offscreen platform has no icon theme.
    QVERIFY(!FileIcons::themeHasIcon(mimeType));
    const QImage icon = FileIcons::iconFor(mimeType, contentType).pixmap(48, 48).toImage();
    // The expected image is the category drawing at 48 pixels, tinted with the application
    // palette's WindowText.
    const QImage expected = Icons::categoryIcon(drawing, 48, QApplication::palette().color(QPalette::WindowText));
    // Both sides are converted to ARGB32 so the comparison is of pixels, not of storage formats.
    QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
}

void TestThumbnails::cacheRootFollowsXdg()
{
    // With init's absolute XDG_CACHE_HOME, the default root is its thumbnails directory.
    QCOMPARE(ThumbnailCache::defaultRoot(), cacheRoot());
    // A relative value is ignored and the root falls back to .cache/thumbnails in the home
    // directory.
    qputenv("XDG_CACHE_HOME", "relative/ignored");
    QCOMPARE(ThumbnailCache::defaultRoot(), QFile::encodeName(QDir::homePath()) + "/.cache/thumbnails");
}

void TestThumbnails::madeAndStored_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << QByteArray("png");
    // Decoded by Qt's image formats plugin (Debian: qt6-image-formats-plugins).
    QTest::newRow("webp") << QByteArray("webp");
}

void TestThumbnails::madeAndStored()
{
    QFETCH(QByteArray, format);
    // Skipped rather than failed where no writer for the format is installed.
    if (!QImageWriter::supportedImageFormats().contains(format))
        QSKIP("Qt cannot write this format here");
    // The space and '#' in the name must be escaped in the URI the cache key is built from.
    const QByteArray path = file("wide photo #1." + format);
    QVERIFY(writeImage(path, QSize(300, 200), sourceColour(), format.constData()));
    ThumbnailLoader loader;
    QCOMPARE(loader.cache().root(), cacheRoot());
    QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
    loader.requestThumbnail(path);
    QVERIFY(ready.wait());
    QCOMPARE(ready.at(0).at(0).toByteArray(), path);
    const QImage thumb = ready.at(0).at(1).value<QImage>();
    // The delivered thumbnail fits 64 pixels: 300 by 200 scales to 64 by 42, since 200 * 64 / 300
    // is 42.67, cut down to 42.
    QCOMPARE(thumb.size(), QSize(64, 42));
    QVERIFY(near(thumb.pixelColor(30, 20), sourceColour()));
    // The loader also keeps the result in memory under the path.
    QCOMPARE(loader.cachedThumbnail(path).size(), thumb.size());

    // normal/<md5 of the URI>.png, 128 pixels, with the URI and mtime keys.
    const QByteArray uri = QUrl::fromLocalFile(QFile::decodeName(path)).toEncoded();
    // The key is the hex MD5 of the URI as QUrl encodes it.
    const QByteArray stored = cacheRoot() + "/normal/" + QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
    // The stored entry is the only file under the cache root.
    QCOMPARE(filesUnder(cacheRoot()), QStringList{QFile::decodeName(stored)});
    const QImage cached(QFile::decodeName(stored));
    // The stored copy fits 128 pixels: 200 * 128 / 300 is 85.33, giving 85.
    QCOMPARE(cached.size(), QSize(128, 85));
    QCOMPARE(cached.text(QStringLiteral("Thumb::URI")), QString::fromLatin1(uri));
    QCOMPARE(cached.text(QStringLiteral("Thumb::MTime")), QString::number(mtimeOf(path)));
    // The entry is readable only by its owner, and so are both directories above it.
    QCOMPARE(modeOf(stored), mode_t(0600));
    QCOMPARE(modeOf(cacheRoot()), mode_t(0700));
    QCOMPARE(modeOf(cacheRoot() + "/normal"), mode_t(0700));

    // Asking again costs nothing: it is known.
    loader.requestThumbnail(path);
    QCOMPARE(loader.pendingCount() + loader.runningCount(), 0);
}

void TestThumbnails::otherApplicationsThumbnailIsReused_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("strictUri");
    QTest::newRow("keyed like Qt") << QByteArray("shared.png") << false;
    QTest::newRow("keyed like GLib") << QByteArray("Film [1].png") << true;
}

void TestThumbnails::otherApplicationsThumbnailIsReused()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, strictUri);
    const QByteArray path = file(name);
    QVERIFY(writeImage(path, QSize(200, 200), sourceColour()));
    // The planted entry is keyed by the URI form the row names, so lookups by both forms are
    // covered.
    const QByteArray uri = strictUri ? FileUri::strictFromPath(path) : FileUri::fromPath(path);
    const ThumbnailCache cache(cacheRoot());
    QImage theirs(128, 128, QImage::Format_RGB32);
    theirs.fill(foreignColour());
    // The foreign thumbnail carries the file's real mtime, so the cache must treat it as current.
    QVERIFY(ThumbnailCache::writeAtomically(cache.pathFor(uri, 128), theirs, uri, mtimeOf(path), 0));
    const QStringList before = filesUnder(cacheRoot());

    ThumbnailLoader loader;
    QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
    loader.requestThumbnail(path);
    QVERIFY(ready.wait());
    const QImage thumb = ready.at(0).at(1).value<QImage>();
    // Its 128 by 128 pixels come back scaled to 64 by 64 in the foreign colour, showing it was
    // reused rather than decoded again.
    QCOMPARE(thumb.size(), QSize(64, 64));
    QVERIFY(near(thumb.pixelColor(32, 32), foreignColour()));
    // Reuse writes nothing: the listing matches the one taken before.
    QCOMPARE(filesUnder(cacheRoot()), before);
}

void TestThumbnails::staleThumbnailIsMadeAgain()
{
    const QByteArray path = file("changed.png");
    QVERIFY(writeImage(path, QSize(100, 50), sourceColour()));
    const QByteArray uri = FileUri::fromPath(path);
    const ThumbnailCache cache(cacheRoot());
    QImage old(128, 64, QImage::Format_RGB32);
    old.fill(foreignColour());
    // The stored mtime is 60 seconds older than the file's, which marks the entry stale.
    QVERIFY(ThumbnailCache::writeAtomically(cache.pathFor(uri, 128), old, uri, mtimeOf(path) - 60, 0));

    ThumbnailLoader loader;
    QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
    loader.requestThumbnail(path);
    QVERIFY(ready.wait());
    const QImage thumb = ready.at(0).at(1).value<QImage>();
    // 100 by 50 scales to 64 by 32 for the delivered image.
    QCOMPARE(thumb.size(), QSize(64, 32));
    QVERIFY(near(thumb.pixelColor(10, 10), sourceColour()));
    // The cache entry was replaced in place, with the file's current time.
    const QImage cached(QFile::decodeName(cache.pathFor(uri, 128)));
    // The rewritten entry is 100 by 50, the source at its own size since it already fits within
    // 128 pixels.
    QCOMPARE(cached.size(), QSize(100, 50));
    QCOMPARE(cached.text(QStringLiteral("Thumb::MTime")), QString::number(mtimeOf(path)));
    QCOMPARE(filesUnder(cacheRoot()).size(), 1);
}

void TestThumbnails::nothingWrittenInsideTheCache()
{
    QVERIFY(TestSupport::makeDir(cacheRoot()));
    QVERIFY(TestSupport::makeDir(cacheRoot() + "/normal"));
    // The source image lies in the cache's normal directory, under a name shaped like an entry.
    const QByteArray inside = cacheRoot() + "/normal/0123456789abcdef0123456789abcdef.png";
    QVERIFY(writeImage(inside, QSize(128, 96), sourceColour()));
    const QStringList before = filesUnder(cacheRoot());

    ThumbnailLoader loader;
    QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
    loader.requestThumbnail(inside);
    QVERIFY(ready.wait());
    // A thumbnail is still made and delivered, 128 by 96 scaled by half to 64 by 48.
    QCOMPARE(ready.at(0).at(1).value<QImage>().size(), QSize(64, 48));
    // Yet no entry is written for a file inside the cache.
    QCOMPARE(filesUnder(cacheRoot()), before);
}

void TestThumbnails::damagedImageIsRememberedAsFailed()
{
    const QByteArray path = file("damaged.png");
    QVERIFY(TestSupport::writeFile(path, 0));
    QFile damaged(QFile::decodeName(path));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // The file's contents cannot be decoded as an image.
    damaged.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x42'));
    damaged.close();

    ThumbnailLoader loader;
    QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
    loader.requestThumbnail(path);
    // A failure emits no thumbnailReady, so the wait is on hasFailed instead, for up to 10
    // seconds.
    QVERIFY(QTest::qWaitFor([&] { return loader.hasFailed(path); }, 10000));
    QCOMPARE(ready.count(), 0);
    const QByteArray marker = ThumbnailCache(cacheRoot()).failurePathFor(FileUri::fromPath(path));
    // The only file written is the failure marker for the file's URI.
    QCOMPARE(filesUnder(cacheRoot()), QStringList{QFile::decodeName(marker)});
    // Not tried again, here or by the next loader.
    loader.requestThumbnail(path);
    QCOMPARE(loader.pendingCount() + loader.runningCount(), 0);
    // A fresh ThumbnailCache on the same root returns a null image for the path.
    QVERIFY(ThumbnailCache(cacheRoot()).thumbnail(path, 64).isNull());
}

void TestThumbnails::fastScrollMakesOnlyTheLastRows()
{
    // Two hundred rows of tiny images, all asked for in one burst.
    constexpr int rows = 200;
    QList<QByteArray> paths;
    for (int i = 0; i < rows; ++i) {
        paths << file("row-" + QByteArray::number(i) + ".png");
        QVERIFY(writeImage(paths.last(), QSize(8, 8), sourceColour()));
    }
    ThumbnailLoader loader;
    QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
    // Rows asked for one after another as they scroll past, faster than any
    // thumbnail is made: the first ones start, the newest wait, the rest drop.
    for (const QByteArray &path : std::as_const(paths)) {
        loader.requestThumbnail(path);
        // The pending queue stays capped after every request, so older waiting rows drop as new
        // ones arrive.
        QVERIFY(loader.pendingCount() <= ThumbnailLoader::kMaxPending);
    }
    const QHash<QByteArray, QImage> arrived = drain(loader, ready);
    // Only the jobs started first and the last kMaxPending requests produce thumbnails.
    QCOMPARE(arrived.size(), ThumbnailLoader::kMaxRunning + ThumbnailLoader::kMaxPending);
    for (int i = 0; i < rows; ++i) {
        // Row i is made when i < kMaxRunning or i >= 200 - kMaxPending; every row between was
        // dropped from the queue.
        const bool made = i < ThumbnailLoader::kMaxRunning || i >= rows - ThumbnailLoader::kMaxPending;
        QCOMPARE(arrived.contains(paths.at(i)), made);
    }
    // The 8 by 8 source comes back at its own size.
    QCOMPARE(arrived.value(paths.last()).size(), QSize(8, 8));
}

void TestThumbnails::cancelPendingKeepsOnlyRunningJobs()
{
    QList<QByteArray> paths;
    for (int i = 0; i < 10; ++i) {
        paths << file("visible-" + QByteArray::number(i) + ".png");
        QVERIFY(writeImage(paths.last(), QSize(16, 16), sourceColour()));
    }
    ThumbnailLoader loader;
    QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
    // The first requests start at once; the rest wait in the queue.
    for (const QByteArray &path : std::as_const(paths))
        loader.requestThumbnail(path);
    // cancelPending empties the queue but lets running jobs finish.
    loader.cancelPending();
    QCOMPARE(loader.pendingCount(), 0);
    const QHash<QByteArray, QImage> arrived = drain(loader, ready);
    // Only rows 0 and 1 arrive, so exactly those two were running. The extra parentheses keep the
    // comma inside the braces from splitting QCOMPARE's macro arguments.
    QCOMPARE(QSet<QByteArray>(arrived.keyBegin(), arrived.keyEnd()), (QSet<QByteArray>{paths.at(0), paths.at(1)}));
    // A row that comes back into view is asked for again and made.
    loader.requestThumbnail(paths.at(5));
    QVERIFY(ready.wait());
    // The newest signal is row 5's thumbnail.
    QCOMPARE(ready.last().at(0).toByteArray(), paths.at(5));
}

// Creates the application object and runs each TestThumbnails slot.
QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
