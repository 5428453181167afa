#include "model/KTFileobj.h"
#include "platform/FileTypes.h"

#include <QTest>

class TestFileTypes : public QObject
{
    Q_OBJECT

private slots:
    void typeForFileName_data();
    void typeForFileName();
    void families_data();
    void families();
    void internedTypesOutliveTheirSource();
};

void TestFileTypes::typeForFileName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("type");

    QTest::newRow("jpeg") << QByteArray("photo.jpg") << QByteArray("image/jpeg");
    QTest::newRow("upper case") << QByteArray("PHOTO.JPG") << QByteArray("image/jpeg");
    QTest::newRow("mixed case") << QByteArray("Clip.Mp4") << QByteArray("video/mp4");
    QTest::newRow("compound tar.gz") << QByteArray("src-1.2.tar.gz") << QByteArray("application/x-compressed-tar");
    QTest::newRow("compound upper") << QByteArray("SRC.TAR.XZ") << QByteArray("application/x-xz-compressed-tar");
    QTest::newRow("plain gz") << QByteArray("log.gz") << QByteArray("application/gzip");
    QTest::newRow("version dots are not compound") << QByteArray("tool-1.2.zip") << QByteArray("application/zip");
    QTest::newRow("single-letter Z") << QByteArray("old.Z") << QByteArray("application/x-compress");
    QTest::newRow("pdf") << QByteArray("Invoice.PDF") << QByteArray("application/pdf");
    QTest::newRow("no extension") << QByteArray("README") << QByteArray("application/octet-stream");
    QTest::newRow("dot file") << QByteArray(".profile") << QByteArray("application/octet-stream");
    QTest::newRow("dot file with extension") << QByteArray(".cover.png") << QByteArray("image/png");
    QTest::newRow("trailing dot") << QByteArray("odd.") << QByteArray("application/octet-stream");
    QTest::newRow("unknown extension") << QByteArray("data.qqq") << QByteArray("application/octet-stream");
    QTest::newRow("extension too long") << QByteArray("x.averyveryverylongextension") << QByteArray("application/octet-stream");
    QTest::newRow("not utf-8 stem") << QByteArray("caf\xe9.mp3") << QByteArray("audio/mpeg");
    QTest::newRow("heic") << QByteArray("IMG_0001.HEIC") << QByteArray("image/heic");
    QTest::newRow("raw") << QByteArray("DSC_1.nef") << QByteArray("image/x-nikon-nef");
    QTest::newRow("midi") << QByteArray("song.mid") << QByteArray("audio/midi");
}

void TestFileTypes::typeForFileName()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, type);
    QCOMPARE(FileTypes::typeForFileName(name), type);
}

void TestFileTypes::families_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("movie");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("pdf");

    // Every extension a Downloads folder commonly holds lands in one family.
    for (const char *ext : {"jpg", "jpeg", "png", "gif", "webp", "heic", "heif", "avif", "bmp", "tiff", "tif", "svg",
                            "ico", "cr2", "nef", "arw", "dng", "raw"})
        QTest::addRow("image %s", ext) << QByteArray("x.") + ext << true << false << false << false << false;
    for (const char *ext : {"mp4", "mkv", "mov", "avi", "webm", "m4v", "mpg", "wmv", "flv", "3gp"})
        QTest::addRow("movie %s", ext) << QByteArray("x.") + ext << false << true << false << false << false;
    for (const char *ext : {"mp3", "flac", "ogg", "opus", "wav", "m4a", "aac", "wma", "aiff", "mid"})
        QTest::addRow("audio %s", ext) << QByteArray("x.") + ext << false << false << true << false << false;
    for (const char *ext : {"zip", "tar", "gz", "tgz", "bz2", "xz", "zst", "7z", "rar", "iso", "dmg", "deb", "rpm",
                            "cab", "lz", "lzma", "Z", "tar.gz", "tar.bz2", "tar.xz", "tar.zst"})
        QTest::addRow("archive %s", ext) << QByteArray("x.") + ext << false << false << false << true << false;
    QTest::newRow("pdf") << QByteArray("x.pdf") << false << false << false << false << true;
    QTest::newRow("document") << QByteArray("x.docx") << false << false << false << false << false;
    QTest::newRow("unknown") << QByteArray("x") << false << false << false << false << false;
}

void TestFileTypes::families()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, image);
    QFETCH(bool, movie);
    QFETCH(bool, audio);
    QFETCH(bool, archive);
    QFETCH(bool, pdf);
    const QByteArray type = FileTypes::typeForFileName(name);
    QCOMPARE(FileTypes::conformsTo(type, FileTypes::Family::Image), image);
    QCOMPARE(FileTypes::conformsTo(type, FileTypes::Family::Movie), movie);
    QCOMPARE(FileTypes::conformsTo(type, FileTypes::Family::Audio), audio);
    QCOMPARE(FileTypes::conformsTo(type, FileTypes::Family::Archive), archive);
    QCOMPARE(FileTypes::isPdfType(type), pdf);
    QVERIFY(!FileTypes::isFolderType(type));
    QVERIFY(FileTypes::isFolderType(FileTypes::kFolderType));
}

void TestFileTypes::internedTypesOutliveTheirSource()
{
    const char *jpeg = FileTypes::internType(QByteArray("image/jpeg"));
    QCOMPARE(jpeg, FileTypes::internType(FileTypes::typeForFileName("a.jpg")));
    QByteArray made("application/x-made-up");
    const char *first = FileTypes::internType(made);
    made.fill('z'); // the caller's string changes or goes away
    QCOMPARE(QByteArray(first), QByteArray("application/x-made-up"));
    QCOMPARE(FileTypes::internType(QByteArray("application/x-made-up")), first);

    auto record = KTFileobj::create();
    record->setFileType(QByteArray("image/png") + QByteArray()); // a temporary
    QCOMPARE(record->fileType(), QByteArray("image/png"));
    QCOMPARE(KTFileobj::create()->fileType(), QByteArray());
}

QTEST_GUILESS_MAIN(TestFileTypes)
#include "tst_filetypes.moc"
