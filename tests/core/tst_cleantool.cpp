/*
 * Drives the tarnwick-clean tool end to end against temporary file trees, and checks its exit
 * codes, its messages, the files it leaves behind and the per-type tally it writes into the
 * settings file. Each test builds a Fixture and seeds its settings with a known tally. Most then
 * ask tarnwick-scan for a JSON report, trim it into a plan, and run the tool through a pipe
 * (runClean), a terminal (runOnTerminal) or, as the superuser, optionally as an unprivileged user
 * (runTool). Expected tallies are worked out from the report before the run, because removed items
 * can no longer be measured afterwards. Faults are staged between the scan and the run, and scope
 * guards undo those that would outlive a test.
 */
#include "TerminalRun.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <csignal>
#include <ctime>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

using Run = ToolRun;

// Builds one environment that every tool run in this file shares, so the tool and the scanner read
// the same seeded settings. Every XDG base folder and HOME point below the fixture's config
// folder, so nothing is read from or written to the real user's folders.
QProcessEnvironment toolEnvironment(const QByteArray &config)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QFile::decodeName(config));
    // HOME as well, so any location the tool derives from the home folder also stays inside the
    // fixture.
    env.insert(QStringLiteral("HOME"), QFile::decodeName(config));
    // The Trash and the run records of the fixture's own, whatever the
    // environment of the test says.
    env.insert(QStringLiteral("XDG_DATA_HOME"), QFile::decodeName(config) + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), QFile::decodeName(config) + QStringLiteral("/state"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QFile::decodeName(config) + QStringLiteral("/cache"));
    // The tests match English message text literally, so the tool's messages are pinned to
    // English.
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    return env;
}

// Standard input is a pipe, never a terminal: the tool cannot ask.
Run runClean(const QStringList &arguments, const QByteArray &config, const QByteArray &input = {})
{
    // The whole input is written at once and the channel is then closed, so a tool reading a plan
    // from "-" sees end of file after it, and a question read from this pipe gets no answer. A
    // tool that fails to start, runs past two minutes or crashes yields a default-constructed Run
    // instead of an exit code.
    QProcess process;
    process.setProcessEnvironment(toolEnvironment(config));
    process.start(toolPath("tarnwick-clean"), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    // The NormalExit check keeps a crash from being read as an ordinary exit code.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Runs the scanner on root with the same environment, so the scanner applies the same settings the
// clean run will see. A timeout after sixty seconds or a non-zero exit gives an empty object,
// which callers test with isEmpty.
QJsonObject scanReport(const QByteArray &root, const QByteArray &config)
{
    QProcess process;
    process.setProcessEnvironment(toolEnvironment(config));
    process.start(toolPath("tarnwick-scan"), {QStringLiteral("--json"), QFile::decodeName(root)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // Output that is not a JSON object also ends up as an empty object here.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// The tally as the defaults file keeps it, per file type.
constexpr std::array<const char *, 7> kCounters{"pictrue", "movie", "audio", "arhive", "folder", "pdf", "others"};
using Tally = std::array<qint64, 7>;
// Each type starts from a different round value, so a credit booked under the wrong type shows up
// as a mismatch in the comparison. creditedTally pairs index i of these arrays with the report's
// i-th category, so the report's first seven categories must follow the order of kCounters.
constexpr Tally kSeed{1000, 2000, 3000, 4000, 5000, 6000, 7000};

// Location of the settings file below XDG_CONFIG_HOME, which toolEnvironment sets to config.
QByteArray defaultsPath(const QByteArray &config)
{
    return config + "/tarnwick/defaults.json";
}

// Settings with Large Files from 5 MB, and a tally already running: what the
// tool credits must be added to it.
bool seedDefaults(const QByteArray &config)
{
    // The index settings are small integers picked from the tool's choices; the counters are then
    // added by name from kCounters, so the file holds exactly kSeed.
    QJsonObject record{{QStringLiteral("largeMinsizeIndex"), 0},  {QStringLiteral("lastAccesedIndex"), 1},
                       {QStringLiteral("oldFlagIndex"), 0},       {QStringLiteral("smallerMaxIndex"), 0},
                       {QStringLiteral("is_hidden_delete_prompt"), false}};
    for (std::size_t type = 0; type < kCounters.size(); ++type)
        record.insert(QLatin1String(kCounters[type]), kSeed[type]);
    QFile file(QFile::decodeName(defaultsPath(config)));
    // mkpath comes first because opening a file does not create its folder. The chain stops at the
    // first failing step, and a write of zero bytes also counts as a failure.
    return QDir().mkpath(QFile::decodeName(config + "/tarnwick")) && file.open(QIODevice::WriteOnly)
           && file.write(QJsonDocument(QJsonObject{{QStringLiteral("DeleteData"), record}}).toJson()) > 0;
}

// Reads the counters back from the settings file in kCounters order.
Tally tallyIn(const QByteArray &config)
{
    // If the file is unreadable, is not JSON or has no DeleteData object, this yields an empty
    // record, so every counter reads as -1.
    const QJsonObject record = QJsonDocument::fromJson(readFile(defaultsPath(config)))
                                   .object()
                                   .value(QStringLiteral("DeleteData"))
                                   .toObject();
    Tally tally{};
    for (std::size_t type = 0; type < kCounters.size(); ++type)
        tally[type] = record.value(QLatin1String(kCounters[type])).toInteger(-1);
    return tally;
}

// An item's path as its bytes: a name that is not UTF-8 has them in pathBase64.
QByteArray pathOf(const QJsonValue &item)
{
    // Returns the decoded bytes when pathBase64 is present and non-empty. Otherwise it returns the
    // path string re-encoded as UTF-8. Comparing these bytes with the fixture's byte paths lets
    // two names whose strings read alike be told apart.
    const QJsonObject object = item.toObject();
    const QString base64 = object.value(QStringLiteral("pathBase64")).toString();
    return base64.isEmpty() ? object.value(QStringLiteral("path")).toString().toUtf8()
                            : QByteArray::fromBase64(base64.toLatin1());
}

// A report without a categories key gives an empty array, so the loops over it do nothing.
QJsonArray categoriesOf(const QJsonObject &report)
{
    return report.value(QStringLiteral("categories")).toArray();
}

// The seed plus, for each path, the size the report gives it (the blocks of
// the files inside a folder), in the file type the report lists it under,
// and a folder's own blocks, which its removal frees too: taken before the
// run.
Tally creditedTally(const QJsonObject &report, const QList<QByteArray> &paths)
{
    // Example: a file whose item reports size 8192 under category 0 raises tally[0] from 1000 to
    // 9192. A folder listed under category 4 with size 8192, occupying 4096 bytes of its own,
    // raises tally[4] from 5000 to 17288.
    Tally tally = kSeed;
    for (const QByteArray &path : paths) {
        struct stat sb;
        // lstat does not follow links, so only a real folder adds its own blocks. A file, or a
        // path that lstat cannot reach, adds 0. st_blocks counts 512-byte units. This must run
        // before the tool removes the folder.
        const qint64 ownBlocks = ::lstat(path.constData(), &sb) == 0 && S_ISDIR(sb.st_mode) ? sb.st_blocks * 512 : 0;
        // Only the first seven categories, the per-type lists, are consulted. An item also listed
        // in a later list, such as Large Files, is credited once.
        for (int type = 0; type < 7; ++type) {
            // If the report has fewer than seven categories, at() returns an undefined value whose
            // items array is empty, so nothing is credited for the missing types.
            for (const QJsonValue &item : categoriesOf(report).at(type).toObject().value(QStringLiteral("items")).toArray()) {
                // A path found in two of the per-type lists would be credited to both.
                if (pathOf(item) == path)
                    tally[std::size_t(type)] += item.toObject().value(QStringLiteral("size")).toInteger() + ownBlocks;
            }
        }
    }
    return tally;
}

// The report edited down to the items at paths, in every list that has them.
QJsonObject planWith(const QJsonObject &report, const QList<QByteArray> &paths)
{
    // Copies the whole report, so roots and any other top-level fields survive, and replaces only
    // each category's items.
    QJsonObject plan = report;
    QJsonArray categories;
    // Every category stays in place, even if it ends up empty, so category positions in the plan
    // match those of the report.
    for (const QJsonValue &value : categoriesOf(report)) {
        QJsonObject category = value.toObject();
        QJsonArray kept;
        for (const QJsonValue &item : category.value(QStringLiteral("items")).toArray())
            if (paths.contains(pathOf(item)))
                kept.append(item);
        // An item is kept in each category that lists it, not only the first.
        category.insert(QStringLiteral("items"), kept);
        categories.append(category);
    }
    plan.insert(QStringLiteral("categories"), categories);
    return plan;
}

// Applies edit to every item whose path bytes equal path, in every category. JSON values are held
// by value, so each array is rebuilt and written back into plan. A path that matches nothing
// leaves the content of plan unchanged.
void editItem(QJsonObject &plan, const QByteArray &path, const std::function<void(QJsonObject &)> &edit)
{
    QJsonArray categories;
    for (const QJsonValue &value : categoriesOf(plan)) {
        QJsonObject category = value.toObject();
        QJsonArray items;
        for (const QJsonValue &itemValue : category.value(QStringLiteral("items")).toArray()) {
            QJsonObject item = itemValue.toObject();
            if (pathOf(item) == path)
                edit(item);
            items.append(item);
        }
        category.insert(QStringLiteral("items"), items);
        categories.append(category);
    }
    plan.insert(QStringLiteral("categories"), categories);
}

// Writes the object as indented JSON. An open failure or a write of zero bytes gives false.
bool writeJson(const QByteArray &path, const QJsonObject &object)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(object).toJson()) > 0;
}

// A temporary tree: the folder to clean (dl), the settings (config), a
// destination and a folder beside them, all below one resolved path.
struct Fixture
{
    // The temporary folder is declared before the paths built from it, and members are initialised
    // in declaration order.
    QTemporaryDir dir;
    // This line reads dir.path(), so it depends on dir being declared above it. Resolving the path
    // once keeps the fixture's paths byte-equal to the ones the tools print and record.
    QByteArray base = realOf(QFile::encodeName(dir.path()));
    QByteArray root = base + "/dl";
    QByteArray config = base + "/config";
    QByteArray dest = base + "/dest";
    QByteArray outside = base + "/outside";

    // Builds the four folders and then seeds the settings, which need the config folder to exist.
    // Any failure stops the chain and returns false.
    bool make()
    {
        return dir.isValid() && makeDir(root) && makeDir(config) && makeDir(dest) && makeDir(outside)
               && seedDefaults(config);
    }

    // Joins without normalising: at("unpacked") and at("unpacked/") differ, which is why callers
    // chop the trailing slash first.
    QByteArray at(const QByteArray &relative) const { return root + '/' + relative; }
    // Converts each relative name to UTF-8 before joining, so a name given here cannot carry bytes
    // that are not UTF-8.
    QList<QByteArray> at(const QStringList &relatives) const
    {
        QList<QByteArray> paths;
        for (const QString &relative : relatives)
            paths << at(relative.toUtf8());
        return paths;
    }

    // Names ending in '/' are folders; a file's content is its size in its
    // name's first letter, so a copy can be told from another file.
    bool add(const QList<std::pair<QByteArray, qint64>> &items) const
    {
        // Creates the entries in list order and stops at the first failure. The lists in this file
        // name a folder before anything inside it.
        for (const auto &[name, size] : items) {
            // Example: "unpacked/pic.png" with size 8000 is filled with 8000 bytes of 'u', taken
            // from the whole relative name, and "photo.jpg" with 'p'.
            const bool ok = name.endsWith('/') ? makeDir(at(name.chopped(1))) : writeFile(at(name), size, name.at(0));
            if (!ok)
                return false;
        }
        return true;
    }
};

// Content check: the file at path is still size bytes of fill.
bool holds(const QByteArray &path, qint64 size, char fill)
{
    // Compares the whole content, so a file of the right size with different bytes fails the
    // check.
    return readFile(path) == QByteArray(size, fill);
}

// A folder on another file system than near that this user can write to.
QByteArray otherFileSystemThan(const QByteArray &near)
{
    // Looks for a writable folder whose device number differs from that of near. A move into that
    // folder cannot be a rename within one file system.
    struct stat here;
    if (::stat(near.constData(), &here) != 0)
        return {};
    // Candidates are tried in this order and the first one that passes is returned. An unset
    // XDG_RUNTIME_DIR gives an empty entry, which the loop skips.
    const QByteArrayList candidates{"/dev/shm", qgetenv("XDG_RUNTIME_DIR"), "/run/shm", "/var/tmp"};
    for (const QByteArray &candidate : candidates) {
        struct stat there;
        // Creating an entry in a folder needs both write and search permission, hence W_OK
        // together with X_OK.
        if (!candidate.isEmpty() && ::stat(candidate.constData(), &there) == 0 && there.st_dev != here.st_dev
            && ::access(candidate.constData(), W_OK | X_OK) == 0)
            return candidate;
    }
    // An empty result tells the caller to skip the case that needs a second file system.
    return {};
}

bool setImmutable(const QByteArray &path, bool on)
{
    // A read-only descriptor is enough for the flags ioctls.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first and only the immutable bit is changed, so the other
    // attribute flags of the file are written back as they were.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // If reading the flags failed, nothing is written, and the result is false.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// Runs the tool with a terminal for standard input, output and error, waits
// for its question and answers it, or raises SIGTERM instead when answer is
// empty.
Run runOnTerminal(const QStringList &arguments, const QByteArray &config, const QByteArray &answer,
                  const std::function<void()> &beforeAnswer = {})
{
    // Forwards to the global helper from TerminalRun.h, passing the fixture's environment as a
    // list of NAME=value strings.
    return ::runOnTerminal(toolPath("tarnwick-clean"), arguments, toolEnvironment(config).toStringList(), answer,
                           beforeAnswer);
}

} // namespace

// QTest runs each private slot as a test. A slot named X_data fills the table of rows that slot X
// then runs once per row.
class TestCleanTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void usageErrors_data();
    void usageErrors();
    void dryRunChangesNothing_data();
    void dryRunChangesNothing();
    void categories_data();
    void categories();
    void planFaults_data();
    void planFaults();
    void nameThatIsNotUtf8();
    void answerOnTheTerminal_data();
    void answerOnTheTerminal();
    void damagedSettings_data();
    void damagedSettings();
    void settingsBrokenBeforeTheTallyAreKept();
    void runsAreRecordedAndRestored_data();
    void runsAreRecordedAndRestored();
    void keepsOneCopyOfEachContent_data();
    void keepsOneCopyOfEachContent();
};

void TestCleanTool::initTestCase()
{
    // Both tools are checked up front, so a missing build fails the whole run here instead of as a
    // puzzling failure in each test. The message shows the path that was looked for.
    QVERIFY2(QFile::exists(toolPath("tarnwick-clean")), qPrintable(toolPath("tarnwick-clean")));
    // The scanner is needed too, because the plans and the expected tallies come from its reports.
    QVERIFY2(QFile::exists(toolPath("tarnwick-scan")), "the plans are made with tarnwick-scan: build it too");
}

void TestCleanTool::usageErrors_data()
{
    // ROOT, PLAN, DEST and FILE stand for paths of the fixture.
    QTest::addColumn<QStringList>("arguments");
    // Every row must end with exit code 2 and this text somewhere on standard error.
    QTest::addColumn<QByteArray>("message");
    const QString del = QStringLiteral("--delete");
    const QString yes = QStringLiteral("--yes");
    const QString category = QStringLiteral("--category");
    const QString images = QStringLiteral("Images");
    const QString root = QStringLiteral("ROOT");
    const QString plan = QStringLiteral("--plan");
    // With no arguments at all, the first complaint is the missing action.
    QTest::newRow("nothing") << QStringList{} << QByteArray("give one of --delete, --trash and --move-to");
    QTest::newRow("unknown option") << QStringList{del, yes, QStringLiteral("--frobnicate"), category, images, root}
                                    << QByteArray("unknown option '--frobnicate'");
    // An option carrying raw control characters must come back written out as escape text.
    // usageErrors also checks that no ESC byte reaches standard error.
    QTest::newRow("unknown option with escape codes")
        << QStringList{QStringLiteral("--\x1b]0;title\x07")} << QByteArray("unknown option '--\\x1b]0;title\\x07'");
    QTest::newRow("value given to a flag") << QStringList{QStringLiteral("--delete=now"), yes, category, images, root}
                                           << QByteArray("option '--delete' takes no value");
    QTest::newRow("delete and move")
        << QStringList{del, QStringLiteral("--move-to"), QStringLiteral("DEST"), yes, category, images, root}
        << QByteArray("give one of --delete, --trash and --move-to");
    QTest::newRow("trash and move")
        << QStringList{QStringLiteral("--trash"), QStringLiteral("--move-to"), QStringLiteral("DEST"), yes, category,
                       images, root}
        << QByteArray("give one of --delete, --trash and --move-to");
    QTest::newRow("neither delete nor move") << QStringList{yes, category, images, root}
                                             << QByteArray("give one of --delete, --trash and --move-to");
    QTest::newRow("category without folders") << QStringList{del, yes, category, images}
                                              << QByteArray("--category needs at least one folder");
    QTest::newRow("folders alone") << QStringList{del, yes, root}
                                   << QByteArray("give --category with folders, or --plan");
    QTest::newRow("category and plan") << QStringList{del, yes, category, images, root, plan, QStringLiteral("PLAN")}
                                       << QByteArray("give --category with folders, or --plan");
    QTest::newRow("plan with folders") << QStringList{del, yes, plan, QStringLiteral("PLAN"), root}
                                       << QByteArray("--plan takes no folders");
    QTest::newRow("plan without its file") << QStringList{del, yes, plan} << QByteArray("option '--plan' needs a value");
    const QString keep = QStringLiteral("--keep");
    const QString duplicates = QStringLiteral("Duplicates");
    QTest::newRow("Duplicates without --keep") << QStringList{del, yes, category, duplicates, root}
                                               << QByteArray("--category Duplicates needs --keep");
    QTest::newRow("--keep without Duplicates")
        << QStringList{del, yes, category, QStringLiteral("Images"), keep, QStringLiteral("newest"), root}
        << QByteArray("--keep goes with --category Duplicates");
    QTest::newRow("--keep of no choice") << QStringList{del, yes, category, duplicates, keep, QStringLiteral("largest"), root}
                                         << QByteArray("--keep takes newest, oldest or shortest, not 'largest'");
    QTest::newRow("unknown category") << QStringList{del, yes, category, QStringLiteral("Old Stuff"), root}
                                      << QByteArray("unknown category 'Old Stuff'");
    // A number is also accepted as a category key (see categories_data), so a number past the
    // lists gets the same message as an unknown name.
    QTest::newRow("category number past the lists") << QStringList{del, yes, category, QStringLiteral("13"), root}
                                                    << QByteArray("unknown category '13'");
    QTest::newRow("missing plan") << QStringList{del, yes, plan, QStringLiteral("ROOT/no-such-plan.json")}
                                  << QByteArray("no-such-plan.json: No such file or directory");
    // The fixture's scanned folder is passed as the plan file.
    QTest::newRow("plan that is a folder") << QStringList{del, yes, plan, root} << QByteArray(": Is a directory");
    QTest::newRow("plan that is not JSON") << QStringList{del, yes, plan, QStringLiteral("BROKEN")}
                                           << QByteArray("not JSON");
    QTest::newRow("plan that is not a report") << QStringList{del, yes, plan, QStringLiteral("ARRAY")}
                                               << QByteArray("not a tarnwick-scan --json report");
    QTest::newRow("plan item without a path") << QStringList{del, yes, plan, QStringLiteral("NOPATH")}
                                              << QByteArray("an item of the report has no path");
    QTest::newRow("destination missing")
        << QStringList{QStringLiteral("--move-to"), QStringLiteral("DEST/none"), yes, category, images, root}
        << QByteArray("/none: No such file or directory");
    QTest::newRow("destination is a file")
        << QStringList{QStringLiteral("--move-to"), QStringLiteral("ROOT/photo.jpg"), yes, category, images, root}
        << QByteArray("photo.jpg: not a folder");
    // Without --yes the tool must ask, and runClean's standard input is a pipe.
    QTest::newRow("no terminal to ask on") << QStringList{del, category, images, root}
                                           << QByteArray("no terminal to ask on");
    // Even with the plan read from standard input, the missing --yes still needs a terminal to ask
    // on.
    QTest::newRow("plan on standard input, no terminal") << QStringList{del, plan, QStringLiteral("-")}
                                                         << QByteArray("no terminal to ask on");
}

void TestCleanTool::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    // Each row gets a fresh fixture, so no row can see what an earlier one changed.
    Fixture fixture;
    QVERIFY(fixture.make());
    QVERIFY(fixture.add({{"photo.jpg", 20000}, {"notes.txt", 3000}}));
    const QByteArray seeded = readFile(defaultsPath(fixture.config));
    const QJsonObject report = scanReport(fixture.root, fixture.config);
    QVERIFY(writeJson(fixture.base + "/plan.json", report));
    // Ten opening braces, which no JSON parser accepts.
    QVERIFY(writeFile(fixture.base + "/broken.json", 10, '{'));
    // A report-shaped file whose only item has an inode but no path.
    QVERIFY(writeJson(fixture.base + "/nopath.json",
                      QJsonObject{{QStringLiteral("roots"), QJsonArray{QFile::decodeName(fixture.root)}},
                                  {QStringLiteral("categories"),
                                   QJsonArray{QJsonObject{{QStringLiteral("items"),
                                                           QJsonArray{QJsonObject{{QStringLiteral("inode"), 5}}}}}}}}));
    // A valid JSON document whose top level is an array rather than a report object.
    QFile array(QFile::decodeName(fixture.base + "/array.json"));
    QVERIFY(array.open(QIODevice::WriteOnly) && array.write("[]") == 2);
    array.close();
    // Fills in the placeholders of the row. ROOT also appears inside longer arguments such as
    // ROOT/no-such-plan.json and ROOT/photo.jpg.
    for (QString &argument : arguments) {
        argument.replace(QLatin1String("ROOT"), QFile::decodeName(fixture.root));
        argument.replace(QLatin1String("DEST"), QFile::decodeName(fixture.dest));
        argument.replace(QLatin1String("PLAN"), QFile::decodeName(fixture.base + "/plan.json"));
        argument.replace(QLatin1String("BROKEN"), QFile::decodeName(fixture.base + "/broken.json"));
        argument.replace(QLatin1String("ARRAY"), QFile::decodeName(fixture.base + "/array.json"));
        argument.replace(QLatin1String("NOPATH"), QFile::decodeName(fixture.base + "/nopath.json"));
    }

    // Every row gets the report on standard input, but only a plan named "-" reads it.
    const Run run = runClean(arguments, fixture.config, QJsonDocument(report).toJson());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), run.err.constData());
    // No raw ESC byte may reach standard error, whatever the row passed in.
    QVERIFY(!run.err.contains('\x1b'));
    QVERIFY(holds(fixture.at("photo.jpg"), 20000, 'p'));
    QVERIFY(holds(fixture.at("notes.txt"), 3000, 'n'));
    // A refused run must leave the settings byte for byte as seeded, not even rewritten with the
    // same values.
    QCOMPARE(readFile(defaultsPath(fixture.config)), seeded);
}

void TestCleanTool::dryRunChangesNothing_data()
{
    // The two rows cover both ways of choosing items and both actions: deleting from a category,
    // and moving from a plan.
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("fromPlan");
    QTest::newRow("delete a list") << false << false;
    QTest::newRow("move a plan") << true << true;
}

void TestCleanTool::dryRunChangesNothing()
{
    QFETCH(bool, move);
    QFETCH(bool, fromPlan);
    Fixture fixture;
    QVERIFY(fixture.make());
    // notes.txt is not an image, so the category and the plan both pick the same two files.
    QVERIFY(fixture.add({{"photo.jpg", 20000}, {"unpacked/", 0}, {"unpacked/pic.png", 8000}, {"notes.txt", 3000}}));
    const QByteArray seeded = readFile(defaultsPath(fixture.config));
    const QJsonObject report = scanReport(fixture.root, fixture.config);
    // The plan keeps only the two images, so both rows expect the same two items.
    QVERIFY(writeJson(fixture.base + "/plan.json", planWith(report, fixture.at({"photo.jpg", "unpacked/pic.png"}))));

    QStringList arguments{QStringLiteral("--dry-run")};
    arguments << (move ? QStringList{QStringLiteral("--move-to"), QFile::decodeName(fixture.dest)}
                       : QStringList{QStringLiteral("--delete")});
    arguments << (fromPlan ? QStringList{QStringLiteral("--plan"), QFile::decodeName(fixture.base + "/plan.json")}
                           : QStringList{QStringLiteral("--category"), QStringLiteral("Images"),
                                         QFile::decodeName(fixture.root)});
    // No --yes is given, and none is needed for a dry run.
    const Run run = runClean(arguments, fixture.config);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(fixture.at("photo.jpg")) && run.out.contains(fixture.at("unpacked/pic.png")),
             run.out.constData());
    // The summary names the action that was not taken and counts two items.
    QVERIFY2(run.out.contains(move ? "Would move 2 items" : "Would delete 2 items"), run.out.constData());
    QVERIFY(holds(fixture.at("photo.jpg"), 20000, 'p'));
    QVERIFY(holds(fixture.at("unpacked/pic.png"), 8000, 'u'));
    // A dry move must not even create entries at the destination.
    QVERIFY(QDir(QFile::decodeName(fixture.dest)).isEmpty());
    QCOMPARE(readFile(defaultsPath(fixture.config)), seeded);
}

void TestCleanTool::categories_data()
{
    // ROOT and DEST stand for the fixture's folders; ROOT is scanned besides.
    QTest::addColumn<QStringList>("arguments");
    // Only the Old Files row needs it, since setting the age requires a ramfs mount.
    QTest::addColumn<bool>("oldNotes"); // notes.txt must be an old file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("credited"); // whose blocks reach the tally
    const QString category = QStringLiteral("--category");
    const QString del = QStringLiteral("--delete");
    // Matching is by file type, not by the case of the extension: holiday.JPG is picked, and so is
    // the image inside a subfolder.
    QTest::newRow("Images") << QStringList{del, category, QStringLiteral("Images")} << false << 0
                            << QStringList{"holiday.JPG", "photo.png", "unpacked/pic.jpg"}
                            << QStringList{"holiday.JPG", "photo.png", "unpacked/pic.jpg"};
    // movie.mkv is a movie and, from 5 MB in the settings, a large file: once.
    QTest::newRow("a key in any case, a type number")
        << QStringList{del, category, QStringLiteral("large files"), category, QStringLiteral("1")} << false << 0
        << QStringList{"movie.mkv"} << QStringList{"movie.mkv"};
    // pic.jpg goes with its folder and is credited through it alone.
    QTest::newRow("a folder with a listed item inside")
        << QStringList{del, category, QStringLiteral("Folders"), category, QStringLiteral("images")} << false << 0
        << QStringList{"holiday.JPG", "photo.png", "unpacked", "unpacked/pic.jpg", "unpacked/readme.txt"}
        << QStringList{"holiday.JPG", "photo.png", "unpacked"};
    // notes.txt is made three years old only in this row.
    QTest::newRow("Old Files") << QStringList{del, category, QStringLiteral("Old Files")} << true << 0
                               << QStringList{"notes.txt"} << QStringList{"notes.txt"};
    // An empty credited list means the settings file must stay byte-identical.
    QTest::newRow("a move credits nothing")
        << QStringList{QStringLiteral("--move-to"), QStringLiteral("DEST"), category, QStringLiteral("Images")} << false
        << 0 << QStringList{"holiday.JPG", "photo.png", "unpacked/pic.jpg"} << QStringList{};
    // Already where it is to go: neither moved onto itself nor a failure.
    QTest::newRow("a move into a folder of the scanned one")
        << QStringList{QStringLiteral("--move-to"), QStringLiteral("ROOT/unpacked"), category,
                       QStringLiteral("Images")}
        << false << 0 << QStringList{"holiday.JPG", "photo.png"} << QStringList{};
    // An unreadable folder given next to a readable one gives exit code 1, yet the images found in
    // the readable folder are still deleted and credited.
    QTest::newRow("a folder that cannot be read")
        << QStringList{del, category, QStringLiteral("Images"), QStringLiteral("ROOT/missing")} << false << 1
        << QStringList{"holiday.JPG", "photo.png", "unpacked/pic.jpg"}
        << QStringList{"holiday.JPG", "photo.png", "unpacked/pic.jpg"};
}

void TestCleanTool::categories()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, oldNotes);
    QFETCH(int, exitCode);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, credited);
    Fixture fixture;
    QVERIFY(fixture.make());
    // Birth times cannot be set: an old file needs a file system that keeps
    // none (ramfs), where the scan dates an item by its modification time.
    std::function<void()> undo;
    // The guard runs undo on every way out of the test, including QSKIP and a failed QVERIFY,
    // which both return from the function.
    const auto cleanup = qScopeGuard([&undo] {
        if (undo)
            undo();
    });
    if (oldNotes) {
        // The mount happens before the tree is written, so the files are created on ramfs.
        // Mounting needs the superuser.
        if (::geteuid() != 0 || ::mount("ramfs", fixture.root.constData(), "ramfs", 0, nullptr) != 0)
            QSKIP("An old file needs a file system without birth times: mounting ramfs needs root");
        // A lazy detach, so the unmount succeeds even while something still holds the mount, and
        // QTemporaryDir then removes the folder below.
        undo = [root = fixture.root] { ::umount2(root.constData(), MNT_DETACH); };
    }
    const QList<std::pair<QByteArray, qint64>> tree{{"holiday.JPG", 20000}, {"photo.png", 10000},
                                                     {"movie.mkv", 6000000}, {"notes.txt", 3000},
                                                     {"unpacked/", 0},      {"unpacked/pic.jpg", 8000},
                                                     {"unpacked/readme.txt", 100}};
    QVERIFY(fixture.add(tree));
    if (oldNotes) {
        // 3 × 366 × 86400 = 94,867,200 seconds before now, which is over three years in every
        // case.
        const timespec threeYearsAgo{::time(nullptr) - 3 * 366 * 86400, 0};
        const timespec times[2] = {threeYearsAgo, threeYearsAgo};
        // Both the access time and the modification time are set to that moment.
        QVERIFY(::utimensat(AT_FDCWD, fixture.at("notes.txt").constData(), times, 0) == 0);
        struct statx sx;
        // If statx still reports a birth time, the scan would date the file by it, so the case
        // cannot be staged.
        QVERIFY(::statx(AT_FDCWD, fixture.at("notes.txt").constData(), 0, STATX_BTIME, &sx) == 0);
        if (sx.stx_mask & STATX_BTIME)
            QSKIP("ramfs keeps birth times on this kernel: no file can be made old");
    }
    const QByteArray seeded = readFile(defaultsPath(fixture.config));
    const QJsonObject report = scanReport(fixture.root, fixture.config);
    QVERIFY(!report.isEmpty());
    // Computed before the run, because a deleted folder's own blocks can no longer be read
    // afterwards.
    const Tally expected = creditedTally(report, fixture.at(credited));

    // Placeholders are replaced only after the expectation is built. The scanned folder is always
    // appended as the last argument, after any folders the row already names.
    arguments.replaceInStrings(QStringLiteral("DEST"), QFile::decodeName(fixture.dest));
    arguments.replaceInStrings(QStringLiteral("ROOT"), QFile::decodeName(fixture.root));
    arguments << QStringLiteral("--yes") << QFile::decodeName(fixture.root);
    const Run run = runClean(arguments, fixture.config);
    QVERIFY2(run.exitCode == exitCode, run.all().constData());
    // The destination is taken back out of the finished argument list, so it is the real path
    // after substitution.
    const qsizetype moveTo = arguments.indexOf(QStringLiteral("--move-to"));
    const bool move = moveTo >= 0;
    const QByteArray destination = move ? QFile::encodeName(arguments.at(moveTo + 1)) : QByteArray();
    // Every tree entry is checked both ways: listed entries must be gone, and all others must be
    // present with their content intact.
    for (const auto &[name, size] : tree) {
        const QByteArray path = fixture.at(name.endsWith('/') ? name.chopped(1) : name);
        // The relative name is recovered by stripping the root and its slash, e.g.
        // "unpacked/pic.jpg", and compared with the row's list.
        const bool isGone = gone.contains(QString::fromUtf8(path.mid(fixture.root.size() + 1)));
        QVERIFY2(exists(path) != isGone, path.constData());
        // A moved item is looked for at the top of the destination under its base name, e.g.
        // unpacked/pic.jpg as DEST/pic.jpg, filled with 'u'.
        if (isGone && move)
            QVERIFY2(holds(destination + '/' + name.mid(name.lastIndexOf('/') + 1), size, name.at(0)), name.constData());
        else if (!isGone && !name.endsWith('/'))
            QVERIFY2(holds(path, size, name.at(0)), path.constData());
    }
    // Without credits the file must not be rewritten at all, so it is compared byte for byte.
    if (credited.isEmpty())
        QCOMPARE(readFile(defaultsPath(fixture.config)), seeded); // not even written
    else
        QCOMPARE(tallyIn(fixture.config), expected);
}

// One fault per planFaults row. Each case is staged after the scan and before the run, and some
// are skipped depending on the superuser.
enum class Fault {
    None,
    FromStandardInput,
    ReadOnlyFolder,
    ImmutableFile,
    ParentSwappedForLink,
    FolderAndChild,
    CrossFileSystemMove,
    NameClash,
    FullDestination,
    ReplacedFile,
    AlreadyGone,
    OutsideTheRoots,
    NoInode,
    InodeBeyondExact,
    ExcludedItem,
    InExcludedFolder,
    FolderHoldingPartialDownload,
};

// The settings' exclusions, written into the defaults file beside what it holds.
bool addExclusions(const QByteArray &config, const QStringList &folders, const QStringList &patterns)
{
    // Reads the whole settings file so every other key is written back unchanged. Both lists
    // replace any earlier exclusions.
    QJsonObject content = QJsonDocument::fromJson(readFile(defaultsPath(config))).object();
    QJsonObject record = content.value(QStringLiteral("DeleteData")).toObject();
    record.insert(QStringLiteral("excludedFolders"), QJsonArray::fromStringList(folders));
    record.insert(QStringLiteral("excludedPatterns"), QJsonArray::fromStringList(patterns));
    content.insert(QStringLiteral("DeleteData"), record);
    return writeJson(defaultsPath(config), content);
}

void TestCleanTool::planFaults_data()
{
    // The fault is carried as a plain int and cast back in planFaults.
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("move");
    QTest::addColumn<QStringList>("planned");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("gone");     // from the folder; with a move, found in the destination
    QTest::addColumn<QStringList>("credited"); // whose blocks reach the tally
    QTest::addColumn<QByteArray>("message");
    // Keeps each row on one line in a fixed column order: planned items, exit code, items gone,
    // items credited, message.
    const auto row = [](const char *name, Fault fault, bool move, const QStringList &planned, int exitCode,
                        const QStringList &gone, const QStringList &credited, const char *message) {
        QTest::newRow(name) << int(fault) << move << planned << exitCode << gone << credited << QByteArray(message);
    };
    row("as scanned", Fault::None, false, {"photo.jpg", "notes.txt"}, 0, {"photo.jpg", "notes.txt"},
        {"photo.jpg", "notes.txt"}, "Deleted 2 items");
    row("plan on standard input", Fault::FromStandardInput, false, {"photo.jpg"}, 0, {"photo.jpg"}, {"photo.jpg"},
        "Deleted 1 item");
    row("item in a read-only folder", Fault::ReadOnlyFolder, false, {"locked/inside.pdf", "photo.jpg"}, 1,
        {"photo.jpg"}, {"photo.jpg"}, "locked/inside.pdf\xe2\x80\x9d: Permission denied");
    row("immutable file", Fault::ImmutableFile, false, {"notes.txt", "photo.jpg"}, 1, {"photo.jpg"}, {"photo.jpg"},
        "notes.txt\xe2\x80\x9d: Operation not permitted");
    row("parent folder swapped for a link", Fault::ParentSwappedForLink, false, {"unpacked/song.flac"}, 1, {}, {},
        "changed since the scan");
    // The folder's reported size already covers its item, so only the folder is credited. The item
    // goes with it, so one item is counted.
    row("folder and its item", Fault::FolderAndChild, false, {"unpacked", "unpacked/song.flac"}, 0,
        {"unpacked", "unpacked/song.flac"}, {"unpacked"}, "Deleted 1 item");
    // Both items must arrive at the other file system, and the folder must arrive with its
    // content.
    row("move to another file system", Fault::CrossFileSystemMove, true, {"photo.jpg", "unpacked"}, 0,
        {"photo.jpg", "unpacked", "unpacked/song.flac"}, {}, "Moved 2 items");
    row("name taken at the destination", Fault::NameClash, true, {"photo.jpg", "notes.txt"}, 1, {"notes.txt"}, {},
        "photo.jpg\xe2\x80\x9d: File exists");
    // The destination is a mount too small for the 300,000-byte video, and nothing must be left
    // behind.
    row("full destination", Fault::FullDestination, true, {"video.mkv"}, 1, {}, {}, "No space left on device");
    row("file replaced since the scan", Fault::ReplacedFile, false, {"notes.txt", "photo.jpg"}, 1, {"photo.jpg"},
        {"photo.jpg"}, "notes.txt\xe2\x80\x9d: changed since the scan");
    // An item that is already gone is reported but does not count as a failure. It is not
    // credited, since the tool frees nothing for it.
    row("file already gone", Fault::AlreadyGone, false, {"notes.txt", "photo.jpg"}, 0, {"notes.txt", "photo.jpg"},
        {"photo.jpg"}, "Already gone: 1 item no longer there");
    row("item outside the report's roots", Fault::OutsideTheRoots, false, {"notes.txt", "photo.jpg"}, 1,
        {"photo.jpg"}, {"photo.jpg"}, "not inside a folder the report scanned; left alone");
    row("item without its inode", Fault::NoInode, false, {"notes.txt", "photo.jpg"}, 1, {"photo.jpg"},
        {"photo.jpg"}, "notes.txt: no device and inode to recognise it by; left alone");
    // Even an inode that is present is refused once it is too large for a JSON number to hold
    // exactly.
    row("inode past what JSON numbers keep exactly", Fault::InodeBeyondExact, false, {"notes.txt"}, 1, {}, {},
        "notes.txt: no device and inode to recognise it by; left alone");
    row("item the settings exclude", Fault::ExcludedItem, false, {"notes.txt", "photo.jpg"}, 1, {"photo.jpg"},
        {"photo.jpg"}, "notes.txt: excluded from clean-ups; left alone");
    row("item in an excluded folder", Fault::InExcludedFolder, false, {"unpacked/song.flac", "photo.jpg"}, 1,
        {"photo.jpg"}, {"photo.jpg"}, "unpacked/song.flac: excluded from clean-ups; left alone");
    // The folder itself stays, because the partial download inside it is kept. Only the song goes,
    // and its credit moves to the folder counter.
    row("folder holding a partial download", Fault::FolderHoldingPartialDownload, false, {"unpacked"}, 1,
        {"unpacked/song.flac"}, {"unpacked/song.flac"}, "what is excluded from clean-ups inside was kept");
}

void TestCleanTool::planFaults()
{
    QFETCH(int, fault);
    QFETCH(bool, move);
    QFETCH(QStringList, planned);
    QFETCH(int, exitCode);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, credited);
    QFETCH(QByteArray, message);
    // Some faults behave differently for the superuser: it can remove items from a read-only
    // folder, and only it can set the immutable flag or mount a file system.
    const bool root = ::geteuid() == 0;
    switch (Fault(fault)) {
    case Fault::ReadOnlyFolder:
        if (root)
            QSKIP("root removes items from a read-only folder");
        break;
    case Fault::ImmutableFile:
        if (!root)
            QSKIP("only root can make a file immutable");
        break;
    case Fault::FullDestination:
        if (!root)
            QSKIP("only root can mount a small file system to fill");
        break;
    default:
        break;
    }

    Fixture fixture;
    QVERIFY(fixture.make());
    const QList<std::pair<QByteArray, qint64>> tree{
        {"photo.jpg", 20000},  {"notes.txt", 3000},     {"video.mkv", 300000},     {"keep.txt", 100},
        {"unpacked/", 0},      {"unpacked/song.flac", 30000}, {"locked/", 0},      {"locked/inside.pdf", 5000}};
    // Every fault uses the same tree, so the checks after the run can walk it as a whole.
    QVERIFY(fixture.add(tree));
    // Before the scan, which does not list it: the folder is listed all the same.
    if (Fault(fault) == Fault::FolderHoldingPartialDownload)
        QVERIFY(writeFile(fixture.at("unpacked/film.mkv.part"), 4000, 'f'));
    // The seeded bytes are kept for the rows that expect the settings file untouched.
    const QByteArray seeded = readFile(defaultsPath(fixture.config));
    const QJsonObject report = scanReport(fixture.root, fixture.config);
    QVERIFY(!report.isEmpty());
    // Based on the scan, before any fault changes the tree.
    Tally expected = creditedTally(report, fixture.at(credited));
    // Example: if the song is credited as S under audio (index 2), the expectation becomes kSeed
    // with index 4, the folder counter, raised to 5000 + S and index 2 back at 3000.
    if (Fault(fault) == Fault::FolderHoldingPartialDownload) {
        // What the folder freed is credited to the folder's type.
        const Tally inside = expected;
        expected = kSeed;
        // Sums each type's gain over the seed into index 4.
        for (std::size_t type = 0; type < expected.size(); ++type)
            expected[4] += inside[type] - kSeed[type];
    }
    // The plan lists only the planned items, still as the scan saw them.
    QJsonObject plan = planWith(report, fixture.at(planned));
    QByteArray destination = fixture.dest;
    // Exists only for the cross-file-system case. It lives to the end of the test, and its
    // destructor removes the folder on the other file system.
    std::unique_ptr<QTemporaryDir> elsewhere;
    std::function<void()> undo;
    // Undoes any chmod, flag or mount, so QTemporaryDir can remove the tree.
    const auto cleanup = qScopeGuard([&undo] {
        if (undo)
            undo();
    });

    switch (Fault(fault)) {
    case Fault::None:
    case Fault::FromStandardInput:
    case Fault::FolderAndChild:
    case Fault::FolderHoldingPartialDownload:
        break;
    // Excluded once the report was made, as a user may after a scan.
    case Fault::ExcludedItem:
        // A file-name pattern excludes notes.txt.
        QVERIFY(addExclusions(fixture.config, {}, {QStringLiteral("notes.*")}));
        break;
    case Fault::InExcludedFolder:
        QVERIFY(addExclusions(fixture.config, {QFile::decodeName(fixture.at("unpacked"))}, {}));
        break;
    case Fault::ReadOnlyFolder:
        // Removing write permission on the folder makes removing an entry inside it fail with
        // Permission denied for a non-superuser.
        QVERIFY(::chmod(fixture.at("locked").constData(), 0555) == 0);
        // Restores write permission at the end, so the folder can be cleaned up.
        undo = [path = fixture.at("locked")] { ::chmod(path.constData(), 0755); };
        break;
    case Fault::ImmutableFile:
        // A file system without the immutable flag makes the ioctl fail, and the case is skipped.
        if (!setImmutable(fixture.at("notes.txt"), true))
            QSKIP("this file system has no immutable flag (chattr +i)");
        // The flag is cleared again at the end, or the file could not be removed.
        undo = [path = fixture.at("notes.txt")] { setImmutable(path, false); };
        break;
    case Fault::ParentSwappedForLink:
        // The same folder, the same file, now reached through a link.
        QVERIFY(::rename(fixture.at("unpacked").constData(), (fixture.outside + "/unpacked").constData()) == 0);
        // The folder keeps its inodes after the rename, so only the link in the path tells it
        // apart from what the scan saw.
        QVERIFY(::symlink((fixture.outside + "/unpacked").constData(), fixture.at("unpacked").constData()) == 0);
        break;
    case Fault::CrossFileSystemMove: {
        const QByteArray other = otherFileSystemThan(fixture.base);
        if (other.isEmpty())
            QSKIP("no second file system that this user can write to");
        // QTemporaryDir replaces the trailing XXXXXX with a unique suffix.
        elsewhere = std::make_unique<QTemporaryDir>(QFile::decodeName(other + "/tw-clean-XXXXXX"));
        QVERIFY(elsewhere->isValid());
        // Resolved like the fixture's own paths, so the moved items can be compared against it.
        destination = realOf(QFile::encodeName(elsewhere->path()));
        break;
    }
    case Fault::NameClash:
        // A different file with the name of the first planned item sits at the destination
        // already. The second item, notes.txt, must still be moved.
        QVERIFY(writeFile(fixture.dest + "/photo.jpg", 50, 'T'));
        break;
    case Fault::FullDestination:
        // 64 KiB cannot hold the 300,000-byte video. nosuid and nodev only restrict the mount.
        if (::mount("tmpfs", fixture.dest.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            QSKIP("a small tmpfs cannot be mounted here");
        // A lazy detach, as in categories, so the folder is free for cleanup.
        undo = [path = fixture.dest] { ::umount2(path.constData(), MNT_DETACH); };
        break;
    case Fault::ReplacedFile: {
        // Written beside it first, so the new file cannot get the old inode.
        const QByteArray fresh = fixture.base + "/notes.txt";
        // The new file is written outside the scanned folder with fill 'N'.
        QVERIFY(writeFile(fresh, 3000, 'N'));
        // The rename replaces notes.txt in one step, so the path stays present throughout but now
        // names a different inode.
        QVERIFY(::rename(fresh.constData(), fixture.at("notes.txt").constData()) == 0);
        break;
    }
    case Fault::AlreadyGone:
        // Removed after the scan, so the plan still lists it.
        QVERIFY(::unlink(fixture.at("notes.txt").constData()) == 0);
        break;
    case Fault::OutsideTheRoots:
        // A real file with the same name outside the roots, which the tool must leave untouched.
        QVERIFY(writeFile(fixture.outside + "/notes.txt", 3000, 'o'));
        // The planned item is pointed at the outside file, with a matching inode, so only the
        // check against the report's roots can refuse it.
        editItem(plan, fixture.at("notes.txt"), [&](QJsonObject &item) {
            item.insert(QStringLiteral("path"), QFile::decodeName(fixture.outside + "/notes.txt"));
            struct stat sb;
            if (::lstat((fixture.outside + "/notes.txt").constData(), &sb) == 0)
                item.insert(QStringLiteral("inode"), qint64(sb.st_ino)); // even the right identity
        });
        break;
    case Fault::NoInode:
        // Without an inode the tool has nothing to compare against and must leave the item alone.
        editItem(plan, fixture.at("notes.txt"), [](QJsonObject &item) { item.remove(QStringLiteral("inode")); });
        break;
    case Fault::InodeBeyondExact:
        // As tarnwick-scan writes an inode above 2^63: a number the parser only
        // keeps approximately, which may name another item.
        editItem(plan, fixture.at("notes.txt"), [](QJsonObject &item) {
            // As a double this literal equals 2 to the power of 64, which is not the exact value
            // written.
            item.insert(QStringLiteral("inode"), 18446744073709551615.0);
        });
        break;
    }

    // The plan is written after every edit above.
    const QByteArray planFile = fixture.base + "/plan.json";
    QVERIFY(writeJson(planFile, plan));
    // With this fault the same plan is piped to standard input and "-" is passed instead of the
    // file name.
    const bool fromStdin = Fault(fault) == Fault::FromStandardInput;
    QStringList arguments{QStringLiteral("--yes"), QStringLiteral("--plan"),
                          fromStdin ? QStringLiteral("-") : QFile::decodeName(planFile)};
    arguments << (move ? QStringList{QStringLiteral("--move-to"), QFile::decodeName(destination)}
                       : QStringList{QStringLiteral("--delete")});
    // Other cases get empty standard input. --yes is always given, so the tool never needs to ask.
    const Run run = runClean(arguments, fixture.config, fromStdin ? readFile(planFile) : QByteArray());

    // On failure the tool's output is printed to help find the cause.
    QVERIFY2(run.exitCode == exitCode, run.all().constData());
    // The message may come on either stream, so both are searched.
    QVERIFY2(run.all().contains(message), run.all().constData());
    for (const auto &[name, size] : tree) {
        const QByteArray relative = name.endsWith('/') ? name.chopped(1) : name;
        const QByteArray path = fixture.at(relative);
        // Compared by relative name, so both "unpacked" and "unpacked/song.flac" can be listed.
        const bool isGone = gone.contains(QString::fromUtf8(relative));
        QVERIFY2(exists(path) != isGone, path.constData());
        // Unlike categories, a move here keeps the relative path below the destination:
        // unpacked/song.flac arrives as DEST/unpacked/song.flac. The replaced notes.txt is skipped
        // in the content check, since it now holds the 'N' fill.
        if (isGone && move)
            QVERIFY2(exists(destination + path.mid(fixture.root.size())), relative.constData());
        else if (!isGone && !name.endsWith('/') && Fault(fault) != Fault::ReplacedFile)
            QVERIFY2(holds(path, size, name.at(0)), path.constData());
    }
    // Checks for where the fault's own files must end up.
    switch (Fault(fault)) {
    case Fault::ParentSwappedForLink:
        QVERIFY(holds(fixture.outside + "/unpacked/song.flac", 30000, 'u'));
        break;
    case Fault::CrossFileSystemMove:
        QVERIFY(holds(destination + "/unpacked/song.flac", 30000, 'u'));
        QVERIFY(holds(destination + "/photo.jpg", 20000, 'p'));
        break;
    case Fault::NameClash:
        QVERIFY(holds(fixture.dest + "/photo.jpg", 50, 'T'));
        QVERIFY(holds(fixture.dest + "/notes.txt", 3000, 'n'));
        break;
    case Fault::FullDestination:
        // A copy that failed partway must not remain at the destination.
        QVERIFY(QDir(QFile::decodeName(fixture.dest)).isEmpty()); // no partial copy left
        break;
    case Fault::ReplacedFile:
        QVERIFY(holds(fixture.at("notes.txt"), 3000, 'N'));
        break;
    case Fault::OutsideTheRoots:
        QVERIFY(holds(fixture.outside + "/notes.txt", 3000, 'o'));
        break;
    case Fault::FolderHoldingPartialDownload:
        QVERIFY(holds(fixture.at("unpacked/film.mkv.part"), 4000, 'f'));
        break;
    default:
        break;
    }
    // As in categories: no credits means the settings file is not rewritten.
    if (credited.isEmpty())
        QCOMPARE(readFile(defaultsPath(fixture.config)), seeded); // not even written
    else
        QCOMPARE(tallyIn(fixture.config), expected);
}

void TestCleanTool::nameThatIsNotUtf8()
{
    // The report's "path" of caf\xe9.pdf reads as the name of the other
    // file, whose name is U+FFFD itself; only the bytes tell them apart.
    Fixture fixture;
    QVERIFY(fixture.make());
    // A name that is not valid UTF-8, so the report must give its path in pathBase64.
    const QByteArray latin1 = fixture.at("caf\xe9.pdf");
    const QByteArray decoy = fixture.at("caf\xef\xbf\xbd.pdf");
    // QTemporaryDir cannot remove a name that is not UTF-8, should it stay.
    const auto removeLatin1 = qScopeGuard([latin1] { ::unlink(latin1.constData()); });
    // Both files exist before the scan, with different sizes and fills.
    QVERIFY(writeFile(latin1, 5000, 'l'));
    QVERIFY(writeFile(decoy, 7000, 'd'));
    const QJsonObject report = scanReport(fixture.root, fixture.config);
    // The plan is selected by path bytes, so only the item whose decoded pathBase64 equals latin1
    // is kept.
    QVERIFY(writeJson(fixture.base + "/plan.json", planWith(report, {latin1})));

    // Deletes by plan with --yes, so no question is asked.
    const Run run = runClean({QStringLiteral("--delete"), QStringLiteral("--yes"), QStringLiteral("--plan"),
                              QFile::decodeName(fixture.base + "/plan.json")},
                             fixture.config);
    QVERIFY2(run.exitCode == 0, run.all().constData());
    QVERIFY(!exists(latin1));
    QVERIFY(holds(decoy, 7000, 'd'));
    // Exactly the non-UTF-8 file is credited, by the same byte-wise match.
    QCOMPARE(tallyIn(fixture.config), creditedTally(report, {latin1}));
}

void TestCleanTool::answerOnTheTerminal_data()
{
    QTest::addColumn<QByteArray>("answer"); // empty: SIGTERM at the question
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    // Only an explicit yes acts. Every other row expects exit code 1 and an unchanged tree.
    QTest::newRow("yes") << QByteArray("y\n") << 0 << QByteArray("Deleted 1 item");
    QTest::newRow("no") << QByteArray("n\n") << 1 << QByteArray("Nothing was changed.");
    QTest::newRow("just Enter") << QByteArray("\n") << 1 << QByteArray("Nothing was changed.");
    QTest::newRow("end of input") << QByteArray("\x04") << 1 << QByteArray("Nothing was changed.");
    // The empty answer makes the helper send SIGTERM while the question is waiting.
    QTest::newRow("stopped at the question") << QByteArray() << 1 << QByteArray("Stopped before anything was changed.");
}

void TestCleanTool::answerOnTheTerminal()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    Fixture fixture;
    QVERIFY(fixture.make());
    QVERIFY(fixture.add({{"photo.jpg", 20000}, {"notes.txt", 3000}}));
    const QByteArray seeded = readFile(defaultsPath(fixture.config));
    const QJsonObject report = scanReport(fixture.root, fixture.config);

    // Category "0" is given by number and picks photo.jpg but not notes.txt, so exactly one item
    // is proposed.
    const Run run = runOnTerminal(
        {QStringLiteral("--delete"), QStringLiteral("--category"), QStringLiteral("0"), QFile::decodeName(fixture.root)},
        fixture.config, answer);
    // Output and errors share the terminal, so everything the tool printed is in run.out.
    QVERIFY2(run.exitCode == exitCode, run.out.constData());
    // What it is about to do is shown before the question.
    QVERIFY2(run.out.contains(fixture.at("photo.jpg")), run.out.constData());
    // The summary before the question counts the single item.
    QVERIFY2(run.out.contains("Delete 1 item ("), run.out.constData());
    QVERIFY2(run.out.contains(message), run.out.constData());
    // notes.txt is outside the category and must survive every answer.
    QVERIFY(holds(fixture.at("notes.txt"), 3000, 'n'));
    // Only the yes row deletes and credits. Every other answer must leave the settings
    // byte-identical.
    if (exitCode == 0) {
        QVERIFY(!exists(fixture.at("photo.jpg")));
        QCOMPARE(tallyIn(fixture.config), creditedTally(report, {fixture.at("photo.jpg")}));
    } else {
        QVERIFY(holds(fixture.at("photo.jpg"), 20000, 'p'));
        QCOMPARE(readFile(defaultsPath(fixture.config)), seeded);
    }
}

namespace {

// A tool run, as nobody when unprivileged is set and this test is root (the
// permissions of a file then hold for it).
Run runTool(const char *tool, const QStringList &arguments, const QByteArray &config, bool unprivileged)
{
    // Dropping privileges happens only when the test runs as the superuser. An unprivileged test
    // user runs the tool directly, where file permissions already apply.
    QProcess process;
    process.setProcessEnvironment(toolEnvironment(config));
    // setpriv sets the real and effective user and group to kNobody and clears the supplementary
    // groups before it starts the tool.
    if (unprivileged && ::geteuid() == 0)
        process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(kNobody),
                                                             QStringLiteral("--regid=%1").arg(kNobody),
                                                             QStringLiteral("--clear-groups"), toolPath(tool)}
                                                     + arguments);
    else
        process.start(toolPath(tool), arguments);
    // Standard input is closed at once, so a run that asks gets end of file instead of waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The files of a folder, by name: a file moved aside or written beside the
// settings shows here.
QStringList namesIn(const QByteArray &folder)
{
    // Includes hidden and system entries, so a dot-file written next to the settings is noticed
    // too.
    return QDir(QFile::decodeName(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Settings the tools cannot trust: Large Files are set to 100 MB in each, so
// the 21 MB movie must stay, while the default 20 MB would take it.
void TestCleanTool::damagedSettings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QByteArray>("problem"); // in the message
    // largeMinsizeIndex 3 is the 100 MB choice in every row that has it.
    const QByteArray large =
        R"("largeMinsizeIndex": 3, "lastAccesedIndex": 1, "oldFlagIndex": 0, "smallerMaxIndex": 0)";
    // A trailing comma after the last member makes the document invalid.
    QTest::newRow("trailing comma") << QByteArray("{\"DeleteData\": {" + large + ", \"movie\": 5,}}") << false
                                    << QByteArray("not valid JSON");
    QTest::newRow("lone surrogate") << QByteArray("{\"DeleteData\": {" + large + "}, \"bd_file:///a\\ud800\": 1}")
                                    << false << QByteArray("lone surrogate");
    QTest::newRow("NaN") << QByteArray("{\"DeleteData\": {" + large + ", \"movie\": NaN}}") << false
                         << QByteArray("not valid JSON");
    QTest::newRow("1e999") << QByteArray("{\"DeleteData\": {" + large + ", \"movie\": 1e999}}") << false
                           << QByteArray("not valid JSON");
    // The index is given as a string, not a number, and the message must name the key.
    QTest::newRow("wrong type") << QByteArray(R"({"DeleteData": {"largeMinsizeIndex": "3"}})") << false
                                << QByteArray("largeMinsizeIndex");
    // 4 is refused where 3 is taken.
    QTest::newRow("index out of range") << QByteArray(R"({"DeleteData": {"largeMinsizeIndex": 4}})") << false
                                        << QByteArray("largeMinsizeIndex");
    // A counter below zero is refused, and the message names it by its full key path.
    QTest::newRow("negative counter") << QByteArray("{\"DeleteData\": {" + large + ", \"movie\": -1e300}}") << false
                                      << QByteArray("DeleteData.movie");
    // DeleteData holds a string instead of an object.
    QTest::newRow("archive not an object") << QByteArray(R"({"DeleteData": "YnBsaXN0MDA="})") << false
                                           << QByteArray("not an object");
    // Valid content that cannot be read, because of the permissions set in damagedSettings.
    QTest::newRow("unreadable file") << QByteArray("{\"DeleteData\": {" + large + "}}") << true
                                     << QByteArray("cannot be read");
}

void TestCleanTool::damagedSettings()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, unreadable);
    QFETCH(QByteArray, problem);
    Fixture fixture;
    QVERIFY(fixture.make());
    // 21,000,000 bytes: over the default 20 MB, under the 100 MB the damaged file asks for.
    QVERIFY(fixture.add({{"movie.mkv", 21'000'000}}));
    const QByteArray settings = defaultsPath(fixture.config);
    {
        QFile file(QFile::decodeName(settings));
        // Truncate replaces the seeded content entirely with the row's bytes.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
    }
    if (unreadable) {
        // Write-only for the owner, so a non-superuser cannot read the file.
        QCOMPARE(::chmod(settings.constData(), 0200), 0);
        // The superuser reads the file anyway, so the tools must run as nobody to meet the
        // permission.
        if (::geteuid() == 0) {
            // Nobody must reach the tools and own the fixture, as its user would.
            const QByteArray tool = QFile::encodeName(toolPath("tarnwick-clean"));
            // Checks, as nobody, that the tool binary can be executed. A build folder nobody
            // cannot reach makes the case impossible.
            if (runUnprivileged([&tool] { return ::access(tool.constData(), X_OK); }) != 0)
                QSKIP("the tools cannot be run as nobody from this build folder");
            // The fixture is opened for traversal and handed to nobody, so the file is unreadable
            // only through its own mode.
            QCOMPARE(::chmod(fixture.base.constData(), 0755), 0);
            chownTree(fixture.base, kNobody);
        }
    }
    // The settings folder's entries are taken before any run, to catch files added beside it
    // later.
    const QStringList configFiles = namesIn(fixture.config + "/tarnwick");
    const QString root = QFile::decodeName(fixture.root);

    // An acting run refuses before choosing anything.
    for (const QStringList &action : {QStringList{QStringLiteral("--delete")}, QStringList{QStringLiteral("--trash")},
                                      QStringList{QStringLiteral("--move-to"), QFile::decodeName(fixture.dest)}}) {
        // Each action must refuse with exit code 2 before anything is chosen, and leave the movie
        // untouched.
        const Run run = runTool("tarnwick-clean",
                                action + QStringList{QStringLiteral("--yes"), QStringLiteral("--category"),
                                                     QStringLiteral("Large Files"), root},
                                fixture.config, unreadable);
        QVERIFY2(run.exitCode == 2, run.all().constData());
        QVERIFY2(run.err.contains(problem) && run.err.contains("nothing was done"), run.err.constData());
        QVERIFY(holds(fixture.at("movie.mkv"), 21'000'000, 'm'));
    }

    // A dry run and a scan warn, name the defaults they use, and go on.
    const Run dryRun = runTool("tarnwick-clean",
                               {QStringLiteral("--dry-run"), QStringLiteral("--delete"), QStringLiteral("--category"),
                                QStringLiteral("Large Files"), root},
                               fixture.config, unreadable);
    // A dry run warns, names the default it falls back to, and goes on. Under that default the
    // movie counts as a large file.
    QVERIFY2(dryRun.exitCode == 0, dryRun.all().constData());
    QVERIFY2(dryRun.err.contains("warning: ") && dryRun.err.contains(problem)
                 && dryRun.err.contains("using the default settings instead (Large Files over 20"),
             dryRun.err.constData());
    QVERIFY2(dryRun.out.contains("Would delete 1 item"), dryRun.out.constData());
    // The scanner warns in the same way and reports the default minimum size it used.
    const Run scan = runTool("tarnwick-scan", {QStringLiteral("--json"), root}, fixture.config, unreadable);
    QVERIFY2(scan.exitCode == 0, scan.all().constData());
    QVERIFY2(scan.err.contains("warning: ") && scan.err.contains(problem), scan.err.constData());
    // The reported settings show the 20,000,000-byte default instead of the 100 MB in the damaged
    // file.
    QCOMPARE(QJsonDocument::fromJson(scan.out).object().value("settings").toObject().value("miniSize").toInteger(),
             20'000'000);

    // The file is left exactly as it was, and nothing is put beside it.
    QVERIFY(holds(fixture.at("movie.mkv"), 21'000'000, 'm'));
    // No move must have reached the destination either.
    QVERIFY(QDir(QFile::decodeName(fixture.dest)).isEmpty());
    // The read permission is restored so the test user can read the file back for the comparison.
    if (unreadable)
        QCOMPARE(::chmod(settings.constData(), 0600), 0);
    // No run, refused or not, may rewrite or repair the damaged file.
    QCOMPARE(readFile(settings), content);
    // No backup or replacement file may appear next to it.
    QCOMPARE(namesIn(fixture.config + "/tarnwick"), configFiles);
}

// The file turns broken while the tool waits for its answer: the deletion
// still happens, but its tally is not written over the file.
void TestCleanTool::settingsBrokenBeforeTheTallyAreKept()
{
    Fixture fixture;
    QVERIFY(fixture.make());
    QVERIFY(fixture.add({{"photo.jpg", 20000}}));
    const QByteArray settings = defaultsPath(fixture.config);
    // Every closing brace becomes ",}", which leaves a trailing comma and makes the file invalid
    // JSON.
    const QByteArray broken = readFile(settings).replace("}", ",}");
    const QStringList arguments{QStringLiteral("--delete"), QStringLiteral("--category"), QStringLiteral("0"),
                                QFile::decodeName(fixture.root)};
    // The callback breaks the file after the question is shown and before "y" is sent, so the tool
    // read valid settings at the start.
    const Run run = runOnTerminal(arguments, fixture.config, "y\n", [&] {
        QFile file(QFile::decodeName(settings));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(broken);
    });
    // The deletion succeeds, yet the run still ends with code 1 because the tally could not be
    // saved.
    QVERIFY2(run.exitCode == 1, run.out.constData());
    QVERIFY2(run.out.contains("Deleted 1 item") && run.out.contains("could not record the space freed")
                 && run.out.contains("not valid JSON"),
             run.out.constData());
    QVERIFY(!exists(fixture.at("photo.jpg")));
    // The broken content must stay exactly as written, not replaced by a fresh tally.
    QCOMPARE(readFile(settings), broken);
    // No file whose name contains "broken" is created in the settings folder.
    QCOMPARE(namesIn(fixture.config + "/tarnwick").filter(QStringLiteral("broken")), QStringList());
}

void TestCleanTool::runsAreRecordedAndRestored_data()
{
    QTest::addColumn<QString>("action"); // --trash, or --move-to DEST
    QTest::addColumn<QByteArray>("change"); // made between the run and its restore
    QTest::addColumn<QString>("run"); // what --restore names
    QTest::addColumn<int>("exitCode");

    // "last" names the most recent run. "ID" is replaced in the test by the id that the run
    // printed.
    QTest::newRow("trashed, all back") << QStringLiteral("--trash") << QByteArray() << QStringLiteral("last") << 0;
    QTest::newRow("trashed, by its id") << QStringLiteral("--trash") << QByteArray() << QStringLiteral("ID") << 0;
    QTest::newRow("moved, all back") << QStringLiteral("--move-to") << QByteArray() << QStringLiteral("last") << 0;
    // A new file at an item's old place must block only that item's restore, which gives exit code
    // 1.
    QTest::newRow("a new file at one's place")
        << QStringLiteral("--trash") << QByteArray("clash") << QStringLiteral("last") << 1;
    // An id that no record carries gives exit code 2 and puts nothing back.
    QTest::newRow("a run never recorded")
        << QStringLiteral("--trash") << QByteArray() << QStringLiteral("20200101-000000-1-1") << 2;
}

void TestCleanTool::runsAreRecordedAndRestored()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, change);
    QFETCH(QString, run);
    QFETCH(int, exitCode);
    Fixture fixture;
    QVERIFY(fixture.make());
    // Distinct sizes and fills let each restored file be checked as the one that left.
    QVERIFY(fixture.add({{"holiday.JPG", 3000}, {"photo.png", 5000}, {"unpacked/", 0}, {"unpacked/pic.jpg", 7000}}));
    const QList<QByteArray> images = fixture.at(QStringList{"holiday.JPG", "photo.png", "unpacked/pic.jpg"});

    // --move-to needs the destination right after it, while --trash takes no value.
    QStringList arguments{action};
    if (action == QLatin1String("--move-to"))
        arguments << QFile::decodeName(fixture.dest);
    arguments << QStringLiteral("--yes") << QStringLiteral("--category") << QStringLiteral("Images")
              << QFile::decodeName(fixture.root);
    // Both actions pick the three images, including the one in the subfolder.
    const Run cleaned = runClean(arguments, fixture.config);
    QVERIFY2(cleaned.exitCode == 0, cleaned.all().constData());
    for (const QByteArray &image : images)
        QVERIFY(!exists(image));
    // The id it prints names the record it wrote.
    const QByteArray marker = "Undo with: tarnwick-clean --restore ";
    // The id runs from just after the marker up to the end of that output line.
    const qsizetype at = cleaned.out.indexOf(marker);
    QVERIFY2(at >= 0, cleaned.out.constData());
    const QByteArray id = cleaned.out.mid(at + marker.size()).split('\n').first();
    // The record is looked for under XDG_STATE_HOME, which toolEnvironment sets to config/state.
    const QJsonObject record =
        QJsonDocument::fromJson(readFile(fixture.config + "/state/tarnwick/runs/" + id + ".json")).object();
    QCOMPARE(record.value(QStringLiteral("id")).toString(), QString::fromLatin1(id));
    QCOMPARE(record.value(QStringLiteral("items")).toArray().size(), 3);
    // The default of true makes a missing key fail, as well as a wrong value.
    QCOMPARE(record.value(QStringLiteral("automatic")).toBool(true), false);
    // The record names the list the run was asked for, exactly as given.
    QCOMPARE(record.value(QStringLiteral("lists")).toArray(), QJsonArray{QStringLiteral("Images")});

    // A file of 10 'n' bytes takes holiday.JPG's old place before the restore.
    if (change == "clash")
        QVERIFY(writeFile(images.first(), 10, 'n'));
    const QString named = run == QLatin1String("ID") ? QString::fromLatin1(id) : run;
    // Restoring needs no --yes and is not asked about here.
    const Run restored = runClean({QStringLiteral("--restore"), named}, fixture.config);
    QVERIFY2(restored.exitCode == exitCode, restored.all().constData());
    // An unknown id must leave every image still gone.
    if (exitCode == 2) {
        for (const QByteArray &image : images)
            QVERIFY(!exists(image));
        return;
    }
    // holiday.JPG comes back only when nothing took its place.
    QCOMPARE(holds(images.at(0), 3000, 'h'), change.isEmpty());
    QVERIFY(holds(images.at(1), 5000, 'p'));
    QVERIFY(holds(images.at(2), 7000, 'u'));
    if (change == "clash") {
        // The file that took the place is kept, and the error names the item that could not
        // return.
        QVERIFY(holds(images.first(), 10, 'n'));
        QVERIFY(restored.err.contains("holiday.JPG"));
        // The item stays in the Trash, still to be put back.
        QVERIFY(holds(fixture.config + "/data/Trash/files/holiday.JPG", 3000, 'h'));
    }
    // What came back is not tried again.
    const Run again = runClean({QStringLiteral("--restore"), QStringLiteral("last")}, fixture.config);
    QCOMPARE(again.exitCode, exitCode);
    // Nothing is reported as put back a second time.
    QVERIFY(!again.out.contains("Put back: "));
}

// Three copies of one content made one after the other, two of another,
// a file alone: each content keeps the copy asked for, and nothing else goes.
void TestCleanTool::keepsOneCopyOfEachContent_data()
{
    QTest::addColumn<QString>("keep");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("left");
    const QStringList alone{QStringLiteral("notes.txt")};
    // Newest keeps the copy made last: "report (2).pdf" of the reports and "song (1).mp3" of the
    // songs.
    QTest::newRow("newest") << QStringLiteral("newest") << QStringLiteral("--delete")
                            << (alone + QStringList{QStringLiteral("report (2).pdf"), QStringLiteral("song (1).mp3")});
    // Oldest keeps the copy made first of each content.
    QTest::newRow("oldest") << QStringLiteral("oldest") << QStringLiteral("--delete")
                            << (alone + QStringList{QStringLiteral("report (1).pdf"), QStringLiteral("song.mp3")});
    // Shortest keeps the copy with the shortest name, here the one without a number.
    QTest::newRow("shortest, trashed")
        << QStringLiteral("shortest") << QStringLiteral("--trash")
        << (alone + QStringList{QStringLiteral("report.pdf"), QStringLiteral("song.mp3")});
}

void TestCleanTool::keepsOneCopyOfEachContent()
{
    QFETCH(QString, keep);
    QFETCH(QString, action);
    QFETCH(QStringList, left);
    Fixture fixture;
    QVERIFY(fixture.make());
    // Made in this order, each later one newer by its date added.
    const QList<std::pair<QByteArray, qint64>> made{{"report (1).pdf", 9000}, {"song.mp3", 7000},
                                                    {"report.pdf", 9000},     {"song (1).mp3", 7000},
                                                    {"report (2).pdf", 9000}, {"notes.txt", 9000}};
    // Files are added one at a time, so each gets its own moment of creation.
    for (const auto &entry : made) {
        QVERIFY(fixture.add({entry}));
        // The 15 ms pause between files keeps their times apart, so newest and oldest are well
        // defined.
        QTest::qWait(15);
    }
    // notes.txt has the size of the reports, not their content.
    QVERIFY(TestSupport::writeFile(fixture.at("notes.txt"), 9000, 'x'));
    // The category key is given in lower case, and Duplicates requires --keep.
    const Run run = runClean({action, QStringLiteral("--yes"), QStringLiteral("--category"), QStringLiteral("duplicates"),
                              QStringLiteral("--keep"), keep, QFile::decodeName(fixture.root)},
                             fixture.config);
    QVERIFY2(run.exitCode == 0, run.all().constData());
    // Two contents have copies, reports and songs. notes.txt has the same size as a report but
    // different content, so it is not counted.
    QVERIFY2(run.out.contains("2 contents found more than once"), run.out.constData());
    // Only plain files in the top folder are listed. Both lists are sorted, so the order of the
    // directory listing does not matter.
    QStringList there = QDir(QFile::decodeName(fixture.root)).entryList(QDir::Files);
    there.sort();
    left.sort();
    QCOMPARE(there, left);
}

// Runs the tests with a console application object, with no GUI needed.
QTEST_GUILESS_MAIN(TestCleanTool)
#include "tst_cleantool.moc"
