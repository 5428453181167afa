/*
 * Builds a temporary folder of fixture files once, then checks the preview against it at three
 * levels. PreviewMaker::make turns a PreviewItem into PreviewContent directly, PreviewLoader runs
 * requests identified by tickets and can cancel them, and PreviewView shows a result and emits
 * previewShown. itemFor types each fixture by file name only, or as a folder after lstat, so the
 * preview gets what a scan would give it. Data-driven rows pair each fixture with the kind,
 * reason, sizes and counts expected. Other tests cover links, unreadable files, non-UTF-8 paths,
 * archive listing budgets and the view in light and dark palettes.
 */
#include "desktop/FileTypes.h"
#include "results/ArchiveListing.h"
#include "results/PreviewLoader.h"
#include "results/PreviewMaker.h"
#include "results/PreviewView.h"
#include "results/WrappedLabel.h"

#include "TestSupport.h"
#include "ThemeTestPalettes.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace tarnwick;

using Kind = PreviewContent::Kind;
using Reason = PreviewContent::Reason;
// Registering Kind and Reason lets them be QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Reason)

namespace {

// Every preview here is asked to fit 300 x 300, and the image checks in kinds use this bound.
constexpr QSize kArea(300, 300);
// A copy of letter.pdf gets this name, so the looks test renders a path far wider than the view.
const QString kLongName = QStringLiteral("Quarterly_report_final_version_copy_2_for_the_board_meeting_"
                                         "2024-with-a-name-far-longer-than-the-preview-is-wide.pdf");

// Pictures go to TW_RENDER_DIR when it is set, for people to look at.
void keep(const QImage &image, const QString &name)
{
    // qgetenv gives an empty array when the variable is unset, so nothing is written by default.
    const QByteArray dir = qgetenv("TW_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QFile::decodeName(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// By raw path, so names that are not UTF-8 are made as they are.
bool writeBytes(const QByteArray &path, const QByteArray &bytes)
{
    // The file is opened by its raw bytes rather than through QFile. O_TRUNC lets a rerun
    // overwrite it.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A single write call; a short write counts as failure and is not retried.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close runs even when the write failed, and its result is checked too.
    return ::close(fd) == 0 && written;
}

// A JPEG stored 40 x 20, left half red, right half blue, whose EXIF
// orientation (6) says to turn it a quarter clockwise: upright it is 20 x 40
// with red on top. Qt writes no orientation tag, so one is put in by hand.
QByteArray sidewaysJpeg()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 20, 20, Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded into memory with Qt's JPEG writer. The orientation segment is added
    // after this.
    QImageWriter(&buffer, "jpeg").write(image);
    QByteArray jpeg = buffer.data();
    const QByteArray app1 = QByteArray::fromHex("FFE10022") + QByteArray("Exif\0\0", 6)
        + QByteArray::fromHex("4D4D002A00000008"
                              "0001"
                              "011200030000000100060000"
                              "00000000");
    // Offset 2 is just past the two-byte start-of-image marker, so the inserted segment comes
    // before every segment Qt wrote.
    jpeg.insert(2, app1);
    return jpeg;
}

// One member of an archive fixture. The name is stored as raw bytes exactly as given.
struct ArchiveEntry
{
    QByteArray name;
    QByteArray data; // a folder when name ends with '/'
};

// Writes a zip, or a gzip-compressed pax tar, at path. It returns true only if the open, every
// header, every data write and the close all succeeded. Folders get mode 0755, size 0 and no data.
bool writeArchive(const QByteArray &path, bool zip, const QList<ArchiveEntry> &entries)
{
    struct archive *a = archive_write_new();
    if (zip) {
        archive_write_set_format_zip(a);
    } else {
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_gzip(a);
    }
    // ok is carried through the loop. Once it is false, later headers and data are skipped by
    // short-circuit, but each entry is still created and freed.
    bool ok = archive_write_open_filename(a, path.constData()) == ARCHIVE_OK;
    for (const ArchiveEntry &e : entries) {
        struct archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.constData());
        const bool folder = e.name.endsWith('/');
        archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, folder ? 0755 : 0644);
        archive_entry_set_size(entry, folder ? 0 : e.data.size());
        ok = ok && archive_write_header(a, entry) == ARCHIVE_OK;
        if (!folder)
            ok = ok && archive_write_data(a, e.data.constData(), size_t(e.data.size())) == e.data.size();
        archive_entry_free(entry);
    }
    // The close is evaluated first, so it always runs even after an earlier failure.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// Joins the entry names with '|' in listing order, so a test can compare a prefix of the listing
// with one string, e.g. "docs/|docs/readme.txt|photo.png".
QString joinedNames(const PreviewContent &content)
{
    QStringList names;
    for (const PreviewContent::Entry &e : content.entries)
        names << e.name;
    return names.join(QLatin1Char('|'));
}

} // namespace

// The preview: which kind each file gets and what it holds, the fallbacks for
// files that cannot be shown, cancellation, and how the view looks.
class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void kinds_data();
    void kinds();
    void unreadableFileFallsBack();
    void linksPreviewAsLinks_data();
    void linksPreviewAsLinks();
    void nameThatIsNotUtf8();
    void archiveListingStopsAtItsBudget_data();
    void archiveListingStopsAtItsBudget();
    void cancelledPreviewNeverArrives();
    void viewShowsOnlyTheLatestItem();
    void summaryNamesTheBlocksWhenTheyDiffer_data();
    void summaryNamesTheBlocksWhenTheyDiffer();
    void looks_data();
    void looks();

private:
    // The name is encoded as UTF-8. Names that are not UTF-8 are instead built by appending raw
    // bytes to m_root.
    QByteArray fixture(const QString &name) const { return m_root + '/' + name.toUtf8(); }
    // A size of -1 means the scan gave no size; folder rows then expect the preview to measure the
    // folder itself.
    PreviewItem itemFor(const QString &name, qint64 size = -1) const;
    void makeFixtures();

    // Owns the fixture folder and removes it on destruction. m_root is its path in the local 8-bit
    // encoding.
    QTemporaryDir m_dir;
    QByteArray m_root;
};

PreviewItem TestPreview::itemFor(const QString &name, qint64 size) const
{
    // The scan types by name only; the preview must cope with what it says.
    const QByteArray path = fixture(name);
    PreviewItem item;
    item.path = path;
    struct stat sb;
    // lstat rather than stat, so a link to a folder is typed by its name and not as a folder;
    // linksPreviewAsLinks relies on this.
    const bool folder = ::lstat(path.constData(), &sb) == 0 && S_ISDIR(sb.st_mode);
    item.mimeType = folder ? QByteArray(FileTypes::kFolderType) : FileTypes::typeForFileName(name.toUtf8());
    item.fileSize = size;
    return item;
}

void TestPreview::initTestCase()
{
    // Fusion makes the widgets paint the same whatever the platform's default style is, so the
    // pixel checks in looks stay stable.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(m_dir.isValid());
    m_root = QFile::encodeName(m_dir.path());
    makeFixtures();
}

void TestPreview::cleanupTestCase()
{
    // QTemporaryDir removes by decoded names, which miss a name that is not UTF-8.
    ::unlink((m_root + "/caf\xe9 notes.txt").constData());
}

void TestPreview::makeFixtures()
{
    // The colour is checked later at pixel (10, 10). At 40 x 30 the image is smaller than kArea,
    // so it is shown whole.
    QImage png(40, 30, QImage::Format_RGB32);
    png.fill(QColor(220, 40, 40));
    QVERIFY(png.save(QFile::decodeName(fixture(QStringLiteral("red.png")))));

    // At 2000 x 1000 the image is larger than kArea, so it must be scaled to fit: 300 wide by 150
    // high, while sourceSize still reports 2000 x 1000.
    QImage large(2000, 1000, QImage::Format_RGB32);
    large.fill(QColor(30, 120, 200));
    QVERIFY(large.save(QFile::decodeName(fixture(QStringLiteral("wide.png")))));

    QVERIFY(writeBytes(fixture(QStringLiteral("sideways.jpg")), sidewaysJpeg()));
    // A PNG signature followed by filler makes a file typed as an image that cannot be decoded;
    // kinds expects Reason::DamagedImage.
    QVERIFY(writeBytes(fixture(QStringLiteral("broken.png")), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(500, '\x42')));

    {
        // The braces end the painter and then the writer, so the two-page PDF is complete on disk
        // before it is copied to kLongName below.
        QPdfWriter pdf(QFile::decodeName(fixture(QStringLiteral("letter.pdf"))));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&pdf);
        painter.fillRect(QRect(0, 0, pdf.width(), pdf.height() / 3), Qt::black);
        pdf.newPage();
        painter.drawText(QPoint(100, 100), QStringLiteral("page two"));
    }
    // The kinds row "0-byte pdf" expects Reason::Empty for this file.
    QVERIFY(TestSupport::writeFile(fixture(QStringLiteral("empty.pdf"))));
    // The file has a PDF header but no readable body, so kinds expects Reason::DamagedPdf.
    QVERIFY(writeBytes(fixture(QStringLiteral("broken.pdf")), "%PDF-1.4\n" + QByteArray(2000, 'z')));

    // The file mixes valid UTF-8, two invalid bytes, an escape byte and a CRLF. The kinds row
    // expects each bad byte and the escape replaced by U+FFFD and the CRLF turned into "\n". The
    // file is 29 bytes long.
    QVERIFY(writeBytes(fixture(QStringLiteral("mixed.txt")), "h\xC3\xA9llo \xFF\xFE world\n\x1B[31mred\r\nend"));
    QByteArray longText;
    // The loop stops once the log reaches 200 KiB. That is beyond the 64 K characters of text that
    // kinds allows, so textTruncated must be set.
    for (int i = 0; longText.size() < 200 * 1024; ++i)
        longText += "line " + QByteArray::number(i) + " of a long log\n";
    QVERIFY(writeBytes(fixture(QStringLiteral("long.log")), longText));
    QVERIFY(writeBytes(fixture(QStringLiteral("notes")), "Plain words in a file without an extension.\n"));

    // One folder and two files of 11 and 1000 bytes, so unpackedBytes is expected to be 1011.
    QVERIFY(writeArchive(fixture(QStringLiteral("bundle.zip")), true,
                         {{"docs/", {}}, {"docs/readme.txt", "hello world"}, {"photo.png", QByteArray(1000, 'p')}}));
    QList<ArchiveEntry> many;
    // There are 250 entries, file-000 to file-249. Zero padding to three digits keeps name order
    // equal to index order. kinds expects the count to be 250 but only 200 entries kept.
    for (int i = 0; i < 250; ++i)
        many.append({QStringLiteral("file-%1.txt").arg(i, 3, 10, QLatin1Char('0')).toUtf8(), QByteArray(10, 'x')});
    QVERIFY(writeArchive(fixture(QStringLiteral("many.tar.gz")), false, many));
    // Has an archive's name but is 3000 filler bytes, so the listing fails with
    // Reason::UnlistedArchive.
    QVERIFY(writeBytes(fixture(QStringLiteral("fake.zip")), QByteArray(3000, 'n')));

    QVERIFY(QFile::copy(QFile::decodeName(fixture(QStringLiteral("letter.pdf"))), QFile::decodeName(fixture(kLongName))));
    // Written by its raw byte path. cleanupTestCase unlinks it separately.
    QVERIFY(writeBytes(m_root + "/caf\xe9 notes.txt", "written in a folder whose name is not UTF-8"));

    // The folder holds A.txt (20 bytes), b.txt (10 bytes) and sub/c.bin (5000 bytes). That gives
    // three direct entries and 5030 bytes when measured in full.
    QVERIFY(TestSupport::makeDir(fixture(QStringLiteral("folder"))));
    QVERIFY(TestSupport::writeFile(fixture(QStringLiteral("folder/b.txt")), 10));
    QVERIFY(TestSupport::writeFile(fixture(QStringLiteral("folder/A.txt")), 20));
    QVERIFY(TestSupport::makeDir(fixture(QStringLiteral("folder/sub"))));
    QVERIFY(TestSupport::writeFile(fixture(QStringLiteral("folder/sub/c.bin")), 5000));

    // Each byte is (i * 37) & 0xFF. Because 37 is odd, every 256 bytes cover every byte value,
    // zero included, so no text type applies.
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 37) & 0xFF);
    QVERIFY(writeBytes(fixture(QStringLiteral("blob.bin")), binary));
    // Opening a fifo for reading would wait for a writer. The kinds row expects an Info preview
    // with no text.
    QCOMPARE(::mkfifo(fixture(QStringLiteral("pipe")).constData(), 0644), 0);

    // The relative target resolves inside m_root. The dangling link points at an absolute path
    // that does not exist.
    QCOMPARE(::symlink("folder", fixture(QStringLiteral("folder-link")).constData()), 0);
    QCOMPARE(::symlink("red.png", fixture(QStringLiteral("picture-link.png")).constData()), 0);
    QCOMPARE(::symlink("/nowhere/at/all", fixture(QStringLiteral("dangling-link")).constData()), 0);
}

void TestPreview::linksPreviewAsLinks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("to a folder: never its listing") << "folder-link" << QByteArray("folder");
    QTest::newRow("to an image: never its picture") << "picture-link.png" << QByteArray("red.png");
    QTest::newRow("to nothing") << "dangling-link" << QByteArray("/nowhere/at/all");
}

void TestPreview::linksPreviewAsLinks()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, target);
    // What a clean-up removes is the link: the preview says so, and where it
    // points, rather than show the target as if it were the item.
    const PreviewContent content = PreviewMaker::make(itemFor(name, 0), kArea);
    QCOMPARE(content.kind, Kind::Info);
    QCOMPARE(content.reason, Reason::None);
    QVERIFY(content.isLink);
    QCOMPARE(content.linkTarget, target);
    // A zero entry count and a null image show that the target was neither listed nor decoded.
    QCOMPARE(content.entryCount, 0);
    QVERIFY(content.image.isNull());

    // The view names the target among the facts.
    PreviewView view;
    view.resize(340, 520);
    // The spy exists before setPreviewItem is called, so a signal emitted during that call is
    // still caught.
    QSignalSpy shown(&view, &PreviewView::previewShown);
    view.setPreviewItem(itemFor(name, 0));
    QVERIFY(shown.wait());
    QVERIFY(view.shownContent().isLink);
    QStringList facts;
    // Text is gathered from every WrappedLabel, hidden ones included.
    for (const WrappedLabel *label : view.findChildren<WrappedLabel *>())
        facts << label->text();
    QVERIFY2(facts.contains(QFile::decodeName(target)), qPrintable(facts.join(QLatin1Char('|'))));
}

void TestPreview::kinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("scannedSize");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<QSize>("sourceSize");  // invalid: not checked
    QTest::addColumn<qint64>("count");      // -1: not checked
    QTest::addColumn<QString>("contains");  // in the text or the entry names

    // A default QSize is invalid, so rows using it skip the sourceSize check.
    const QSize any;
    QTest::newRow("png") << "red.png" << -1LL << Kind::Image << Reason::None << QSize(40, 30) << -1LL << "";
    QTest::newRow("large png is decoded small") << "wide.png" << -1LL << Kind::Image << Reason::None
                                                << QSize(2000, 1000) << -1LL << "";
    // 20 x 40 is the upright size, so the orientation must be applied before sourceSize is
    // reported.
    QTest::newRow("jpeg turned by its orientation")
        << "sideways.jpg" << -1LL << Kind::Image << Reason::None << QSize(20, 40) << -1LL << "";
    QTest::newRow("corrupt image") << "broken.png" << -1LL << Kind::Info << Reason::DamagedImage << any << -1LL << "";
    // 595 x 842 is A4 in points, and the count column means pages for a PDF.
    QTest::newRow("pdf") << "letter.pdf" << -1LL << Kind::Pdf << Reason::None << QSize(595, 842) << 2LL << "";
    QTest::newRow("0-byte pdf") << "empty.pdf" << -1LL << Kind::Info << Reason::Empty << any << -1LL << "";
    QTest::newRow("damaged pdf") << "broken.pdf" << -1LL << Kind::Info << Reason::DamagedPdf << any << -1LL << "";
    QTest::newRow("text with invalid utf-8")
        << "mixed.txt" << -1LL << Kind::Text << Reason::None << any << -1LL
        << QStringLiteral("h\u00e9llo \ufffd\ufffd world\n\ufffd[31mred\nend");
    QTest::newRow("text longer than the preview reads")
        << "long.log" << -1LL << Kind::Text << Reason::None << any << -1LL << "line 0 of a long log\n";
    QTest::newRow("text without an extension")
        << "notes" << -1LL << Kind::Text << Reason::None << any << -1LL << "Plain words";
    QTest::newRow("zip") << "bundle.zip" << -1LL << Kind::Archive << Reason::None << any << 3LL
                         << "docs/|docs/readme.txt|photo.png";
    QTest::newRow("tar.gz with more entries than shown")
        << "many.tar.gz" << -1LL << Kind::Archive << Reason::None << any << 250LL << "file-000.txt|file-001.txt";
    QTest::newRow("archive name on no archive")
        << "fake.zip" << -1LL << Kind::Info << Reason::UnlistedArchive << any << -1LL << "";
    // With 12345 passed as the scan's size, content.size must be 12345 and not the measured 5030.
    QTest::newRow("folder with the scan's size")
        << "folder" << 12345LL << Kind::Folder << Reason::None << any << 3LL << "A.txt|b.txt|sub";
    QTest::newRow("folder measured") << "folder" << -1LL << Kind::Folder << Reason::None << any << 3LL << "";
    QTest::newRow("unknown binary") << "blob.bin" << -1LL << Kind::Info << Reason::None << any << -1LL << "";
    QTest::newRow("fifo is never opened for reading")
        << "pipe" << -1LL << Kind::Info << Reason::None << any << -1LL << "";
    QTest::newRow("missing") << "gone.txt" << -1LL << Kind::Info << Reason::Missing << any << -1LL << "";
}

void TestPreview::kinds()
{
    QFETCH(QString, name);
    QFETCH(qint64, scannedSize);
    QFETCH(Kind, kind);
    QFETCH(Reason, reason);
    QFETCH(QSize, sourceSize);
    QFETCH(qint64, count);
    QFETCH(QString, contains);

    // An old last-use date, which looking at the item must leave alone.
    const QByteArray path = fixture(name);
    // The first timespec sets the access time, and UTIME_OMIT leaves the modification time alone.
    // AT_SYMLINK_NOFOLLOW dates a link itself rather than its target.
    const struct timespec times[2] = {{1'000'000'000, 0}, {0, UTIME_OMIT}};
    // utimensat fails for "gone.txt", which does not exist, so that row skips the access-time
    // checks.
    const bool dated = ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;

    const PreviewContent content = PreviewMaker::make(itemFor(name, scannedSize), kArea);
    if (dated) {
        struct stat sb;
        QCOMPARE(::lstat(path.constData(), &sb), 0);
        // make must not move the access time. lastOpenedMs reports it in milliseconds: 1e9 s
        // becomes 1e12 ms.
        QCOMPARE(qint64(sb.st_atim.tv_sec), qint64(1'000'000'000));
        QCOMPARE(content.lastOpenedMs, std::optional<qint64>(1'000'000'000'000LL));
    }
    QCOMPARE(content.kind, kind);
    QCOMPARE(content.reason, reason);
    QCOMPARE(content.path, fixture(name));
    if (sourceSize.isValid())
        QCOMPARE(content.sourceSize, sourceSize);
    if (count >= 0)
        QCOMPARE(content.kind == Kind::Pdf ? qint64(content.pageCount) : content.entryCount, count);

    switch (kind) {
    case Kind::Image:
    case Kind::Pdf:
        // Fitted into the area, never decoded larger.
        QVERIFY(!content.image.isNull());
        QVERIFY(content.image.width() <= kArea.width() && content.image.height() <= kArea.height());
        // One side must touch the area's edge unless the source is shown whole. wide.png becomes
        // 300 x 150. red.png stays 40 x 30, which passes only through imageIsWholeSource.
        QVERIFY(content.image.width() == kArea.width() || content.image.height() == kArea.height()
                || content.imageIsWholeSource);
        break;
    case Kind::Text:
        QVERIFY2(content.text.startsWith(contains), qPrintable(content.text.left(80)));
        QVERIFY(content.text.size() <= 64 * 1024);
        QCOMPARE(content.textTruncated, name == QLatin1String("long.log"));
        break;
    case Kind::Archive:
    case Kind::Folder:
        QVERIFY2(joinedNames(content).startsWith(contains), qPrintable(joinedNames(content).left(120)));
        // This holds for many.tar.gz as well, although only 200 of its 250 entries are kept.
        QVERIFY(content.listComplete);
        break;
    default:
        QVERIFY(content.image.isNull());
        QVERIFY(content.text.isEmpty());
        break;
    }

    if (name == QLatin1String("sideways.jpg")) {
        // Pixels are sampled in the middle column, just inside the top and bottom edges. Red on
        // top and blue at the bottom prove the quarter turn.
        const QColor top = content.image.pixelColor(content.image.width() / 2, 2);
        const QColor bottom = content.image.pixelColor(content.image.width() / 2, content.image.height() - 3);
        QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
        QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
    }
    if (name == QLatin1String("letter.pdf")) {
        // The top third of the page is black ink on white paper.
        QCOMPARE(content.image.pixelColor(content.image.width() / 2, 5).lightness() < 40, true);
        QCOMPARE(content.image.pixelColor(content.image.width() / 2, content.image.height() - 5), QColor(Qt::white));
    }
    if (name == QLatin1String("bundle.zip"))
        QCOMPARE(content.unpackedBytes, qint64(11 + 1000));
    if (name == QLatin1String("many.tar.gz"))
        QCOMPARE(content.entries.size(), qsizetype(200));
    if (kind == Kind::Folder) {
        // The scan's size wins when it is given. Otherwise the preview measures 10 + 20 + 5000 =
        // 5030.
        QCOMPARE(content.size, scannedSize >= 0 ? scannedSize : 10 + 20 + 5000);
        QVERIFY(content.entries.at(2).isFolder);
        // Entry 0 is A.txt (20 bytes) and entry 2 is sub, by the order the folder row expects.
        QCOMPARE(content.entries.at(0).size, qint64(20));
    }
    if (name == QLatin1String("blob.bin"))
        QCOMPARE(content.mimeType, QByteArray(FileTypes::kUnknownType));
    if (name == QLatin1String("red.png"))
        QCOMPARE(content.image.pixelColor(10, 10), QColor(220, 40, 40));
}

void TestPreview::unreadableFileFallsBack()
{
    // Permission bits do not bind root; the check runs as "nobody" then.
    const QByteArray path = fixture(QStringLiteral("secret.txt"));
    QVERIFY(writeBytes(path, "not for everyone"));
    // Mode 0 takes away every permission, so reading fails, but stat still works.
    QCOMPARE(::chmod(path.constData(), 0), 0);
    // This lets the unprivileged user reach the file at all, so the failure comes from the file's
    // own mode.
    QCOMPARE(::chmod(m_root.constData(), 0755), 0);
    const PreviewItem item = itemFor(QStringLiteral("secret.txt"));
    const int code = TestSupport::runUnprivileged([&item] {
        const PreviewContent content = PreviewMaker::make(item, kArea);
        // 16 is the length of "not for everyone". The size and modification time must still be
        // reported even though the contents cannot be read.
        const bool factsKept = content.size == 16 && content.modifiedMs.has_value();
        return content.kind == Kind::Info && content.reason == Reason::NoPermission && factsKept ? 0 : 1;
    });
    QCOMPARE(code, 0);
}

void TestPreview::nameThatIsNotUtf8()
{
    PreviewItem item;
    // The path is built from raw bytes, bypassing fixture, which would encode the name as UTF-8.
    item.path = m_root + "/caf\xe9 notes.txt";
    item.mimeType = FileTypes::typeForFileName("caf\xe9 notes.txt");
    const PreviewContent content = PreviewMaker::make(item, kArea);
    QCOMPARE(content.kind, Kind::Text);
    QCOMPARE(content.path, item.path);
    QCOMPARE(content.text, QStringLiteral("written in a folder whose name is not UTF-8"));
}

void TestPreview::archiveListingStopsAtItsBudget_data()
{
    QTest::addColumn<qint64>("countedEntries");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<qint64>("entryCount");

    // A budget of 10 counted entries opens the archive, counts 10 and stops, so the listing is not
    // complete.
    QTest::newRow("entry budget") << 10LL << false << true << 10LL;
    // The stop check answers true at once, so the archive is never opened and nothing is counted.
    QTest::newRow("stop asked before the first header") << 100000LL << true << false << 0LL;
}

void TestPreview::archiveListingStopsAtItsBudget()
{
    QFETCH(qint64, countedEntries);
    QFETCH(bool, stop);
    QFETCH(bool, opened);
    QFETCH(qint64, entryCount);

    const int fd = ::open(fixture(QStringLiteral("many.tar.gz")).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    ArchiveListing::Limits limits;
    limits.countedEntries = countedEntries;
    // The lambda is the stop check given to read, and it returns the row's fixed answer.
    const ArchiveListing listing = ArchiveListing::read(fd, [stop] { return stop; }, limits);
    ::close(fd);
    QCOMPARE(listing.opened, opened);
    QCOMPARE(listing.entryCount, entryCount);
    QVERIFY(!listing.complete);
}

void TestPreview::cancelledPreviewNeverArrives()
{
    PreviewLoader loader;
    QSignalSpy ready(&loader, &PreviewLoader::previewReady);
    loader.request(itemFor(QStringLiteral("wide.png")), kArea);
    loader.cancel();
    // After cancel, no ticket is pending.
    QCOMPARE(loader.pendingTicket(), quint64(0));
    const quint64 wanted = loader.request(itemFor(QStringLiteral("bundle.zip")), kArea);
    QVERIFY(ready.wait());
    // This gives the cancelled wide.png request time to deliver a stray result, if one were
    // coming.
    QTest::qWait(200); // time for a stray result of the cancelled request
    QCOMPARE(ready.count(), 1);
    // The signal's first argument is the ticket returned by request, and the second is the
    // content.
    QCOMPARE(ready.at(0).at(0).value<quint64>(), wanted);
    const auto content = ready.at(0).at(1).value<PreviewContent>();
    QCOMPARE(content.kind, Kind::Archive);
    QCOMPARE(content.path, fixture(QStringLiteral("bundle.zip")));
}

void TestPreview::viewShowsOnlyTheLatestItem()
{
    PreviewView view;
    view.resize(360, 560);
    QSignalSpy shown(&view, &PreviewView::previewShown);
    view.setPreviewItem(itemFor(QStringLiteral("many.tar.gz")));
    view.setPreviewItem(itemFor(QStringLiteral("letter.pdf")));
    // The last one as the results view gives it: from the scan's record.
    FileRecord record;
    record.setFilePath(fixture(QStringLiteral("mixed.txt")));
    record.setFileType("text/plain");
    record.setFileSize(45);
    // Three items arrive back to back, and only the last may be shown.
    view.setPreviewItem(PreviewItem::of(record));
    QVERIFY(shown.wait());
    QTest::qWait(200);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toByteArray(), fixture(QStringLiteral("mixed.txt")));
    QCOMPARE(view.shownContent().kind, Kind::Text);
    // The MIME type comes from the record, not from the file name.
    QCOMPARE(view.shownContent().mimeType, QByteArray("text/plain"));
    // No selection keeps what is shown.
    view.setPreviewItem(PreviewItem());
    QCOMPARE(view.shownContent().path, fixture(QStringLiteral("mixed.txt")));
}

void TestPreview::summaryNamesTheBlocksWhenTheyDiffer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("scanned"); // what the scan measured on disk; -2: the file's length
    QTest::addColumn<QString>("sizes"); // after the type's name, which is the system's
    // KB here means 1000 bytes, shown with two decimals: the 29-byte file gives 0.03 KB and its
    // 4096-byte block gives 4.10 KB.
    QTest::newRow("a small file in a whole block") << QStringLiteral("mixed.txt") << qint64(4096)
                                                   << QStringLiteral("0.03 KB · 4.10 KB on disk");
    QTest::newRow("length and blocks alike") << QStringLiteral("mixed.txt") << qint64(-2)
                                             << QStringLiteral("0.03 KB");
    // The folder's 5030 bytes give 5.03 KB, shown once as a single size.
    QTest::newRow("a folder is measured as a whole")
        << QStringLiteral("folder") << qint64(5030) << QStringLiteral("5.03 KB");
}

void TestPreview::summaryNamesTheBlocksWhenTheyDiffer()
{
    QFETCH(QString, name);
    QFETCH(qint64, scanned);
    QFETCH(QString, sizes);
    if (scanned == -2)
        scanned = QFileInfo(QFile::decodeName(fixture(name))).size();
    PreviewView view;
    view.resize(360, 560);
    QSignalSpy shown(&view, &PreviewView::previewShown);
    view.setPreviewItem(itemFor(name, scanned));
    QVERIFY(shown.wait());
    auto *label = view.findChild<WrappedLabel *>(QStringLiteral("previewSummary"));
    QVERIFY(label);
    // section drops the first " · " field, the type's name, and keeps the rest.
    QCOMPARE(label->text().section(QStringLiteral(" · "), 1), sizes);
}

void TestPreview::looks_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Kind>("kind");
    const QList<std::pair<const char *, Kind>> files{
        {"red.png", Kind::Image},   {"sideways.jpg", Kind::Image}, {"letter.pdf", Kind::Pdf},
        {"mixed.txt", Kind::Text},  {"long.log", Kind::Text},      {"bundle.zip", Kind::Archive},
        {"many.tar.gz", Kind::Archive}, {"folder", Kind::Folder},  {"blob.bin", Kind::Info},
        {"broken.png", Kind::Info}, {"empty.pdf", Kind::Info},
    };
    // Eleven files in two palettes make 22 rows; the two long-name rows follow.
    for (const bool dark : {false, true})
        for (const auto &[name, kind] : files)
            QTest::addRow("%s %s", dark ? "dark" : "light", name) << dark << QString::fromLatin1(name) << kind;
    QTest::newRow("light long name") << false << kLongName << Kind::Pdf;
    QTest::newRow("dark long name") << true << kLongName << Kind::Pdf;
}

void TestPreview::looks()
{
    QFETCH(bool, dark);
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    // The palette is set application-wide by every row before its view is built, so row order does
    // not matter.
    QApplication::setPalette(ThemeTestPalettes::make(dark));
    PreviewView view;
    view.resize(360, 600);
    // The view is shown and exposed so that grab paints a real frame.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy shown(&view, &PreviewView::previewShown);
    // The folder gets 5030 as its scanned size, which matches what it measures.
    view.setPreviewItem(itemFor(name, name == QLatin1String("folder") ? 5030 : -1));
    QVERIFY(shown.wait());
    QCOMPARE(view.shownContent().kind, kind);

    // The full path is on screen.
    const QString path = QFile::decodeName(fixture(name));
    bool pathShown = false;
    for (const WrappedLabel *label : view.findChildren<WrappedLabel *>())
        pathShown = pathShown || (label->isVisible() && label->text() == path);
    QVERIFY(pathShown);

    const QImage shot = view.grab().toImage();
    // The file name is cut to 24 characters with dots turned into dashes, e.g.
    // "preview-dark-red-png".
    keep(shot, QStringLiteral("preview-%1-%2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                   QString(name).left(24).replace(QLatin1Char('.'), QLatin1Char('-'))));
    // Pixel (2, 2) is background. Its lightness must be below 128 exactly when the palette is
    // dark.
    QCOMPARE(shot.pixelColor(2, 2).lightness() < 128, dark);
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
