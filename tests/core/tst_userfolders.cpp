/*
 * Checks UserFolders against the xdg-user-dirs file format and the environment. parseUserDir is
 * fed short texts with a fixed home of /h. downloadsFolder runs against a temporary folder named
 * by XDG_CONFIG_HOME. realHome is compared with HOME or with the password database. Tests that
 * change HOME or XDG_CONFIG_HOME put the old value back, either through EnvironmentValue or by
 * saving it by hand, and expected values use placeholders that each test swaps for real paths just
 * before comparing.
 */
#include "desktop/UserFolders.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick;

namespace {

// The home folder of this user in the password database.
QByteArray databaseHome()
{
    // A missing record and a null pw_dir both give an empty result, which
    // homeComesFromTheEnvironmentFirst takes as a reason to skip.
    const passwd *pw = ::getpwuid(::getuid());
    QByteArray home = pw && pw->pw_dir ? QByteArray(pw->pw_dir) : QByteArray();
    // Trailing slashes are stripped to match the form realHome returns, while size() > 1 keeps a
    // lone "/" intact; for example "/home/ann//" becomes "/home/ann".
    while (home.size() > 1 && home.endsWith('/'))
        home.chop(1);
    return home;
}

// Sets an environment variable for one test and puts it back afterwards.
class EnvironmentValue
{
public:
    // With set false the variable is removed and value is ignored, which lets a row test the unset
    // case.
    EnvironmentValue(const char *name, const QByteArray &value, bool set = true)
        : m_name(name)
        , m_saved(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        if (set)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvironmentValue()
    {
        // m_wasSet is needed because qgetenv gives an empty array both for an unset variable and
        // for one set to empty, and only this flag tells them apart.
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the same variable twice, so copying is refused.
    EnvironmentValue(const EnvironmentValue &) = delete;
    EnvironmentValue &operator=(const EnvironmentValue &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char *m_name;
    QByteArray m_saved;
    bool m_wasSet;
};

} // namespace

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
    void homeComesFromTheEnvironmentFirst_data();
    void homeComesFromTheEnvironmentFirst();
    void parseUserDirAsTheShellReadsIt_data();
    void parseUserDirAsTheShellReadsIt();
    void downloadsFolderUnderTheHomeOfTheEnvironment();
};

void TestUserFolders::parseUserDir_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    // Every row is parsed with /h as the home, so $HOME/Downloads expands to /h/Downloads.
    QTest::newRow("home relative") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n") << QByteArray("/h/Downloads");
    // The trailing slash of the value is dropped from the result.
    QTest::newRow("absolute") << QByteArray("XDG_DOWNLOAD_DIR=\"/data/dl/\"") << QByteArray("/data/dl");
    // Bytes outside ASCII in the folder name pass through unchanged.
    QTest::newRow("localized name") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/\xe4\xb8\x8b\xe8\xbd\xbd\"")
                                    << QByteArray("/h/\xe4\xb8\x8b\xe8\xbd\xbd");
    // A backslash before a quote inside the value yields a plain quote.
    QTest::newRow("escaped quote") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/My \\\"DL\\\"\"") << QByteArray("/h/My \"DL\"");
    QTest::newRow("comments and other keys")
        << QByteArray("# XDG_DOWNLOAD_DIR=\"/nope\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_DOWNLOAD_DIR=\"$HOME/D\"\n")
        << QByteArray("/h/D");
    // When the key appears twice, the later line decides.
    QTest::newRow("last one wins") << QByteArray("XDG_DOWNLOAD_DIR=\"/a\"\nXDG_DOWNLOAD_DIR=\"/b\"") << QByteArray("/b");
    // Only a quoted value starting with $HOME/ or / is accepted; every row from here on must give
    // an empty result.
    QTest::newRow("relative path ignored") << QByteArray("XDG_DOWNLOAD_DIR=\"Downloads\"") << QByteArray();
    QTest::newRow("unquoted ignored") << QByteArray("XDG_DOWNLOAD_DIR=$HOME/Downloads") << QByteArray();
    // No variable but $HOME is expanded, so a value starting with $USER is rejected whole rather
    // than kept as text.
    QTest::newRow("other variable ignored") << QByteArray("XDG_DOWNLOAD_DIR=\"$USER/x\"") << QByteArray();
    QTest::newRow("missing") << QByteArray("XDG_DESKTOP_DIR=\"$HOME/Desktop\"") << QByteArray();
    // The key must match in full; a longer key that begins with it does not count.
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

    // "@" is replaced by the temporary config path in both the file text and the expected value.
    QTest::newRow("from the file") << QByteArray("XDG_DOWNLOAD_DIR=\"@/dl\"") << QByteArray("@/dl");
    QTest::newRow("no file") << QByteArray() << QByteArray("~/Downloads");
    // xdg-user-dirs sets a folder to the home to switch it off; the whole home
    // must never become the folder a cleaner empties.
    QTest::newRow("home means unset") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/\"") << QByteArray("~/Downloads");
    // The root folder is treated like the home: as if the key were not set.
    QTest::newRow("root means unset") << QByteArray("XDG_DOWNLOAD_DIR=\"/\"") << QByteArray("~/Downloads");
    // Other spellings of the same folders are the same folders.
    QTest::newRow("home with a dot") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/.\"") << QByteArray("~/Downloads");
    QTest::newRow("home through ..") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Downloads/..\"")
                                     << QByteArray("~/Downloads");
    QTest::newRow("root with two slashes") << QByteArray("XDG_DOWNLOAD_DIR=\"//\"") << QByteArray("~/Downloads");
    QTest::newRow("root through ..") << QByteArray("XDG_DOWNLOAD_DIR=\"/tmp/..\"") << QByteArray("~/Downloads");
    // The link is made by this test to point at the config folder itself, which is neither home
    // nor root, so the path is kept as written.
    QTest::newRow("a link to the config folder") << QByteArray("XDG_DOWNLOAD_DIR=\"@/link\"") << QByteArray("@/link");
}

void TestUserFolders::downloadsFolder()
{
    QFETCH(QByteArray, fileText);
    QFETCH(QByteArray, expected);
    QTemporaryDir config;
    const QByteArray configPath = QFile::encodeName(config.path());
    QFile file(config.filePath(QStringLiteral("user-dirs.dirs")));
    // An empty fileText leaves user-dirs.dirs absent, which is the "no file" row.
    if (!fileText.isEmpty()) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(fileText).replace('@', configPath));
        file.close();
    }
    // The target "." is relative to the link's own folder, so the link resolves to the config
    // folder; it is made in every row but only the last row names it.
    QVERIFY(::symlink(".", (configPath + "/link").constData()) == 0);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configPath);
    const QByteArray actual = UserFolders::downloadsFolder();
    // The old value is put back before any check, because a failing QCOMPARE returns at once and
    // would leave XDG_CONFIG_HOME pointing at a deleted folder.
    qputenv("XDG_CONFIG_HOME", saved);

    // For example "~/Downloads" becomes realHome() followed by "/Downloads".
    QCOMPARE(actual, expected.replace('@', configPath).replace('~', UserFolders::realHome()));
}

void TestUserFolders::realHomeIsAbsolute()
{
    const QByteArray home = UserFolders::realHome();
    QVERIFY(home.startsWith('/'));
    // Only the root folder may end in a slash.
    QVERIFY(home == "/" || !home.endsWith('/'));
}

void TestUserFolders::fifoInPlaceOfTheFileDoesNotHang()
{
    QTemporaryDir config;
    const QByteArray configPath = QFile::encodeName(config.path());
    // A FIFO takes the place of the file, so a reader that opens it blocking would wait for a
    // writer forever.
    QCOMPARE(::mkfifo((configPath + "/user-dirs.dirs").constData(), 0600), 0);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configPath);
    // Nobody ever writes to the FIFO: a blocking open would never return.
    const QByteArray actual = UserFolders::downloadsFolder();
    qputenv("XDG_CONFIG_HOME", saved);
    // Nothing can be read from the FIFO, so the result is the same fallback as when no file
    // exists.
    QCOMPARE(actual, UserFolders::realHome() + "/Downloads");
}

void TestUserFolders::homeComesFromTheEnvironmentFirst_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("expected"); // empty: the password database's
    QTest::newRow("absolute") << true << QByteArray("/srv/home/ann") << QByteArray("/srv/home/ann");
    // Trailing slashes in HOME are dropped, just as databaseHome drops them.
    QTest::newRow("trailing slashes") << true << QByteArray("/srv/home/ann//") << QByteArray("/srv/home/ann");
    QTest::newRow("root folder") << true << QByteArray("/") << QByteArray("/");
    // A relative HOME is ignored and the password database is used, as it is for an empty or unset
    // HOME.
    QTest::newRow("relative") << true << QByteArray("home/ann") << QByteArray();
    QTest::newRow("empty") << true << QByteArray() << QByteArray();
    QTest::newRow("unset") << false << QByteArray() << QByteArray();
}

void TestUserFolders::homeComesFromTheEnvironmentFirst()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, expected);
    // These rows compare against the database home, so without one there is nothing to compare.
    if (expected.isEmpty() && databaseHome().isEmpty())
        QSKIP("this user has no home folder in the password database");
    // The object lives to the end of the function, so HOME is restored even when the comparison
    // fails and returns early.
    const EnvironmentValue value("HOME", home, set);
    QCOMPARE(UserFolders::realHome(), expected.isEmpty() ? databaseHome() : expected);
}

void TestUserFolders::parseUserDirAsTheShellReadsIt_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected"); // empty: not set
    // parseUserDir accepts the bare home; only downloadsFolder treats the home as unset.
    QTest::newRow("the home itself") << QByteArray(R"(XDG_DOWNLOAD_DIR="$HOME")") << QByteArray("/h");
    QTest::newRow("comment after the value")
        << QByteArray(R"(XDG_DOWNLOAD_DIR="$HOME/Dl"   # set by hand)") << QByteArray("/h/Dl");
    QTest::newRow("export") << QByteArray("export\tXDG_DOWNLOAD_DIR=\"$HOME/Dl\"") << QByteArray("/h/Dl");
    // Leading spaces, export and a bare # with nothing after it are all accepted.
    QTest::newRow("export and a comment") << QByteArray(R"(  export XDG_DOWNLOAD_DIR="/dl" #)") << QByteArray("/dl");
    // An escaped dollar is literal text, so the value begins with neither the home nor "/" and is
    // rejected.
    QTest::newRow("escaped $HOME is text, not the home")
        << QByteArray(R"(XDG_DOWNLOAD_DIR="\$HOME/Downloads")") << QByteArray();
    QTest::newRow("escaped $ later in the path")
        << QByteArray(R"(XDG_DOWNLOAD_DIR="$HOME/\$cash")") << QByteArray("/h/$cash");
    QTest::newRow("escaped quote and backslash")
        << QByteArray(R"(XDG_DOWNLOAD_DIR="$HOME/a\"b\\c")") << QByteArray(R"(/h/a"b\c)");
    // A backslash before any other character is kept, as inside shell double quotes.
    QTest::newRow("other backslash kept") << QByteArray(R"(XDG_DOWNLOAD_DIR="/d\x")") << QByteArray(R"(/d\x)");
    QTest::newRow("another variable") << QByteArray(R"(XDG_DOWNLOAD_DIR="$HOME/$USER")") << QByteArray();
    // Command substitution in backquotes makes the value rejected.
    QTest::newRow("command") << QByteArray("XDG_DOWNLOAD_DIR=\"/d/`id -u`\"") << QByteArray();
    // Text joined to the closing quote would change the shell's word, so the line is rejected; a
    // joined # is not a comment either.
    QTest::newRow("text joined after the quote") << QByteArray(R"(XDG_DOWNLOAD_DIR="/dl"x)") << QByteArray();
    QTest::newRow("hash joined after the quote") << QByteArray(R"(XDG_DOWNLOAD_DIR="/dl"#x)") << QByteArray();
    QTest::newRow("no closing quote") << QByteArray(R"(XDG_DOWNLOAD_DIR="/dl)") << QByteArray();
    QTest::newRow("exported other key") << QByteArray(R"(export XDG_DOWNLOAD_DIRS="/dl")") << QByteArray();
    // export only counts as a separate word.
    QTest::newRow("word starting with export") << QByteArray(R"(exportXDG_DOWNLOAD_DIR="/dl")") << QByteArray();
}

void TestUserFolders::parseUserDirAsTheShellReadsIt()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    // The tested line follows a comment and another key, as in a file written by
    // xdg-user-dirs-update.
    const QByteArray text = "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Music\"\n" + line + '\n';
    QCOMPARE(UserFolders::parseUserDir(text, "XDG_DOWNLOAD_DIR", "/h"), expected);
}

void TestUserFolders::downloadsFolderUnderTheHomeOfTheEnvironment()
{
    QTemporaryDir dir;
    const QByteArray home = TestSupport::realOf(QFile::encodeName(dir.path()));
    QVERIFY(QDir().mkpath(QFile::decodeName(home + "/.config")));
    QVERIFY(TestSupport::makeDir(home + "/Dl"));
    QFile file(QFile::decodeName(home + "/.config/user-dirs.dirs"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The export prefix and a trailing comment are accepted here as well.
    file.write("export XDG_DOWNLOAD_DIR=\"$HOME/Dl\"  # moved\n");
    file.close();
    // HOME points at the temporary folder and XDG_CONFIG_HOME is removed, so the config folder
    // must fall back to HOME/.config.
    const EnvironmentValue homeValue("HOME", home);
    const EnvironmentValue config("XDG_CONFIG_HOME", {}, false);
    QCOMPARE(UserFolders::configHome(), home + "/.config");
    QCOMPARE(UserFolders::downloadsFolder(), home + "/Dl");
}

QTEST_GUILESS_MAIN(TestUserFolders)
#include "tst_userfolders.moc"
