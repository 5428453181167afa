/*
 * Tests the mapping from raw file names to MIME type names in FileTypes, the family each type
 * falls in, and the kept, interned copies of those names. Each data slot fills rows that its
 * matching slot fetches, and familiesOf turns a type into one label so that one column can check
 * every family test at once. Kept names are shared by the whole process, so the two-thread test
 * uses extensions no other row asks for. main also serves as a helper: started with kPrintTypes,
 * it prints types instead of running tests, which the no-database test uses by starting this
 * binary again under a changed environment.
 */
#include "desktop/FileTypes.h"
#include "model/FileRecord.h"

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

using namespace tarnwick;

namespace {

// Run as a child, the test binary prints the type of each name after this
// argument, one a line.
constexpr char kPrintTypes[] = "--print-types";

// Every family a type conforms to, joined by '+', or "other": a type must
// conform to one at most.
QByteArray familiesOf(const QByteArray &type)
{
    using FileTypes::Family;
    // Labels collect in a fixed order (image, movie, audio, archive, pdf, folder), so a type in
    // two families yields a joined string like "image+archive" that no single-family row can
    // match.
    QByteArrayList found;
    for (const auto &[family, name] : {std::pair{Family::Image, "image"}, std::pair{Family::Movie, "movie"},
                                       std::pair{Family::Audio, "audio"}, std::pair{Family::Archive, "archive"}})
        if (FileTypes::conformsTo(type, family))
            found << name;
    if (FileTypes::isPdfType(type))
        found << "pdf";
    if (FileTypes::isFolderType(type))
        found << "folder";
    // An empty list gives "other", so a type outside every family, an empty name included, matches
    // rows that expect "other".
    return found.isEmpty() ? QByteArray("other") : found.join('+');
}

} // namespace

// File types by name from the system's database, their families and the kept
// type names. The test thread, plus two of its own for the first lookups.
class TestFileTypes : public QObject
{
    Q_OBJECT

private slots:
    void typeForFileName_data();
    void typeForFileName();
    void agreesWithTheDatabase_data();
    void agreesWithTheDatabase();
    void families_data();
    void families();
    void familiesOfTypeNames_data();
    void familiesOfTypeNames();
    void internedTypesOutliveTheirSource();
    void firstLookupsOnTwoThreadsAgree();
    void withoutTheDatabaseEveryFileIsUnknown();
};

// Each row pairs raw name bytes with the exact type name expected, covering case folding, compound
// extensions such as tar.gz, names with no usable extension, and bytes that are not UTF-8.
void TestFileTypes::typeForFileName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("type");

    QTest::newRow("jpeg") << QByteArray("photo.jpg") << QByteArray("image/jpeg");
    QTest::newRow("upper case") << QByteArray("PHOTO.JPG") << QByteArray("image/jpeg");
    QTest::newRow("mixed case") << QByteArray("Clip.Mp4") << QByteArray("video/mp4");
    QTest::newRow("compound tar.gz") << QByteArray("src-1.2.tar.gz") << QByteArray("application/x-compressed-tar");
    QTest::newRow("compound upper") << QByteArray("SRC.TAR.XZ") << QByteArray("application/x-xz-compressed-tar");
    QTest::newRow("compound of another kind") << QByteArray("paper.ps.gz") << QByteArray("application/x-gzpostscript");
    QTest::newRow("plain gz") << QByteArray("log.gz") << QByteArray("application/gzip");
    // Only a recognised compound counts: ".1.gz" names no type, so the name is expected to fall
    // back to its last extension, gz.
    QTest::newRow("numbered part is no compound") << QByteArray("syslog.1.gz") << QByteArray("application/gzip");
    QTest::newRow("word part that is no compound") << QByteArray("jquery.min.js") << QByteArray("application/javascript");
    QTest::newRow("version dots are not compound") << QByteArray("tool-1.2.zip") << QByteArray("application/zip");
    QTest::newRow("single-letter Z") << QByteArray("old.Z") << QByteArray("application/x-compress");
    QTest::newRow("pdf") << QByteArray("Invoice.PDF") << QByteArray("application/pdf");
    QTest::newRow("no extension") << QByteArray("README") << QByteArray("application/octet-stream");
    QTest::newRow("whole-name pattern is not used") << QByteArray("Makefile") << QByteArray("application/octet-stream");
    QTest::newRow("dot file") << QByteArray(".profile") << QByteArray("application/octet-stream");
    QTest::newRow("dot file with extension") << QByteArray(".cover.png") << QByteArray("image/png");
    // The leading dot makes ".tar.gz" a dot file whose only extension is gz, so the compound
    // tar.gz is not expected here.
    QTest::newRow("dot file of a compound") << QByteArray(".tar.gz") << QByteArray("application/gzip");
    QTest::newRow("trailing dot") << QByteArray("odd.") << QByteArray("application/octet-stream");
    QTest::newRow("unknown extension") << QByteArray("data.qqq") << QByteArray("application/octet-stream");
    QTest::newRow("extension too long") << QByteArray("x.averyveryverylongextension") << QByteArray("application/octet-stream");
    // A byte that is not UTF-8 in the stem leaves the extension readable, while the same byte
    // inside the extension is expected to match nothing.
    QTest::newRow("not utf-8 stem") << QByteArray("caf\xe9.mp3") << QByteArray("audio/mpeg");
    QTest::newRow("not utf-8 extension") << QByteArray("x.mp\xe9") << QByteArray("application/octet-stream");
    QTest::newRow("case-sensitive pattern folds") << QByteArray("main.C") << QByteArray("text/x-csrc");
    // The row expects image/jpeg for jfif, though its name says the system database lacks that
    // extension.
    QTest::newRow("missing from the database") << QByteArray("saved.jfif") << QByteArray("image/jpeg");
}

void TestFileTypes::typeForFileName()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, type);
    // Compares content first; the next check then confirms that interning the result yields the
    // same name.
    const QByteArray found = FileTypes::typeForFileName(name);
    QCOMPARE(found, type);
    // The answer is the kept name itself, which records store as it is.
    QCOMPARE(FileTypes::internType(found), found.constData());
}

// These rows have no fixed answer: each name's type is whatever a fresh QMimeDatabase gives, so
// the rows hold on any system's copy of the database.
void TestFileTypes::agreesWithTheDatabase_data()
{
    QTest::addColumn<QByteArray>("name");

    for (const char *name : {"x.divx", "x.ac3", "x.djvu", "x.eps", "X.JPG", "a.TAR.BZ2", "disk.img.xz", "p.src.rpm",
                             "part.7z.001", "caf\xe9.ogg", "x.heic", "x.asf", "x.docx", "x.ts"})
        QTest::addRow("%s", name) << QByteArray(name);
}

// The type of a name is the one the database gives for it.
void TestFileTypes::agreesWithTheDatabase()
{
    QFETCH(QByteArray, name);
    // MatchExtension judges by the name alone and never opens the file, so the names need not
    // exist on disk.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromUtf8(name), QMimeDatabase::MatchExtension);
    QCOMPARE(FileTypes::typeForFileName(name), type.name().toUtf8());
}

// Expected families cover what a Downloads folder usually holds, then extensions the database
// knows, case, bytes that are not UTF-8, and types that reach a family only through the type they
// descend from.
void TestFileTypes::families_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("family");

    // What a Downloads folder commonly holds keeps its family.
    for (const char *ext : {"jpg", "jpeg", "jpe", "jfif", "png", "gif", "webp", "heic", "heif", "avif", "jxl", "bmp",
                            "tiff", "tif", "svg", "svgz", "ico", "icns", "psd", "xcf", "tga", "jp2", "cr2", "cr3", "crw",
                            "nef", "arw", "dng", "orf", "pef", "raf", "rw2", "raw"})
        QTest::addRow("image %s", ext) << QByteArray("x.") + ext << QByteArray("image");
    for (const char *ext : {"mp4", "m4v", "mkv", "mov", "avi", "webm", "ogv", "mpg", "mpeg", "vob", "wmv", "asf", "flv",
                            "3gp", "3g2", "m2ts", "mts"})
        QTest::addRow("movie %s", ext) << QByteArray("x.") + ext << QByteArray("movie");
    for (const char *ext : {"mp3", "mp2", "flac", "ogg", "oga", "opus", "wav", "m4a", "m4b", "aac", "wma", "aif", "aiff",
                            "aifc", "ape", "alac", "amr", "au", "mid", "midi", "kar", "mka", "weba"})
        QTest::addRow("audio %s", ext) << QByteArray("x.") + ext << QByteArray("audio");
    // Compound extensions such as tar.gz and tar.Z sit in the same archive list as single ones.
    for (const char *ext : {"zip", "7z", "rar", "tar", "gz", "tgz", "bz2", "tbz", "tbz2", "xz", "txz", "zst", "tzst",
                            "lz", "tlz", "lz4", "lzma", "lzo", "Z", "taz", "cpio", "ar", "lha", "lzh", "cab", "deb",
                            "rpm", "jar", "apk", "xpi", "iso", "img", "dmg", "tar.gz", "tar.bz2", "tar.xz", "tar.zst",
                            "tar.lz", "tar.lz4", "tar.lzma", "tar.Z"})
        QTest::addRow("archive %s", ext) << QByteArray("x.") + ext << QByteArray("archive");

    // Known to the database, unknown to a short list.
    for (const char *ext : {"djvu", "eps", "ppm", "xpm"})
        QTest::addRow("database image %s", ext) << QByteArray("x.") + ext << QByteArray("image");
    for (const char *ext : {"divx", "f4v", "qt", "mk3d", "dv", "rm", "rmvb", "mxf"})
        QTest::addRow("database movie %s", ext) << QByteArray("x.") + ext << QByteArray("movie");
    for (const char *ext : {"ac3", "dts", "wv", "dsf", "spx", "ra"})
        QTest::addRow("database audio %s", ext) << QByteArray("x.") + ext << QByteArray("audio");

    QTest::newRow("upper case") << QByteArray("X.JPG") << QByteArray("image");
    QTest::newRow("not utf-8 name") << QByteArray("\xff\xfe caf\xe9.FLAC") << QByteArray("audio");
    QTest::newRow("pdf") << QByteArray("a.pdf") << QByteArray("pdf");
    // A compressed pdf is expected as "archive" alone, not "archive+pdf": the compressed type must
    // not count as pdf.
    QTest::newRow("compressed pdf is an archive") << QByteArray("a.pdf.gz") << QByteArray("archive");
    QTest::newRow("descends from gzip") << QByteArray("a.ps.gz") << QByteArray("archive");
    QTest::newRow("descends from xz") << QByteArray("disk.img.xz") << QByteArray("archive");
    QTest::newRow("descends from rpm") << QByteArray("p.src.rpm") << QByteArray("archive");
    QTest::newRow("first volume of a 7z") << QByteArray("big.7z.001") << QByteArray("archive");
    // x.qtl is expected as a movie through the video type its row name says it descends from.
    QTest::newRow("descends from video") << QByteArray("x.qtl") << QByteArray("movie");
    // Documents stored in zip form are expected as "other", so being zip-based must not make them
    // archives, unlike the gzip and xz descendants above.
    for (const char *ext : {"docx", "xlsx", "odt", "epub"})
        QTest::addRow("zip-based document %s", ext) << QByteArray("x.") + ext << QByteArray("other");
    // The earlier ".iso" part is ignored: ".part" is the last extension and names no family, so
    // the download counts as "other".
    QTest::newRow("partial download") << QByteArray("x.iso.part") << QByteArray("other");
    QTest::newRow("dot file") << QByteArray(".profile") << QByteArray("other");
    QTest::newRow("no extension") << QByteArray("noextension") << QByteArray("other");
    QTest::newRow("unknown extension") << QByteArray("x.qqq") << QByteArray("other");
}

void TestFileTypes::families()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, family);
    // The name goes through lookup first, so each row tests the name-to-type step and the
    // type-to-family step together.
    QCOMPARE(familiesOf(FileTypes::typeForFileName(name)), family);
}

// These rows pass type names straight to familiesOf, skipping name lookup, to test aliases, types
// the database lacks, the two constants and an empty name.
void TestFileTypes::familiesOfTypeNames_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("family");

    QTest::newRow("alias of an application type") << QByteArray("video/x-ms-asf") << QByteArray("movie");
    QTest::newRow("alias of an archive") << QByteArray("application/x-gzip") << QByteArray("archive");
    // image/pdf starts with "image/" yet is expected as neither image nor pdf.
    QTest::newRow("alias of pdf is no image") << QByteArray("image/pdf") << QByteArray("other");
    // A type the database lacks falls back to its top-level part: audio/x-made-up gives audio,
    // while the application row after it gives "other".
    QTest::newRow("unknown to the database, by its top-level type") << QByteArray("audio/x-made-up") << QByteArray("audio");
    QTest::newRow("unknown to the database") << QByteArray("application/x-made-up") << QByteArray("other");
    QTest::newRow("folder") << QByteArray(FileTypes::kFolderType) << QByteArray("folder");
    QTest::newRow("unknown type") << QByteArray(FileTypes::kUnknownType) << QByteArray("other");
    QTest::newRow("empty") << QByteArray() << QByteArray("other");
}

void TestFileTypes::familiesOfTypeNames()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, family);
    QCOMPARE(familiesOf(type), family);
}

// QCOMPARE on const char * compares the strings' content, so each check here is on text, whatever
// pointer it comes from.
void TestFileTypes::internedTypesOutliveTheirSource()
{
    const char *jpeg = FileTypes::internType(QByteArray("image/jpeg"));
    QCOMPARE(jpeg, FileTypes::internType(FileTypes::typeForFileName("a.jpg")));
    QCOMPARE(FileTypes::internType(QByteArray(FileTypes::kFolderType)), FileTypes::kFolderType);
    QByteArray made("application/x-made-up");
    const char *first = FileTypes::internType(made);
    made.fill('z'); // the caller's string changes or goes away
    // The kept name keeps its text after the caller's buffer is overwritten, so it does not depend
    // on the caller's array.
    QCOMPARE(QByteArray(first), QByteArray("application/x-made-up"));
    // Interning equal content again gives back the same text as the first call.
    QCOMPARE(FileTypes::internType(QByteArray("application/x-made-up")), first);

    auto record = FileRecord::create();
    // Appending an empty array makes a temporary that dies at the end of this statement, so the
    // record reads back correctly only if it holds the kept name rather than the temporary.
    record->setFileType(FileTypes::internType(QByteArray("image/png") + QByteArray())); // a temporary
    QCOMPARE(record->fileType(), QByteArray("image/png"));
    // A new record starts with an empty type.
    QCOMPARE(FileRecord::create()->fileType(), QByteArray());
}

// Two threads make the same first lookups at once; their answers must agree with each other and
// with a later lookup on the test thread.
void TestFileTypes::firstLookupsOnTwoThreadsAgree()
{
    // Extensions no other test asks for, so that both threads meet each first.
    QByteArrayList names;
    for (const char *ext : {"ogm", "mxf", "rmvb", "nsv", "mng", "pcx", "sgi", "xbm", "mpc", "tta", "voc", "xm", "s3m",
                            "shn", "arj", "ace", "sit", "tar.lzo", "ps.bz2", "fits", "cdr"})
        names << QByteArray("f.") + ext;
    // Each of these 300 names is expected to give the unknown type, so both threads keep asking
    // for one kept name at the same moment.
    for (int i = 0; i < 300; ++i)
        names << "f.unheard" + QByteArray::number(i);

    // Each thread pushes only into its own pair of vectors, so the vectors need no lock; FileTypes
    // is the only thing the threads share.
    const auto lookUp = [&names](std::vector<const char *> &types, std::vector<QByteArray> &families) {
        for (const QByteArray &name : names) {
            const QByteArray type = FileTypes::typeForFileName(name);
            types.push_back(type.constData());
            families.push_back(familiesOf(type));
        }
    };
    std::vector<const char *> typesA, typesB;
    std::vector<QByteArray> familiesA, familiesB;
    {
        // std::jthread joins in its destructor, so leaving this block waits for both threads
        // before any result is read.
        std::jthread a([&] { lookUp(typesA, familiesA); });
        std::jthread b([&] { lookUp(typesB, familiesB); });
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        QCOMPARE(typesA[at], typesB[at]); // one kept name, not two copies
        QCOMPARE(familiesA[at], familiesB[at]);
        QCOMPARE(typesA[at], FileTypes::typeForFileName(names[i]).constData());
    }
    // The first name, f.ogm, is expected as a movie, and the last, f.unheard299, as the unknown
    // type.
    QCOMPARE(familiesA.front(), QByteArray("movie"));
    QCOMPARE(QByteArray(typesA.back()), QByteArray(FileTypes::kUnknownType));
}

void TestFileTypes::withoutTheDatabaseEveryFileIsUnknown()
{
    // The empty folder stands in for every XDG data directory of the child process.
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Setting both XDG_DATA_HOME and XDG_DATA_DIRS to the empty folder leaves the child no shared
    // MIME database where QMimeDatabase looks for one.
    env.insert(QStringLiteral("XDG_DATA_HOME"), empty.path());
    env.insert(QStringLiteral("XDG_DATA_DIRS"), empty.path());
    QProcess child;
    child.setProcessEnvironment(env);
    // Runs this same binary with kPrintTypes, which main handles, so the lookup happens in a fresh
    // process whose first database load sees the changed environment.
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kPrintTypes), QStringLiteral("a.jpg"), QStringLiteral("b.tar.gz"),
                 QStringLiteral("c.pdf")});
    // Waits up to 60000 milliseconds for the child to exit.
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    const QByteArray out = child.readAllStandardOutput();
    // A Qt that carries its own copy of the database still gives image/jpeg, leaving nothing for
    // this test to check.
    if (out.startsWith("image/jpeg"))
        QSKIP("this Qt carries a copy of the database of its own");
    // Each of the three names prints the unknown type on its own line.
    QCOMPARE(out, QByteArray("application/octet-stream\n").repeated(3));
    // The child is expected to write a warning naming shared-mime-info to its standard error.
    QVERIFY(child.readAllStandardError().contains("shared-mime-info"));
}

// Serves both as the test runner and as the helper that withoutTheDatabaseEveryFileIsUnknown
// starts.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The helper flag is checked before QTest sees the arguments, so helper mode returns without
    // running qExec or any test.
    if (argc > 1 && qstrcmp(argv[1], kPrintTypes) == 0) {
        for (int i = 2; i < argc; ++i)
            std::printf("%s\n", FileTypes::typeForFileName(argv[i]).constData());
        return 0;
    }
    TestFileTypes test;
    // Records this source's path so that QTest can find test data next to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filetypes.moc"
