#include "TerminalRun.h"
#include "TestMounts.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <array>
#include <functional>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace TestSupport;

// Faults between a scan and the action on what it found, each through the
// real tarnwick-scan and tarnwick-clean: another item that got the scanned
// one's inode number, a folder another user owns in a sticky folder, an item
// listed twice, runs of one plan side by side, hard links, plans that are
// relative, too large or of an older tarnwick-scan. What must hold: nothing
// but the scanned item is touched, and the tally grows by what was freed.
namespace {

constexpr uid_t kRunner = 4242; // the user who cleans, where the test is root
constexpr uid_t kOther = 4343;  // another user, owner of what is in the way

using Run = ToolRun;

// How a tool is started: its settings folder, and optionally another user,
// another working folder or a file for standard input.
struct Launch
{
    QByteArray config;
    uid_t uid = 0; // 0: as the test runs
    QByteArray workingFolder;
    QByteArray standardInput;
};

// Absolute, as a run may start in another working folder.
QString toolAt(const char *name)
{
    return QFileInfo(toolPath(name)).absoluteFilePath();
}

void prepare(QProcess &process, const Launch &launch)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QFile::decodeName(launch.config));
    env.insert(QStringLiteral("HOME"), QFile::decodeName(launch.config));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QFile::decodeName(launch.config + "/data"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    process.setProcessEnvironment(env);
    if (!launch.workingFolder.isEmpty())
        process.setWorkingDirectory(QFile::decodeName(launch.workingFolder));
    if (!launch.standardInput.isEmpty())
        process.setStandardInputFile(QFile::decodeName(launch.standardInput));
    if (launch.uid != 0) {
        const uid_t uid = launch.uid;
        process.setChildProcessModifier([uid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
                ::_exit(125);
        });
    }
}

Run runTool(const char *tool, const QStringList &arguments, const Launch &launch)
{
    QProcess process;
    prepare(process, launch);
    process.start(toolAt(tool), arguments);
    if (!process.waitForStarted())
        return {};
    if (launch.standardInput.isEmpty())
        process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QJsonObject scanReport(const QByteArray &root, const Launch &launch)
{
    const Run run = runTool("tarnwick-scan", {QStringLiteral("--json"), QFile::decodeName(root)}, launch);
    return run.exitCode == 0 ? QJsonDocument::fromJson(run.out).object() : QJsonObject();
}

QJsonArray categoriesOf(const QJsonObject &report)
{
    return report.value(QStringLiteral("categories")).toArray();
}

// The report edited down to the items at paths, in every list that has them;
// edit, when given, changes each item kept.
QJsonObject planWith(const QJsonObject &report, const QList<QByteArray> &paths,
                     const std::function<void(QJsonObject &)> &edit = {})
{
    QJsonObject plan = report;
    QJsonArray categories;
    for (const QJsonValue &value : categoriesOf(report)) {
        QJsonObject category = value.toObject();
        QJsonArray kept;
        for (const QJsonValue &itemValue : category.value(QStringLiteral("items")).toArray()) {
            QJsonObject item = itemValue.toObject();
            if (!paths.contains(item.value(QStringLiteral("path")).toString().toUtf8()))
                continue;
            if (edit)
                edit(item);
            kept.append(item);
        }
        category.insert(QStringLiteral("items"), kept);
        categories.append(category);
    }
    plan.insert(QStringLiteral("categories"), categories);
    return plan;
}

bool writeJson(const QByteArray &path, const QJsonObject &object)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(object).toJson()) > 0;
}

constexpr std::array<const char *, 7> kCounters{"pictrue", "movie", "audio", "arhive", "folder", "pdf", "others"};
constexpr qint64 kSeedEach = 1000;

// A settings file with a tally running, as the user's would have.
bool seedDefaults(const QByteArray &config, uid_t owner)
{
    QJsonObject record{{QStringLiteral("is_hidden_delete_prompt"), false}};
    for (const char *counter : kCounters)
        record.insert(QLatin1String(counter), kSeedEach);
    QFile file(QFile::decodeName(config + "/tarnwick/defaults.json"));
    const bool ok = QDir().mkpath(QFile::decodeName(config + "/tarnwick")) && file.open(QIODevice::WriteOnly)
                    && file.write(QJsonDocument(QJsonObject{{QStringLiteral("DeleteData"), record}}).toJson()) > 0;
    file.close();
    if (owner != 0)
        chownTree(config, owner);
    return ok;
}

// What the tally has grown by, over every file type.
qint64 tallyGrowth(const QByteArray &config)
{
    const QJsonObject record = QJsonDocument::fromJson(readFile(config + "/tarnwick/defaults.json"))
                                   .object()
                                   .value(QStringLiteral("DeleteData"))
                                   .toObject();
    qint64 sum = 0;
    for (const char *counter : kCounters)
        sum += record.value(QLatin1String(counter)).toInteger(-1'000'000'000) - kSeedEach;
    return sum;
}

qint64 blocksOf(const QByteArray &path)
{
    struct stat sb;
    return ::lstat(path.constData(), &sb) == 0 ? qint64(sb.st_blocks) * 512 : -1;
}

quint64 inodeOf(const QByteArray &path)
{
    struct stat sb;
    return ::lstat(path.constData(), &sb) == 0 ? sb.st_ino : 0;
}

// Removes the file at path and makes new files in its folder until one gets
// its inode number, which then takes its name, with other content: another
// file where the scanned one was, told apart only by its times.
bool replaceReusingInode(const QByteArray &path)
{
    const quint64 inode = inodeOf(path);
    const QByteArray folder = path.left(path.lastIndexOf('/'));
    if (inode == 0 || ::unlink(path.constData()) != 0)
        return false;
    QList<QByteArray> spare;
    bool reused = false;
    for (int i = 0; i < 4000 && !reused; ++i) {
        const QByteArray candidate = folder + "/.reuse-" + QByteArray::number(i);
        if (!writeFile(candidate, 5000, 'N'))
            break;
        reused = inodeOf(candidate) == inode;
        if (reused)
            reused = ::rename(candidate.constData(), path.constData()) == 0;
        else
            spare << candidate;
    }
    for (const QByteArray &name : spare)
        ::unlink(name.constData());
    return reused;
}

// Runs tarnwick-clean on a terminal, and calls atQuestion when it asks
// before answering "y": what changes then changes between the scan of
// --category and the action.
Run runAskingOnTerminal(const QStringList &arguments, const QByteArray &config, const std::function<void()> &atQuestion)
{
    const QStringList environment{QStringLiteral("XDG_CONFIG_HOME=") + QFile::decodeName(config),
                                  QStringLiteral("HOME=") + QFile::decodeName(config), QStringLiteral("LANGUAGE=en"),
                                  QStringLiteral("PATH=") + QString::fromLocal8Bit(qgetenv("PATH"))};
    return runOnTerminal(toolAt("tarnwick-clean"), arguments, environment, "y\n", atQuestion);
}

enum class Fault {
    InodeReusedWithBirthTimes,
    InodeReusedWithoutBirthTimes,
    InodeReusedAfterCategoryScan,
    StickyFolderOfAnother,
    StickySubfolderOfAnother,
    TwoSpellings,
    RunsSideBySide,
    HardLinksWithOneElsewhere,
    FolderEmptiedSinceScan,
    RelativeRoot,
    RelativeItem,
    DryRunOfChangedItems,
    PlanFromDevZero,
    PlanTooLarge,
    PlanTooLargeOnStandardInput,
    ReportWithoutChangeTimes,
    SizesPastWhatASumHolds,
};

// What comes into a listed folder between the scan and the deletion.
enum class Newer {
    SavedIntoEmptyFolder,
    SavedIntoListedFolder,
    WrittenInside,
    SubfolderMade,
    FolderRenamedIn,
    ReportWithoutScanTime,
    SavedInTheSecondOfTheScan,
};

} // namespace

class TestCleanIdentity : public QObject
{
    Q_OBJECT

private slots:
    void faults_data();
    void faults();
    void newerContent_data();
    void newerContent();
};

void TestCleanIdentity::faults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    const auto row = [](const char *name, Fault fault, int exitCode, const char *message) {
        QTest::newRow(name) << int(fault) << exitCode << QByteArray(message);
    };
    row("inode reused, birth times kept", Fault::InodeReusedWithBirthTimes, 1, "changed since the scan");
    row("inode reused, no birth times (ext4 -I 128)", Fault::InodeReusedWithoutBirthTimes, 1,
        "changed since the scan");
    row("inode reused between --category's scan and the action", Fault::InodeReusedAfterCategoryScan, 1,
        "changed since the scan");
    row("another user's folder in a sticky folder", Fault::StickyFolderOfAnother, 1, "Operation not permitted");
    row("another user's subfolder in a sticky folder inside", Fault::StickySubfolderOfAnother, 1,
        "Operation not permitted");
    row("one item written two ways", Fault::TwoSpellings, 0, "Deleted 1 item,");
    row("two runs of one plan side by side", Fault::RunsSideBySide, 0, "Deleted");
    row("three links of four", Fault::HardLinksWithOneElsewhere, 0, "Deleted 3 items, 0 Bytes freed");
    row("folder emptied since the scan", Fault::FolderEmptiedSinceScan, 0, "Deleted 1 item,");
    row("relative root", Fault::RelativeRoot, 2, "not an absolute path");
    row("relative item", Fault::RelativeItem, 1, "not an absolute path");
    row("dry run of a changed and a gone item", Fault::DryRunOfChangedItems, 1, "Changed since the scan");
    row("plan from /dev/zero", Fault::PlanFromDevZero, 2, "not a regular file");
    row("plan over 1 GiB", Fault::PlanTooLarge, 2, "larger than 1 GiB");
    row("plan over 1 GiB on standard input", Fault::PlanTooLargeOnStandardInput, 2, "larger than 1 GiB");
    row("report of an older tarnwick-scan", Fault::ReportWithoutChangeTimes, 1, "made by an older tarnwick-scan");
    row("sizes past what a sum holds", Fault::SizesPastWhatASumHolds, 0, "Would delete 2 items (9223372.04 TB)");
}

void TestCleanIdentity::faults()
{
    QFETCH(int, fault);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    const Fault kind = Fault(fault);
    const bool root = ::geteuid() == 0;
    const bool twoUsers = kind == Fault::StickyFolderOfAnother || kind == Fault::StickySubfolderOfAnother;
    if (twoUsers && !root)
        QSKIP("two users need root to switch between them");
    if ((kind == Fault::InodeReusedWithoutBirthTimes || kind == Fault::InodeReusedAfterCategoryScan) && !root)
        QSKIP("a file system without birth times is a loop-mounted ext4 image, which needs root");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray base = realOf(QFile::encodeName(dir.path()));
    QVERIFY(::chmod(base.constData(), 0755) == 0); // the other users pass through
    const QByteArray config = base + "/config";
    QVERIFY(makeDir(config));
    QByteArray top = base + "/dl"; // the folder scanned
    Launch launch;
    launch.config = config;
    TestMounts::Mount mount;
    if (kind == Fault::InodeReusedWithoutBirthTimes || kind == Fault::InodeReusedAfterCategoryScan) {
        QVERIFY(makeDir(base + "/mnt"));
        if (!mount.ext4(base + "/ext4.img", base + "/mnt", {QStringLiteral("-I"), QStringLiteral("128")}))
            QSKIP(qPrintable(mount.why()));
        top = base + "/mnt/dl";
    }
    QVERIFY(makeDir(top));
    if (twoUsers) {
        launch.uid = kRunner;
        QVERIFY(::chmod(top.constData(), 01777) == 0); // a shared folder, as /tmp is
    }
    QVERIFY(seedDefaults(config, launch.uid));
    const QByteArray seeded = readFile(config + "/tarnwick/defaults.json");

    // The scanned file most rows act on.
    const QByteArray file = top + "/report.pdf";
    QVERIFY(writeFile(file, 40000, 'r'));
    QList<QByteArray> planned{file};
    QList<QByteArray> kept;   // still there after the run, as they were
    QList<QByteArray> gone;   // no longer there
    qint64 expectedGrowth = 0; // of the tally; 0 leaves the file untouched
    QStringList arguments{QStringLiteral("--delete"), QStringLiteral("--yes")};
    std::function<void(QJsonObject &)> edit;
    std::function<void()> betweenScanAndRun;
    std::function<QByteArray(const QJsonObject &)> writePlan; // answers the plan file to give

    switch (kind) {
    case Fault::InodeReusedWithBirthTimes: {
        struct statx sx;
        QVERIFY(::statx(AT_FDCWD, file.constData(), 0, STATX_BTIME, &sx) == 0);
        if (!(sx.stx_mask & STATX_BTIME))
            QSKIP("this file system keeps no birth times");
        betweenScanAndRun = [&] {
            if (!replaceReusingInode(file))
                QSKIP("no new file got the deleted one's inode number here");
        };
        kept << file;
        break;
    }
    case Fault::InodeReusedWithoutBirthTimes:
    case Fault::InodeReusedAfterCategoryScan: {
        struct statx sx;
        QVERIFY(::statx(AT_FDCWD, file.constData(), 0, STATX_BTIME, &sx) == 0);
        QVERIFY2(!(sx.stx_mask & STATX_BTIME), "ext4 -I 128 should keep no birth times");
        // Small inodes keep change times to the second: the new file must
        // be made in a later second than the scanned one to differ at all.
        QThread::msleep(1100);
        betweenScanAndRun = [&] { QVERIFY(replaceReusingInode(file)); };
        kept << file;
        break;
    }
    case Fault::StickyFolderOfAnother:
    case Fault::StickySubfolderOfAnother: {
        // dl (sticky, root's) / theirs (another user's, open to all) / mine.txt
        // (the runner's): the runner may empty theirs but not remove it.
        // Inside the runner's own folder, a sticky folder of another user
        // holds one such folder deeper down.
        const QByteArray holder = kind == Fault::StickyFolderOfAnother ? top : top + "/mine/shared";
        if (kind == Fault::StickySubfolderOfAnother) {
            QVERIFY(makeDir(top + "/mine") && makeDir(holder));
            QVERIFY(::chown((top + "/mine").constData(), kRunner, kRunner) == 0);
            QVERIFY(::chown(holder.constData(), kOther, kOther) == 0 && ::chmod(holder.constData(), 01777) == 0);
        }
        const QByteArray theirs = holder + "/theirs";
        QVERIFY(makeDir(theirs) && ::chmod(theirs.constData(), 0777) == 0);
        QVERIFY(::chown(theirs.constData(), kOther, kOther) == 0);
        QVERIFY(writeFile(theirs + "/mine.txt", 30000, 'm'));
        QVERIFY(::chown((theirs + "/mine.txt").constData(), kRunner, kRunner) == 0);
        QVERIFY(::chown(file.constData(), kRunner, kRunner) == 0);
        planned = {kind == Fault::StickyFolderOfAnother ? theirs : top + "/mine"};
        kept << theirs + "/mine.txt" << theirs;
        break;
    }
    case Fault::TwoSpellings:
        // The same file again, as a hand-edited plan may write it.
        writePlan = [&](const QJsonObject &plan) {
            QJsonObject twice = plan;
            QJsonArray categories = categoriesOf(plan);
            QJsonObject category = categories.at(5).toObject(); // PDF Documents
            QJsonArray items = category.value(QStringLiteral("items")).toArray();
            for (const QByteArray &spelling : {base + "//dl/report.pdf", base + "/./dl/report.pdf/"}) {
                QJsonObject again = items.at(0).toObject();
                again.insert(QStringLiteral("path"), QString::fromUtf8(spelling));
                items.append(again);
            }
            category.insert(QStringLiteral("items"), items);
            categories.replace(5, category);
            twice.insert(QStringLiteral("categories"), categories);
            return writeJson(base + "/plan.json", twice) ? base + "/plan.json" : QByteArray();
        };
        gone << file;
        expectedGrowth = blocksOf(file);
        break;
    case Fault::RunsSideBySide:
        planned.clear();
        for (int i = 0; i < 3000; ++i) {
            const QByteArray path = top + "/part-" + QByteArray::number(i) + ".pdf";
            QVERIFY(writeFile(path, 4096, 'p'));
            planned << path;
            gone << path;
            expectedGrowth += blocksOf(path);
        }
        break;
    case Fault::HardLinksWithOneElsewhere: {
        QVERIFY(makeDir(base + "/elsewhere"));
        QVERIFY(writeFile(top + "/big.pdf", 1 << 20, 'b'));
        for (const char *name : {"/copy1.pdf", "/copy2.pdf"})
            QVERIFY(::link((top + "/big.pdf").constData(), (top + name).constData()) == 0);
        QVERIFY(::link((top + "/big.pdf").constData(), (base + "/elsewhere/big.pdf").constData()) == 0);
        planned = {top + "/big.pdf", top + "/copy1.pdf", top + "/copy2.pdf"};
        gone = planned;
        kept << base + "/elsewhere/big.pdf";
        break;
    }
    case Fault::FolderEmptiedSinceScan:
        QVERIFY(makeDir(top + "/album") && makeDir(base + "/elsewhere"));
        for (const char *name : {"/a.jpg", "/b.jpg", "/c.jpg"})
            QVERIFY(writeFile(top + "/album" + name, 100000, 'a'));
        planned = {top + "/album"};
        betweenScanAndRun = [&] {
            for (const char *name : {"/a.jpg", "/b.jpg", "/c.jpg"})
                QVERIFY(::rename((top + "/album" + name).constData(), (base + "/elsewhere" + name).constData()) == 0);
            expectedGrowth = blocksOf(top + "/album");
        };
        gone << top + "/album";
        kept << base + "/elsewhere/a.jpg";
        break;
    case Fault::RelativeRoot:
        // Read from the folder above, the relative names would find the file.
        launch.workingFolder = base;
        writePlan = [&](const QJsonObject &plan) {
            QJsonObject relative = plan;
            relative.insert(QStringLiteral("roots"), QJsonArray{QStringLiteral("dl")});
            relative = planWith(relative, planned, [](QJsonObject &item) {
                item.insert(QStringLiteral("path"), QStringLiteral("dl/report.pdf"));
            });
            return writeJson(base + "/plan.json", relative) ? base + "/plan.json" : QByteArray();
        };
        kept << file;
        break;
    case Fault::RelativeItem:
        launch.workingFolder = top;
        edit = [](QJsonObject &item) { item.insert(QStringLiteral("path"), QStringLiteral("report.pdf")); };
        kept << file;
        break;
    case Fault::DryRunOfChangedItems:
        QVERIFY(writeFile(top + "/gone.pdf", 3000, 'g'));
        planned << top + "/gone.pdf";
        arguments = QStringList{QStringLiteral("--delete"), QStringLiteral("--dry-run")};
        betweenScanAndRun = [&] {
            // Moved away and another file made in its place: not the one the scan saw.
            QVERIFY(::rename(file.constData(), (base + "/held.pdf").constData()) == 0);
            QVERIFY(writeFile(file, 5000, 'N'));
            QVERIFY(::unlink((top + "/gone.pdf").constData()) == 0);
        };
        kept << file;
        break;
    case Fault::PlanFromDevZero:
        writePlan = [](const QJsonObject &) { return QByteArray("/dev/zero"); };
        kept << file;
        break;
    case Fault::PlanTooLarge:
    case Fault::PlanTooLargeOnStandardInput:
        // Sparse: a report followed by spaces up to one byte past the limit.
        writePlan = [&](const QJsonObject &plan) {
            const QByteArray path = base + "/large.json";
            if (!writeJson(path, plan) || ::truncate(path.constData(), (qint64(1) << 30) + 1) != 0)
                return QByteArray();
            if (kind == Fault::PlanTooLarge)
                return path;
            launch.standardInput = path;
            return QByteArray("-");
        };
        kept << file;
        break;
    case Fault::SizesPastWhatASumHolds:
        // Sizes are the user's to edit: their sum is held, never wrapped.
        QVERIFY(writeFile(top + "/second.pdf", 3000, 's'));
        planned << top + "/second.pdf";
        arguments = QStringList{QStringLiteral("--delete"), QStringLiteral("--dry-run")};
        edit = [](QJsonObject &item) { item.insert(QStringLiteral("size"), 5e18); };
        kept << file;
        break;
    case Fault::ReportWithoutChangeTimes:
        edit = [](QJsonObject &item) {
            item.remove(QStringLiteral("changeTimeNs"));
            item.remove(QStringLiteral("birthTimeNs"));
        };
        kept << file;
        break;
    }

    if (kind == Fault::InodeReusedAfterCategoryScan) {
        const Run run = runAskingOnTerminal({QStringLiteral("--delete"), QStringLiteral("--category"),
                                             QStringLiteral("PDF Documents"), QFile::decodeName(top)},
                                            config, betweenScanAndRun);
        QVERIFY2(run.exitCode == exitCode, run.all().constData());
        QVERIFY2(run.all().contains(message), run.all().constData());
        QCOMPARE(readFile(file), QByteArray(5000, 'N'));
        QCOMPARE(readFile(config + "/tarnwick/defaults.json"), seeded);
        return;
    }

    const QJsonObject report = scanReport(top, launch);
    QVERIFY(!report.isEmpty());
    QJsonObject plan = planWith(report, planned, edit);
    QByteArray planFile = base + "/plan.json";
    if (writePlan) {
        const QByteArray given = writePlan(plan);
        QVERIFY(!given.isEmpty());
        planFile = given;
    } else {
        QVERIFY(writeJson(planFile, plan));
    }
    if (launch.uid != 0)
        QVERIFY(::chown(planFile.constData(), launch.uid, launch.uid) == 0 || planFile == "/dev/zero" || planFile == "-");
    if (betweenScanAndRun)
        betweenScanAndRun();
    const QByteArray contentAtRun = readFile(file);
    arguments << QStringLiteral("--plan") << QFile::decodeName(planFile);

    Run run;
    if (kind == Fault::RunsSideBySide) {
        // Both read the plan from standard input, given to both at once, so
        // both are past reading it before either removes anything.
        arguments.last() = QStringLiteral("-");
        const QByteArray json = readFile(planFile);
        QProcess first;
        QProcess second;
        prepare(first, launch);
        prepare(second, launch);
        first.start(toolAt("tarnwick-clean"), arguments);
        second.start(toolAt("tarnwick-clean"), arguments);
        QVERIFY(first.waitForStarted() && second.waitForStarted());
        QThread::msleep(200);
        // Written out in turns: a plan larger than the pipe holds would
        // otherwise reach the second only once the first is done.
        for (qsizetype at = 0; at < json.size(); at += 4096) {
            for (QProcess *process : {&first, &second}) {
                process->write(json.mid(at, 4096));
                process->waitForBytesWritten(10000);
            }
        }
        first.closeWriteChannel();
        second.closeWriteChannel();
        QVERIFY(first.waitForFinished(120000) && second.waitForFinished(120000));
        run = {std::max(first.exitCode(), second.exitCode()), first.readAllStandardOutput() + second.readAllStandardOutput(),
               first.readAllStandardError() + second.readAllStandardError()};
    } else {
        run = runTool("tarnwick-clean", arguments, launch);
    }
    QVERIFY2(run.exitCode == exitCode, run.all().constData());
    QVERIFY2(run.all().contains(message), run.all().constData());

    for (const QByteArray &path : gone)
        QVERIFY2(!exists(path), path.constData());
    for (const QByteArray &path : kept)
        QVERIFY2(exists(path), path.constData());
    if (kept.contains(file))
        QCOMPARE(readFile(file), contentAtRun);
    switch (kind) {
    case Fault::DryRunOfChangedItems:
        // Listed for what they are, never as what would be deleted.
        QVERIFY2(run.out.contains("Already gone: 1 item"), run.out.constData());
        QVERIFY2(run.out.contains("Nothing to delete"), run.out.constData());
        break;
    case Fault::StickySubfolderOfAnother:
        QVERIFY(exists(top + "/mine/shared"));
        break;
    default:
        break;
    }
    if (expectedGrowth == 0)
        QCOMPARE(readFile(config + "/tarnwick/defaults.json"), seeded); // not even written
    else
        QCOMPARE(tallyGrowth(config), expectedGrowth);
}

void TestCleanIdentity::newerContent_data()
{
    QTest::addColumn<int>("newer");
    QTest::newRow("file saved into an empty folder, plan of Empty Folders") << int(Newer::SavedIntoEmptyFolder);
    QTest::newRow("file saved into a listed folder, --category") << int(Newer::SavedIntoListedFolder);
    QTest::newRow("file inside written after the scan") << int(Newer::WrittenInside);
    QTest::newRow("subfolder made after the scan") << int(Newer::SubfolderMade);
    QTest::newRow("old folder renamed in after the scan") << int(Newer::FolderRenamedIn);
    QTest::newRow("report without the time of its scan") << int(Newer::ReportWithoutScanTime);
    QTest::newRow("file saved in the second of the scan, times of whole seconds (ext4 -I 128)")
        << int(Newer::SavedInTheSecondOfTheScan);
}

// A deletion removes only what the scan could have seen: whatever came into
// a listed folder since stays, with the folders above it, the rest goes and
// only that is credited.
void TestCleanIdentity::newerContent()
{
    QFETCH(int, newer);
    const Newer kind = Newer(newer);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray base = realOf(QFile::encodeName(dir.path()));
    const QByteArray config = base + "/config";
    QByteArray top = base + "/dl";
    TestMounts::Mount mount;
    if (kind == Newer::SavedInTheSecondOfTheScan) {
        if (::geteuid() != 0)
            QSKIP("a file system of whole seconds is a loop-mounted ext4 image, which needs root");
        QVERIFY(makeDir(base + "/mnt"));
        if (!mount.ext4(base + "/ext4.img", base + "/mnt", {QStringLiteral("-I"), QStringLiteral("128")}))
            QSKIP(qPrintable(mount.why()));
        top = base + "/mnt/dl";
    }
    const QByteArray album = top + "/album";
    QVERIFY(makeDir(config) && makeDir(top) && makeDir(album) && makeDir(album + "/deep"));
    QVERIFY(makeDir(top + "/emptyone") && makeDir(base + "/elsewhere") && makeDir(base + "/elsewhere/proj"));
    QVERIFY(writeFile(album + "/old.jpg", 100000, 'a') && writeFile(album + "/deep/old.txt", 5000, 'o'));
    QVERIFY(writeFile(top + "/report.pdf", 40000, 'r') && writeFile(base + "/elsewhere/proj/notes.txt", 3000, 'n'));
    Launch launch;
    struct statx sx;
    QVERIFY(::statx(AT_FDCWD, album.constData(), 0, STATX_BTIME, &sx) == 0);
    if (!(sx.stx_mask & STATX_BTIME) && kind != Newer::SavedInTheSecondOfTheScan)
        QSKIP("this file system keeps no birth times: a folder that anything came into is refused whole");
    launch.config = config;
    QVERIFY(seedDefaults(config, 0));
    const QByteArray seeded = readFile(config + "/tarnwick/defaults.json");
    const qint64 oldContent = blocksOf(album + "/old.jpg") + blocksOf(album + "/deep/old.txt") + blocksOf(album + "/deep");

    QList<QByteArray> planned{album};
    QList<QByteArray> kept;      // there after the run, with the content they had then
    QList<QByteArray> gone;      // no longer there
    qint64 expectedGrowth = 0;   // of the tally
    QByteArray message = "changed since the scan: newer content kept";
    std::function<void()> afterScan;
    switch (kind) {
    case Newer::SavedIntoEmptyFolder:
        planned = {top + "/emptyone"};
        afterScan = [&] { QVERIFY(writeFile(top + "/emptyone/new.txt", 2000, 'N')); };
        kept << top + "/emptyone/new.txt";
        kept << album + "/old.jpg";
        break;
    case Newer::SavedIntoListedFolder:
    case Newer::SubfolderMade:
        afterScan = [&] {
            if (kind == Newer::SubfolderMade)
                QVERIFY(makeDir(album + "/later"));
            else
                QVERIFY(writeFile(album + "/new.txt", 2000, 'N'));
        };
        kept << (kind == Newer::SubfolderMade ? album + "/later" : album + "/new.txt");
        gone << album + "/old.jpg" << album + "/deep";
        expectedGrowth = oldContent;
        if (kind == Newer::SavedIntoListedFolder) {
            gone << top + "/emptyone"; // also in Folders, and nothing came into it
            expectedGrowth += blocksOf(top + "/emptyone");
        }
        break;
    case Newer::WrittenInside:
        afterScan = [&] {
            QFile file(QFile::decodeName(album + "/deep/old.txt"));
            QVERIFY(file.open(QIODevice::Append) && file.write("written after the scan") > 0);
        };
        kept << album + "/deep/old.txt";
        gone << album + "/old.jpg";
        expectedGrowth = blocksOf(album + "/old.jpg");
        break;
    case Newer::FolderRenamedIn:
        // Its file keeps the times it had: only the folder tells it came later.
        afterScan = [&] {
            QVERIFY(::rename((base + "/elsewhere/proj").constData(), (album + "/proj").constData()) == 0);
        };
        kept << album + "/proj/notes.txt";
        gone << album + "/old.jpg" << album + "/deep";
        expectedGrowth = oldContent;
        break;
    case Newer::SavedInTheSecondOfTheScan: {
        // Times there are whole seconds: a file saved in the second the scan
        // started has an earlier time than the start. It goes into a
        // subfolder, as the listed folder's own change time (all there is
        // to know it by without birth times) would refuse it whole.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const qint64 madeIn = now.tv_sec;
        while (now.tv_sec <= madeIn + 1 || now.tv_nsec > 300000000) {
            QThread::msleep(20);
            ::clock_gettime(CLOCK_REALTIME, &now);
        }
        afterScan = [&] { QVERIFY(writeFile(album + "/deep/new.txt", 2000, 'N')); };
        kept << album + "/deep/new.txt" << album + "/deep/old.txt";
        gone << album + "/old.jpg";
        expectedGrowth = blocksOf(album + "/old.jpg");
        break;
    }
    case Newer::ReportWithoutScanTime:
        planned << top + "/report.pdf";
        kept << album + "/old.jpg" << album + "/deep/old.txt";
        gone << top + "/report.pdf";
        expectedGrowth = blocksOf(top + "/report.pdf");
        message = "no \"scannedAtNs\"";
        break;
    }

    Run run;
    if (kind == Newer::SavedIntoListedFolder) {
        run = runAskingOnTerminal({QStringLiteral("--delete"), QStringLiteral("--category"), QStringLiteral("Folders"),
                                   QFile::decodeName(top)},
                                  config, afterScan);
    } else {
        QJsonObject report = scanReport(top, launch);
        QVERIFY(!report.isEmpty());
        QVERIFY(report.value(QStringLiteral("scannedAtNs")).isString());
        if (kind == Newer::ReportWithoutScanTime)
            report.remove(QStringLiteral("scannedAtNs"));
        QJsonObject plan = planWith(report, planned);
        if (kind == Newer::SavedIntoEmptyFolder) {
            // Only that list, as the user kept it.
            QJsonArray categories;
            for (const QJsonValue &category : categoriesOf(plan))
                if (category.toObject().value(QStringLiteral("key")).toString() == QLatin1String("Empty Folders"))
                    categories.append(category);
            QCOMPARE(categories.size(), 1);
            QCOMPARE(categories.at(0).toObject().value(QStringLiteral("items")).toArray().size(), 1);
            plan.insert(QStringLiteral("categories"), categories);
        }
        QVERIFY(writeJson(base + "/plan.json", plan));
        if (afterScan)
            afterScan();
        run = runTool("tarnwick-clean",
                      {QStringLiteral("--delete"), QStringLiteral("--yes"), QStringLiteral("--plan"),
                       QFile::decodeName(base + "/plan.json")},
                      launch);
    }
    QVERIFY2(run.exitCode == 1, run.all().constData());
    QVERIFY2(run.all().contains(message), run.all().constData());
    for (const QByteArray &path : kept)
        QVERIFY2(exists(path), path.constData());
    for (const QByteArray &path : gone)
        QVERIFY2(!exists(path), path.constData());
    if (kind == Newer::WrittenInside)
        QCOMPARE(readFile(album + "/deep/old.txt"), QByteArray(5000, 'o') + "written after the scan");
    if (kind == Newer::SavedIntoEmptyFolder || kind == Newer::SavedIntoListedFolder
        || kind == Newer::SavedInTheSecondOfTheScan)
        QCOMPARE(readFile(kept.first()), QByteArray(2000, 'N'));
    if (expectedGrowth == 0)
        QCOMPARE(readFile(config + "/tarnwick/defaults.json"), seeded); // not even written
    else
        QCOMPARE(tallyGrowth(config), expectedGrowth);
}

QTEST_GUILESS_MAIN(TestCleanIdentity)
#include "tst_cleanidentity.moc"
