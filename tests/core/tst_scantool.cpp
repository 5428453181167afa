#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList &arguments, const QString &configHome, const QString &language = QStringLiteral("en"))
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("LANGUAGE"), language);
    process.setProcessEnvironment(env);
    process.start(toolPath("tarnwick-scan"), arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// What a report lists, without the dates (reading a folder may move its
// access time between two runs).
QStringList listing(const QByteArray &json)
{
    QStringList lines;
    const QJsonObject report = QJsonDocument::fromJson(json).object();
    for (const QJsonValue &root : report.value(QStringLiteral("roots")).toArray())
        lines << QStringLiteral("root ") + root.toString();
    for (const QJsonValue &value : report.value(QStringLiteral("categories")).toArray()) {
        const QJsonObject category = value.toObject();
        lines << QStringLiteral("%1 %2 %3").arg(category.value(QStringLiteral("key")).toString(),
                                                QString::number(category.value(QStringLiteral("count")).toInteger()),
                                                QString::number(category.value(QStringLiteral("size")).toInteger()));
        for (const QJsonValue &value : category.value(QStringLiteral("items")).toArray()) {
            const QJsonObject item = value.toObject();
            lines << QStringLiteral("  %1 %2").arg(item.value(QStringLiteral("path")).toString(),
                                                   QString::number(item.value(QStringLiteral("inode")).toInteger()));
        }
    }
    return lines;
}

// Runs the tool without root's powers ("nobody" when the test runs as root),
// with the process's environment and a settings folder that does not exist.
Run runToolUnprivileged(const QByteArrayList &arguments, const QByteArray &stderrFile,
                        const QByteArray &stdoutFile = "/dev/null")
{
    const QByteArray tool = QFile::encodeName(toolPath("tarnwick-scan"));
    std::vector<QByteArray> argStore{tool};
    argStore.insert(argStore.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (QByteArray &arg : argStore)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    qputenv("XDG_CONFIG_HOME", "/nonexistent-tarnwick-config");
    const int errFd = ::open(stderrFile.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int nullFd = ::open(stdoutFile.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    Run run;
    run.exitCode = runUnprivileged([&] {
        if (errFd < 0 || nullFd < 0 || ::dup2(nullFd, 1) < 0 || ::dup2(errFd, 2) < 0)
            return 120;
        ::execv(argv[0], argv.data());
        return 121;
    });
    qunsetenv("XDG_CONFIG_HOME");
    ::close(errFd);
    ::close(nullFd);
    run.err = readFile(stderrFile);
    run.out = readFile(stdoutFile);
    return run;
}

QJsonObject category(const QJsonObject &report, int type)
{
    return report.value(QStringLiteral("categories")).toArray().at(type).toObject();
}

QStringList itemNames(const QJsonObject &category)
{
    QStringList names;
    for (const QJsonValue &item : category.value(QStringLiteral("items")).toArray())
        names << item.toObject().value(QStringLiteral("name")).toString();
    return names;
}

} // namespace

class TestScanTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void jsonReportsTheTwelveLists();
    void summaryAndTable();
    void usageErrors_data();
    void usageErrors();
    void missingFolderStillReportsTheOthers();
    void rootsListAlike_data();
    void rootsListAlike();
    void unreadableFolderNameIsEscaped();
    void everyUnreadableFolderIsNamedAndListed();
    void entriesThatCannotBeExaminedAreNamedNotListed();
    void titlesFollowTheLanguage();
    void fullOutputIsAnError();
    void brokenSettingsFileIsLeftAlone();
    void exclusionsLeaveItemsOut_data();
    void exclusionsLeaveItemsOut();
    void duplicatesAreListedInGroups_data();
    void duplicatesAreListedInGroups();
    void cleanupTestCase() { ::unlink((m_root + "/caf\xe9.pdf").constData()); }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_tree;
    QByteArray m_root;
};

void TestScanTool::initTestCase()
{
    QVERIFY(QFile::exists(toolPath("tarnwick-scan")));
    // Settings from the defaults file: Large Files from 5 MB (index 0), Small Files below 5 KB.
    QVERIFY(QDir().mkpath(m_config.filePath(QStringLiteral("tarnwick"))));
    QFile defaults(m_config.filePath(QStringLiteral("tarnwick/defaults.json")));
    QVERIFY(defaults.open(QIODevice::WriteOnly));
    defaults.write(R"({"DeleteData": {"largeMinsizeIndex": 0, "lastAccesedIndex": 1, "oldFlagIndex": 0,
                      "smallerMaxIndex": 0, "pictrue": 0, "movie": 0, "audio": 0, "arhive": 0, "folder": 0,
                      "pdf": 0, "others": 0, "is_hidden_delete_prompt": false}})");
    defaults.close();

    m_root = QFile::encodeName(m_tree.path());
    QVERIFY(writeFile(m_root + "/holiday.JPG", 200000));
    QVERIFY(writeFile(m_root + "/movie.mkv", 6000000));
    QVERIFY(writeFile(m_root + "/.DS_Store", 10));
    QVERIFY(writeFile(m_root + "/tiny.txt", 10));
    QVERIFY(writeFile(m_root + "/caf\xe9.pdf", 100000));
    QVERIFY(makeDir(m_root + "/unpacked"));
    QVERIFY(writeFile(m_root + "/unpacked/song.flac", 300000));
    QVERIFY(makeDir(m_root + "/empty"));
}

void TestScanTool::jsonReportsTheTwelveLists()
{
    const Run run = runTool({QStringLiteral("--json"), QFile::decodeName(m_root)}, m_config.path());
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonObject report = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);

    const QJsonObject settings = report.value(QStringLiteral("settings")).toObject();
    QCOMPARE(settings.value(QStringLiteral("miniSize")).toInteger(), 5000000);
    QCOMPARE(settings.value(QStringLiteral("smallerSize")).toInteger(), 5000);
    // Duplicates comes only with --duplicates, under a key of its own.
    QCOMPARE(report.value(QStringLiteral("categories")).toArray().size(), 12);

    QCOMPARE(itemNames(category(report, 0)), QStringList{QStringLiteral("holiday.JPG")});
    QCOMPARE(itemNames(category(report, 1)), QStringList{QStringLiteral("movie.mkv")});
    QCOMPARE(itemNames(category(report, 2)), QStringList{QStringLiteral("song.flac")});
    QCOMPARE(itemNames(category(report, 4)), (QStringList{QStringLiteral("empty"), QStringLiteral("unpacked")}));
    QCOMPARE(itemNames(category(report, 6)), QStringList{QStringLiteral("tiny.txt")});
    QCOMPARE(itemNames(category(report, 9)), QStringList{QStringLiteral("movie.mkv")});
    QCOMPARE(itemNames(category(report, 10)), QStringList{QStringLiteral("empty")});
    QCOMPARE(itemNames(category(report, 11)), QStringList{QStringLiteral("tiny.txt")});
    // Everything was just made: all recent (both dates are now or the birth time), nothing old.
    QCOMPARE(category(report, 7).value(QStringLiteral("count")).toInt(), 7);
    QCOMPARE(category(report, 8).value(QStringLiteral("count")).toInt(), 0);

    const QJsonObject folders = category(report, 4);
    QCOMPARE(folders.value(QStringLiteral("key")).toString(), QStringLiteral("Folders"));
    const QJsonObject unpacked = folders.value(QStringLiteral("items")).toArray().at(1).toObject();
    QVERIFY(unpacked.value(QStringLiteral("size")).toInteger() >= 300000);
    QCOMPARE(unpacked.value(QStringLiteral("type")).toString(), QStringLiteral("inode/directory"));
    QVERIFY(QDateTime::fromString(unpacked.value(QStringLiteral("created")).toString(), Qt::ISODate).isValid());
    QVERIFY(unpacked.value(QStringLiteral("lastUsed")).toString().endsWith(QLatin1Char('Z')));

    // The name that is not UTF-8 comes back byte for byte.
    const QJsonObject pdf = category(report, 5).value(QStringLiteral("items")).toArray().at(0).toObject();
    QCOMPARE(QByteArray::fromBase64(pdf.value(QStringLiteral("nameBase64")).toString().toLatin1()),
             QByteArray("caf\xe9.pdf"));
    QCOMPARE(QByteArray::fromBase64(pdf.value(QStringLiteral("pathBase64")).toString().toLatin1()),
             m_root + "/caf\xe9.pdf");
    QVERIFY(!category(report, 0).value(QStringLiteral("items")).toArray().at(0).toObject().contains(
        QStringLiteral("nameBase64")));

    // Items name what the scan saw by device and inode.
    struct stat sb;
    QVERIFY(::lstat((m_root + "/caf\xe9.pdf").constData(), &sb) == 0);
    QCOMPARE(quint64(pdf.value(QStringLiteral("device")).toInteger()), quint64(sb.st_dev));
    QCOMPARE(quint64(pdf.value(QStringLiteral("inode")).toInteger()), quint64(sb.st_ino));
}

void TestScanTool::summaryAndTable()
{
    const Run summary = runTool({QStringLiteral("--json"), QStringLiteral("--summary"), QFile::decodeName(m_root)},
                                m_config.path());
    QCOMPARE(summary.exitCode, 0);
    const QJsonObject report = QJsonDocument::fromJson(summary.out).object();
    QVERIFY(!category(report, 1).contains(QStringLiteral("items")));
    QCOMPARE(category(report, 1).value(QStringLiteral("count")).toInt(), 1);

    const Run table = runTool({QFile::decodeName(m_root)}, m_config.path());
    QCOMPARE(table.exitCode, 0);
    const QList<QByteArray> lines = table.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 12);
    QVERIFY(lines[0].startsWith("Images"));
    QVERIFY(lines[0].contains(" 1 "));
    QVERIFY(lines[11].startsWith("Small Files"));
    QVERIFY(table.err.isEmpty()); // no progress line when standard error is not a terminal
}

void TestScanTool::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no folder") << QStringList{} << 2 << QByteArray("no folder given");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("/tmp")} << 2
                                    << QByteArray("unknown option '--frobnicate'");
    QTest::newRow("a file, not a folder") << QStringList{QStringLiteral("/etc/hostname")} << 1
                                          << QByteArray("/etc/hostname: not a folder");
    QTest::newRow("missing folder") << QStringList{QStringLiteral("/no/such/folder")} << 1
                                    << QByteArray("/no/such/folder: No such file or directory");
    // Control characters in a name never reach the terminal as themselves.
    QTest::newRow("missing folder named with escape codes")
        << QStringList{QStringLiteral("/no/such/\x1b[2Jred\u009b")} << 1
        << QByteArray("/no/such/\\x1b[2Jred\\xc2\\x9b: No such file or directory");
    QTest::newRow("unknown option with escape codes") << QStringList{QStringLiteral("--\x1b]0;title\x07")} << 2
                                                      << QByteArray("unknown option '--\\x1b]0;title\\x07'");
}

void TestScanTool::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    const Run run = runTool(arguments, m_config.path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QVERIFY(!run.err.contains('\x1b'));
}

void TestScanTool::missingFolderStillReportsTheOthers()
{
    const Run run = runTool({QStringLiteral("--json"), QStringLiteral("--summary"), QStringLiteral("/no/such"),
                             QFile::decodeName(m_root)},
                            m_config.path());
    QCOMPARE(run.exitCode, 1);
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(report.value(QStringLiteral("roots")).toArray().size(), 1);
    QCOMPARE(category(report, 1).value(QStringLiteral("count")).toInt(), 1);
}

void TestScanTool::rootsListAlike_data()
{
    // Each row names the fixture folder differently; all list what naming it plainly lists.
    QTest::addColumn<bool>("fromInside"); // run in the folder itself
    QTest::addColumn<QStringList>("suffixes");
    QTest::newRow("trailing slash") << false << QStringList{QStringLiteral("/")};
    QTest::newRow("./ from inside") << true << QStringList{};
    QTest::newRow("twice") << false << QStringList{QString(), QString()};
    QTest::newRow("with a folder inside it") << false << QStringList{QString(), QStringLiteral("/unpacked")};
    QTest::newRow("through a link") << false << QStringList{QStringLiteral("link")};
}

void TestScanTool::rootsListAlike()
{
    QFETCH(bool, fromInside);
    QFETCH(QStringList, suffixes);
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("downloads-link"));
    QVERIFY(QFile::link(QFile::decodeName(m_root), link));
    const QString plain = QFile::decodeName(m_root);
    const Run expected = runTool({QStringLiteral("--json"), plain}, m_config.path());
    QCOMPARE(expected.exitCode, 0);

    QStringList arguments{QStringLiteral("--json")};
    if (fromInside)
        arguments << QStringLiteral("./");
    for (const QString &suffix : suffixes)
        arguments << (suffix == QLatin1String("link") ? link : plain + suffix);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(plain);
    process.start(toolPath("tarnwick-scan"), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(listing(process.readAllStandardOutput()), listing(expected.out));
    // "unpacked" and "empty": the folder scanned is never one of its own items.
    QCOMPARE(category(QJsonDocument::fromJson(expected.out).object(), 4).value(QStringLiteral("count")).toInt(), 2);
}

void TestScanTool::unreadableFolderNameIsEscaped()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray locked = root + "/locked\x1b[2J\x1b]0;owned\x07";
    QVERIFY(makeDir(locked));
    QVERIFY(writeFile(root + "/a.txt", 10));
    chownTree(root, kNobody);
    QVERIFY(::chown(locked.constData(), 0, 0) == 0 || ::geteuid() != 0);
    QVERIFY(::chmod(locked.constData(), 0) == 0);
    const auto unlock = qScopeGuard([&] { ::chmod(locked.constData(), 0755); });

    const Run run = runToolUnprivileged({root}, root + "/stderr.txt");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("locked\\x1b[2J\\x1b]0;owned\\x07\xe2\x80\x9d: Permission denied"), run.err.constData());
    QVERIFY(!run.err.contains('\x1b'));
    QVERIFY(!run.err.contains('\x07'));
}

void TestScanTool::everyUnreadableFolderIsNamedAndListed()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QByteArrayList names;
    for (int i = 0; i < 12; ++i) {
        names << "s" + QByteArray::number(i + 10);
        QVERIFY(makeDir(root + '/' + names.back()));
        QVERIFY(writeFile(root + '/' + names.back() + "/f" + QByteArray::number(i) + ".txt", 10));
    }
    chownTree(root, kNobody);
    const QByteArrayList locked{"s13", "s20"};
    for (const QByteArray &name : locked) {
        QVERIFY(::chown((root + '/' + name).constData(), 0, 0) == 0 || ::geteuid() != 0);
        QVERIFY(::chmod((root + '/' + name).constData(), 0) == 0);
    }
    const auto unlock = qScopeGuard([&] {
        for (const QByteArray &name : locked)
            ::chmod((root + '/' + name).constData(), 0755);
    });
    QTemporaryDir output; // beside the tree, so its files are not scanned
    ::chmod(QFile::encodeName(output.path()).constData(), 0777);

    const QByteArray outputPath = QFile::encodeName(output.path());
    const Run run = runToolUnprivileged({"--json", root}, outputPath + "/stderr.txt", outputPath + "/stdout.json");
    QCOMPARE(run.exitCode, 1);
    for (const QByteArray &name : locked)
        QVERIFY2(run.err.contains(root + '/' + name + "\xe2\x80\x9d: Permission denied"), run.err.constData());
    QCOMPARE(run.err.count("tarnwick-scan: "), 2);
    // The report lists both as folders, never as empty ones, and every other
    // folder's file besides.
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    QStringList folders = itemNames(category(report, 4));
    folders.sort();
    QStringList expected;
    for (const QByteArray &name : names)
        expected << QString::fromUtf8(name);
    QCOMPARE(folders, expected);
    QVERIFY(itemNames(category(report, 10)).isEmpty());
    QCOMPARE(category(report, 6).value(QStringLiteral("count")).toInt(), 10);
}

void TestScanTool::entriesThatCannotBeExaminedAreNamedNotListed()
{
    // A folder that may be read but not searched: its entries' names are all
    // that is known. The run says it is incomplete, and lists no item without
    // a device and inode to act on.
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(makeDir(root + "/listed"));
    QVERIFY(makeDir(root + "/listed/sub"));
    QVERIFY(writeFile(root + "/listed/a.txt", 10));
    QVERIFY(writeFile(root + "/b.txt", 10));
    chownTree(root, kNobody);
    QVERIFY(::chmod((root + "/listed").constData(), 0444) == 0);
    const auto unlock = qScopeGuard([&] { ::chmod((root + "/listed").constData(), 0755); });
    QTemporaryDir output;
    ::chmod(QFile::encodeName(output.path()).constData(), 0777);

    const QByteArray outputPath = QFile::encodeName(output.path());
    const Run run = runToolUnprivileged({"--json", root}, outputPath + "/stderr.txt", outputPath + "/stdout.json");
    QCOMPARE(run.exitCode, 1);
    for (const QByteArray name : {"/listed/a.txt", "/listed/sub"})
        QVERIFY2(run.err.contains(root + name + "\xe2\x80\x9d: Permission denied"), run.err.constData());
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(itemNames(category(report, 4)), QStringList{QStringLiteral("listed")});
    QCOMPARE(itemNames(category(report, 6)), QStringList{QStringLiteral("b.txt")});
}

void TestScanTool::fullOutputIsAnError()
{
    // /dev/full takes nothing: the report is lost, and the tool must say so.
    QProcess process;
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(toolPath("tarnwick-scan"), {QFile::decodeName(m_root)});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().contains("could not write the report"));
}

void TestScanTool::brokenSettingsFileIsLeftAlone()
{
    QTemporaryDir config;
    QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("tarnwick"))));
    const QByteArray broken("{\"DeleteData\": {\"largeMinsizeIndex\": 0,");
    const QByteArray path = QFile::encodeName(config.filePath(QStringLiteral("tarnwick/defaults.json")));
    QVERIFY(writeFile(path));
    QFile file(QFile::decodeName(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(broken);
    file.close();

    const Run run = runTool({QStringLiteral("--json"), QStringLiteral("--summary"), QFile::decodeName(m_root)},
                            config.path());
    QCOMPARE(run.exitCode, 0);
    // The defaults apply, and the file is the application's to move aside, not the tool's.
    const QJsonObject settings = QJsonDocument::fromJson(run.out).object().value(QStringLiteral("settings")).toObject();
    QCOMPARE(settings.value(QStringLiteral("miniSize")).toInteger(), 20000000);
    QCOMPARE(readFile(path), broken);
    QCOMPARE(QDir(config.filePath(QStringLiteral("tarnwick"))).entryList(QDir::Files).size(), 1);
}

void TestScanTool::titlesFollowTheLanguage()
{
    const Run run = runTool({QStringLiteral("--json"), QStringLiteral("--summary"), QFile::decodeName(m_root)},
                            m_config.path(), QStringLiteral("zh_CN"));
    QCOMPARE(run.exitCode, 0);
    const QJsonObject images = category(QJsonDocument::fromJson(run.out).object(), 0);
    QCOMPARE(images.value(QStringLiteral("key")).toString(), QStringLiteral("Images")); // keys never change
    QCOMPARE(images.value(QStringLiteral("title")).toString(), QString::fromUtf8("\xe5\x9b\xbe\xe7\x89\x87"));
}

void TestScanTool::exclusionsLeaveItemsOut_data()
{
    QTest::addColumn<QStringList>("asked"); // relative to the tree
    QTest::addColumn<QStringList>("listed"); // names in any list, sorted
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("partial downloads, the user's pattern and folder left out")
        << QStringList{"."} << QStringList{"keep2", "movie.mkv", "y.txt"} << QByteArray();
    QTest::newRow("an excluded root is named, not scanned")
        << QStringList{"keep"} << QStringList() << QByteArray("/keep is excluded from scans\n");
    QTest::newRow("a root inside an excluded folder, beside one that is not")
        << QStringList{"keep/sub", "keep2"} << QStringList{"y.txt"} << QByteArray("/keep/sub is excluded from scans\n");
}

void TestScanTool::exclusionsLeaveItemsOut()
{
    QFETCH(QStringList, asked);
    QFETCH(QStringList, listed);
    QFETCH(QByteArray, said);
    QTemporaryDir config;
    QTemporaryDir tree;
    const QByteArray root = realOf(QFile::encodeName(tree.path()));
    QVERIFY(writeFile(root + "/a.part", 100) && writeFile(root + "/b.crdownload", 100));
    QVERIFY(writeFile(root + "/disk.iso", 100) && writeFile(root + "/movie.mkv", 100));
    QVERIFY(makeDir(root + "/keep") && makeDir(root + "/keep/sub") && writeFile(root + "/keep/sub/in.txt", 100));
    QVERIFY(makeDir(root + "/keep2") && writeFile(root + "/keep2/y.txt", 100));
    QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("tarnwick"))));
    QFile defaults(config.filePath(QStringLiteral("tarnwick/defaults.json")));
    QVERIFY(defaults.open(QIODevice::WriteOnly));
    const QJsonObject record{
        {QStringLiteral("excludedFolders"), QJsonArray{QFile::decodeName(root + "/keep")}},
        {QStringLiteral("excludedPatterns"), QJsonArray{QStringLiteral("*.iso")}}};
    defaults.write(QJsonDocument(QJsonObject{{QStringLiteral("DeleteData"), record}}).toJson());
    defaults.close();

    QStringList arguments{QStringLiteral("--json")};
    for (const QString &folder : asked)
        arguments << QFile::decodeName(root) + '/' + folder;
    const Run run = runTool(arguments, config.path());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    QStringList names;
    for (int type = 0; type < 12; ++type)
        for (const QString &name : itemNames(category(report, type)))
            if (!names.contains(name))
                names << name;
    names.sort();
    QCOMPARE(names, listed);
    if (said.isEmpty())
        QCOMPARE(run.err, QByteArray());
    else
        QCOMPARE(run.err, "tarnwick-scan: " + root + said);
}

void TestScanTool::duplicatesAreListedInGroups_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("isJson");
    QTest::addColumn<bool>("hasGroups");

    QTest::newRow("json") << QStringList {QStringLiteral("--json"), QStringLiteral("--duplicates")} << true << true;
    QTest::newRow("json summary keeps the groups")
        << QStringList {QStringLiteral("--json"), QStringLiteral("--summary"), QStringLiteral("--duplicates")} << true
        << true;
    QTest::newRow("json without the option") << QStringList {QStringLiteral("--json")} << true << false;
    QTest::newRow("table") << QStringList {QStringLiteral("--duplicates")} << false << true;
}

void TestScanTool::duplicatesAreListedInGroups()
{
    QFETCH(QStringList, options);
    QFETCH(bool, isJson);
    QFETCH(bool, hasGroups);
    QTemporaryDir tree;
    QTemporaryDir cache;
    const QByteArray root = realOf(QFile::encodeName(tree.path()));
    const QByteArray odd = root + "/caf\xe9.txt";
    const auto removeOdd = qScopeGuard([&] { ::unlink(odd.constData()); });
    QVERIFY(writeFile(root + "/setup.bin", 20000, 'a') && writeFile(root + "/setup (1).bin", 20000, 'a')
            && writeFile(root + "/other.bin", 20000, 'b') && writeFile(odd, 100, 'n')
            && writeFile(root + "/notes.txt", 100, 'n') && writeFile(root + "/unique.txt", 7));
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const Run run = runTool(options << QFile::decodeName(root), m_config.path());
    qputenv("XDG_CACHE_HOME", oldCache);
    QCOMPARE(run.exitCode, 0);

    const QList<QSet<QByteArray>> groups {{root + "/setup.bin", root + "/setup (1).bin"}, {odd, root + "/notes.txt"}};
    if (!isJson) {
        QVERIFY2(run.out.contains("\n2 copies of 20.0 KB each, 20.0 KB to free\n"), run.out.constData());
        QVERIFY(run.out.contains("\n2 copies of 100 Bytes each, 100 Bytes to free\n"));
        QVERIFY(run.out.contains("\n  " + root + "/setup (1).bin\n"));
        QVERIFY(run.out.contains("\n  " + root + "/caf\\xe9.txt\n"));
        return;
    }
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(report.contains(QStringLiteral("duplicates")), hasGroups);
    if (!hasGroups)
        return;
    QList<QSet<QByteArray>> found;
    for (const QJsonValue &value : report.value(QStringLiteral("duplicates")).toArray()) {
        const QJsonObject group = value.toObject();
        QSet<QByteArray> paths;
        QByteArray content;
        for (const QJsonValue &item : group.value(QStringLiteral("items")).toArray()) {
            const QByteArray path = item.isString()
                                        ? item.toString().toUtf8()
                                        : QByteArray::fromBase64(item.toObject().value(QStringLiteral("pathBase64")).toString().toLatin1());
            paths.insert(path);
            content = readFile(path);
        }
        found << paths;
        QCOMPARE(group.value(QStringLiteral("size")).toInteger(), content.size());
        QCOMPARE(group.value(QStringLiteral("hash")).toString().toLatin1(),
                 QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    }
    // Most bytes to free first.
    QCOMPARE(found, groups);
}

QTEST_GUILESS_MAIN(TestScanTool)
#include "tst_scantool.moc"
