#include "platform/UserFolders.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestUserFolders : public QObject
{
    Q_OBJECT

private slots:
    void parseUserDir_data();
    void parseUserDir();
    void downloadsFolder_data();
    void downloadsFolder();
    void realHomeIsAbsolute();
    void fifoInPlaceOfTheFileDoesNotHang();
};

void TestUserFolders::parseUserDir_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("home relative") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n") << QByteArray("/h/Downloads");
    QTest::newRow("absolute") << QByteArray("XDG_DOWNLOAD_DIR=\"/data/dl/\"") << QByteArray("/data/dl");
    QTest::newRow("localized name") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/\xe4\xb8\x8b\xe8\xbd\xbd\"")
                                    << QByteArray("/h/\xe4\xb8\x8b\xe8\xbd\xbd");
    QTest::newRow("escaped quote") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/My \\\"DL\\\"\"") << QByteArray("/h/My \"DL\"");
    QTest::newRow("comments and other keys")
        << QByteArray("# XDG_DOWNLOAD_DIR=\"/nope\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_DOWNLOAD_DIR=\"$HOME/D\"\n")
        << QByteArray("/h/D");
    QTest::newRow("last one wins") << QByteArray("XDG_DOWNLOAD_DIR=\"/a\"\nXDG_DOWNLOAD_DIR=\"/b\"") << QByteArray("/b");
    QTest::newRow("relative path ignored") << QByteArray("XDG_DOWNLOAD_DIR=\"Downloads\"") << QByteArray();
    QTest::newRow("unquoted ignored") << QByteArray("XDG_DOWNLOAD_DIR=$HOME/Downloads") << QByteArray();
    QTest::newRow("other variable ignored") << QByteArray("XDG_DOWNLOAD_DIR=\"$USER/x\"") << QByteArray();
    QTest::newRow("missing") << QByteArray("XDG_DESKTOP_DIR=\"$HOME/Desktop\"") << QByteArray();
    QTest::newRow("prefix of key is not the key") << QByteArray("XDG_DOWNLOAD_DIRS=\"/x\"") << QByteArray();
}

void TestUserFolders::parseUserDir()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(UserFolders::parseUserDir(text, "XDG_DOWNLOAD_DIR", "/h"), expected);
}

void TestUserFolders::downloadsFolder_data()
{
    QTest::addColumn<QByteArray>("fileText"); // empty: no user-dirs.dirs at all
    QTest::addColumn<QByteArray>("expected"); // "@" stands for the config folder, "~" for the real home

    QTest::newRow("from the file") << QByteArray("XDG_DOWNLOAD_DIR=\"@/dl\"") << QByteArray("@/dl");
    QTest::newRow("no file") << QByteArray() << QByteArray("~/Downloads");
    // xdg-user-dirs sets a folder to the home to switch it off; the whole home
    // must never become the folder a cleaner empties.
    QTest::newRow("home means unset") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/\"") << QByteArray("~/Downloads");
    QTest::newRow("root means unset") << QByteArray("XDG_DOWNLOAD_DIR=\"/\"") << QByteArray("~/Downloads");
    // Other spellings of the same folders are the same folders.
    QTest::newRow("home with a dot") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/.\"") << QByteArray("~/Downloads");
    QTest::newRow("home through ..") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Downloads/..\"")
                                     << QByteArray("~/Downloads");
    QTest::newRow("root with two slashes") << QByteArray("XDG_DOWNLOAD_DIR=\"//\"") << QByteArray("~/Downloads");
    QTest::newRow("root through ..") << QByteArray("XDG_DOWNLOAD_DIR=\"/tmp/..\"") << QByteArray("~/Downloads");
    QTest::newRow("a link to the config folder") << QByteArray("XDG_DOWNLOAD_DIR=\"@/link\"") << QByteArray("@/link");
}

void TestUserFolders::downloadsFolder()
{
    QFETCH(QByteArray, fileText);
    QFETCH(QByteArray, expected);
    QTemporaryDir config;
    const QByteArray configPath = QFile::encodeName(config.path());
    QFile file(config.filePath(QStringLiteral("user-dirs.dirs")));
    if (!fileText.isEmpty()) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(fileText).replace('@', configPath));
        file.close();
    }
    QVERIFY(::symlink(".", (configPath + "/link").constData()) == 0);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configPath);
    const QByteArray actual = UserFolders::downloadsFolder();
    qputenv("XDG_CONFIG_HOME", saved);

    QCOMPARE(actual, expected.replace('@', configPath).replace('~', UserFolders::realHome()));
}

void TestUserFolders::realHomeIsAbsolute()
{
    const QByteArray home = UserFolders::realHome();
    QVERIFY(home.startsWith('/'));
    QVERIFY(home == "/" || !home.endsWith('/'));
}

void TestUserFolders::fifoInPlaceOfTheFileDoesNotHang()
{
    QTemporaryDir config;
    const QByteArray configPath = QFile::encodeName(config.path());
    QCOMPARE(::mkfifo((configPath + "/user-dirs.dirs").constData(), 0600), 0);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configPath);
    // Nobody ever writes to the FIFO: a blocking open would never return.
    const QByteArray actual = UserFolders::downloadsFolder();
    qputenv("XDG_CONFIG_HOME", saved);
    QCOMPARE(actual, UserFolders::realHome() + "/Downloads");
}

QTEST_GUILESS_MAIN(TestUserFolders)
#include "tst_userfolders.moc"
