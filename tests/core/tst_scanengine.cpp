/*
 * Checks ScanEngine::scanFor against real temporary trees: the order and progress of what it
 * reports to a listener, stopping, and unreadable and vanishing entries. It also covers chains
 * deeper than a small stack, the path limit or the descriptor limit, along with mount points,
 * links and odd names. It covers the ScanReadAhead helper that lists folders ahead of the walk as
 * well. Recorder keeps each report with its path relative to the root, while Counter only tallies,
 * for trees too deep to keep. Tests needing another user walk in a child through runUnprivileged,
 * and the child's exit code carries the findings back.
 */
#include "fileops/FileOperations.h"
#include "scan/ScanEngine.h"
#include "scan/ScanReadAhead.h"
#include "support/SafeText.h"

#include "DeepChains.h"
#include "TestSupport.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <dirent.h>
#include <pthread.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace tarnwick;

using namespace TestSupport;

namespace {

struct Report
{
    QByteArray path; // relative to the root; empty for the root itself
    double progress;
    bool isFolder;
    bool isEmptyFolder;
    // Levels below the root, which is at 0.
    int depth;
};

// Records what the walk reports, with paths made relative to the root.
class Recorder : public ScanEngineListener
{
public:
    explicit Recorder(const QByteArray &root)
        : m_root(root)
    {
    }

    void itemFound(const ScanItem &item, double progress) override
    {
        // Paths below the root drop the root and the slash after it, so the root itself becomes
        // the empty path.
        QByteArray relative = item.path == m_root ? QByteArray() : item.path.mid(m_root.size() + 1);
        reports.push_back({relative, progress, item.isFolder, item.isEmptyFolder, item.depth});
        // onReport lets a test act in the middle of the walk, on the walk's own thread, after the
        // report is stored.
        if (onReport)
            onReport(reports.back());
    }

    QList<QByteArray> paths() const
    {
        QList<QByteArray> result;
        for (const Report &r : reports)
            result.append(r.path);
        return result;
    }
    QList<double> progresses() const
    {
        QList<double> result;
        for (const Report &r : reports)
            result.append(r.progress);
        return result;
    }

    void didFindUnreadableFolder(std::string_view path, const ItemStatus &status, int depth, double progress,
                                 const FileOpResult &error) override
    {
        // The failure is kept, then the base class handles the folder as it does by default; the
        // tests below expect the folder still to appear once among the reports.
        unreadable.push_back(error);
        ScanEngineListener::didFindUnreadableFolder(path, status, depth, progress, error);
    }

    // Entries that could be named but not examined.
    void didFailToRead(const FileOpResult &error) override { unexamined.push_back(error); }

    std::vector<Report> reports;
    std::vector<FileOpResult> unreadable;
    std::vector<FileOpResult> unexamined;
    std::function<void(const Report &)> onReport;

private:
    QByteArray m_root;
};

// Walks root to its end with recorder as the listener, adding its progress to
// total; false when the walk failed.
bool walkWhole(const QByteArray &root, Recorder &recorder, double &total)
{
    // A fresh engine and stop flag for each walk, so nothing carries over between walks.
    ScanEngine engine;
    engine.setListener(&recorder);
    std::atomic<bool> stop{false};
    return engine.scanFor(root, total, 1.0, stop);
}

// Builds a tree from entries such as "A/", "A/x", "link->target".
void buildTree(const QByteArray &root, const QList<QByteArray> &entries)
{
    for (const QByteArray &entry : entries) {
        // Only an arrow with a name before it makes a link, whose target is the rest of the entry
        // as written.
        const qsizetype arrow = entry.indexOf("->");
        if (arrow > 0) {
            QVERIFY(::symlink(entry.mid(arrow + 2).constData(), (root + '/' + entry.left(arrow)).constData()) == 0);
        } else if (entry.endsWith('/')) {
            QVERIFY(makeDir(root + '/' + entry.chopped(1)));
        } else {
            // Any other entry becomes a 10-byte file.
            QVERIFY(writeFile(root + '/' + entry, 10));
        }
    }
}

// Counts what the walk reports without keeping paths: a deep chain's paths
// together would be quadratic in its depth.
class Counter : public ScanEngineListener
{
public:
    // itemFound is left empty, and counting happens in pathFound, which sees each path only as a
    // view that is never kept.
    void itemFound(const ScanItem &, double) override {}
    void pathFound(std::string_view path, const ItemStatus &, bool isFolder, bool, int depth,
                   double) override
    {
        ++items;
        folders += isFolder ? 1 : 0;
        maxDepth = std::max(maxDepth, depth);
        // Only the longest length is kept, enough to show the walk went past PATH_MAX.
        longestPath = std::max(longestPath, path.size());
        lastDepth = depth;
    }

    int items = 0;
    int folders = 0;
    int maxDepth = 0;
    // -1 until the first report, so a walk that reports nothing cannot pass a check for 0.
    int lastDepth = -1;
    std::size_t longestPath = 0;
};

// Runs body on a thread with a stack of stackBytes; false when no such thread
// could be made.
bool runOnSmallStack(std::size_t stackBytes, const std::function<void()> &body)
{
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0)
        return false;
    const auto cleanup = qScopeGuard([&] { ::pthread_attr_destroy(&attributes); });
    if (::pthread_attr_setstacksize(&attributes, stackBytes) != 0)
        return false;
    pthread_t thread;
    // pthread_create passes one raw pointer, so the body goes to the heap. The thread deletes it
    // after running, or this function does when no thread was made.
    auto *work = new std::function<void()>(body);
    // A lambda without captures converts to the plain function pointer pthread_create needs.
    const auto trampoline = [](void *arg) -> void * {
        auto *run = static_cast<std::function<void()> *>(arg);
        (*run)();
        delete run;
        return nullptr;
    };
    if (::pthread_create(&thread, &attributes, trampoline, work) != 0) {
        delete work;
        return false;
    }
    // Joining before returning keeps everything body captures by reference alive for the whole
    // run.
    return ::pthread_join(thread, nullptr) == 0;
}

bool sameProgress(const QList<double> &actual, const QList<double> &expected)
{
    if (actual.size() != expected.size())
        return false;
    // qFuzzyCompare cannot compare against 0.0, so both sides are shifted by 1.0 first.
    for (qsizetype i = 0; i < actual.size(); ++i)
        if (!qFuzzyCompare(1.0 + actual[i], 1.0 + expected[i]))
            return false;
    return true;
}

QString describe(const QList<double> &values)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(' '));
}

// Each item must come after everything inside it, and the root last.
void verifyPostOrder(const std::vector<Report> &reports)
{
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // The root's empty path has no prefix: every other report is inside it, so it must come
        // last.
        const QByteArray prefix = reports[i].path.isEmpty() ? QByteArray() : reports[i].path + '/';
        // Quadratic in the number of reports; used only on small trees.
        for (std::size_t j = i + 1; j < reports.size(); ++j) {
            const bool inside = prefix.isEmpty() ? !reports[j].path.isEmpty() : reports[j].path.startsWith(prefix);
            QVERIFY2(!inside, qPrintable(QStringLiteral("%1 reported before its content %2")
                                             .arg(QString::fromUtf8(reports[i].path), QString::fromUtf8(reports[j].path))));
        }
    }
}

} // namespace

class TestScanEngine : public QObject
{
    Q_OBJECT

private slots:
    void progressAndOrder_data();
    void progressAndOrder();
    void stopEndsEveryEnclosingFolder();
    void stopFromAnotherThread();
    void unreadableFoldersDoNotEndTheWalk_data();
    void unreadableFoldersDoNotEndTheWalk();
    void itemsGoneDuringTheWalkAreLeftOut();
    void entriesOfAFolderThatCannotBeSearchedAreNamed();
    void deepChainOnASmallStack();
    void deeperThanTheDescriptorLimit();
    void folderMovedDuringTheWalkIsFoundAgain_data();
    void folderMovedDuringTheWalkIsFoundAgain();
    void readingAheadChangesNothingReported_data();
    void readingAheadChangesNothingReported();
    void readingAheadGoesOnlyWhereTheWalkGoes_data();
    void readingAheadGoesOnlyWhereTheWalkGoes();
    void readingAheadKeepsAccessTimes_data();
    void readingAheadKeepsAccessTimes();
    void readingAheadStopsWithTheWalk();
    void readingAheadGivesItsDescriptorsToTheWalk();
    void mountPointsAreLeaves_data();
    void mountPointsAreLeaves();
    void rootThatIsALinkIsTheFolderItNames();
    void missingRootIsAnError();
    void rootThatIsAFileIsOneLeaf();
    void symbolicLinksAreLeaves();
    void oddNamesKeepTheirBytes();
    void noListenerIsFine();
};

void TestScanEngine::progressAndOrder_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QList<QByteArray>>("reported");
    // Listing order is the file system's, so a row may hold two progress sequences.
    QTest::addColumn<QList<double>>("progress");
    QTest::addColumn<QList<double>>("progressOtherOrder");

    // The root alone takes the whole share.
    QTest::newRow("empty root") << QList<QByteArray>{} << QList<QByteArray>{""} << QList<double>{1.0}
                                << QList<double>{1.0};
    QTest::newRow("file and empty folder")
        << QList<QByteArray>{"f", "e/"} << QList<QByteArray>{"f", "e", ""} << QList<double>{0.5, 1.0, 1.0}
        << QList<double>{0.5, 1.0, 1.0};
    // The root has A and f at 0.5 each, and A's two files take 0.25 each. Walking A first gives x
    // 0.25, y 0.5, A 0.5, f 1.0, root 1.0. Walking f first gives f 0.5, x 0.75, y 1.0, A 1.0, root
    // 1.0.
    QTest::newRow("folder with two files beside a file")
        << QList<QByteArray>{"A/", "A/x", "A/y", "f"} << QList<QByteArray>{"A/x", "A/y", "A", "f", ""}
        << QList<double>{0.25, 0.5, 0.5, 1.0, 1.0} << QList<double>{0.5, 0.75, 1.0, 1.0, 1.0};
    // The root splits between .DS_Store and .hidden, and the single .x takes all of .hidden's 0.5,
    // so .hidden adds nothing after it.
    QTest::newRow("hidden files are items")
        << QList<QByteArray>{".DS_Store", ".hidden/", ".hidden/.x"} << QList<QByteArray>{".DS_Store", ".hidden/.x", ".hidden", ""}
        << QList<double>{0.5, 1.0, 1.0, 1.0} << QList<double>{0.5, 0.5, 1.0, 1.0};
    // a, b and c each have one child, which inherits the whole share; c's four files split it into
    // quarters.
    QTest::newRow("deep chain shares by level")
        << QList<QByteArray>{"a/", "a/b/", "a/b/c/", "a/b/c/f", "a/b/c/g", "a/b/c/h", "a/b/c/i"}
        << QList<QByteArray>{"a/b/c/f", "a/b/c/g", "a/b/c/h", "a/b/c/i", "a/b/c", "a/b", "a", ""}
        << QList<double>{0.25, 0.5, 0.75, 1.0, 1.0, 1.0, 1.0, 1.0} << QList<double>{0.25, 0.5, 0.75, 1.0, 1.0, 1.0, 1.0, 1.0};
}

void TestScanEngine::progressAndOrder()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QList<QByteArray>, reported);
    QFETCH(QList<double>, progress);
    QFETCH(QList<double>, progressOtherOrder);

    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    buildTree(root, entries);

    ScanEngine engine;
    Recorder recorder(root);
    engine.setListener(&recorder);
    double total = 0.0;
    std::atomic<bool> stop{false};
    QVERIFY(engine.scanFor(root, total, 1.0, stop));

    QList<QByteArray> actual = recorder.paths();
    QCOMPARE(actual.last(), QByteArray()); // the root comes last
    std::sort(actual.begin(), actual.end());
    std::sort(reported.begin(), reported.end());
    QCOMPARE(actual, reported);
    verifyPostOrder(recorder.reports);
    // Passes if either order's sequence matches; on failure the message lists the progress seen.
    QVERIFY2(sameProgress(recorder.progresses(), progress) || sameProgress(recorder.progresses(), progressOtherOrder),
             qPrintable(describe(recorder.progresses())));
    // The shares add up to the 1.0 given.
    QVERIFY(qFuzzyCompare(total, 1.0));
    QVERIFY(recorder.reports.back().isFolder);
}

void TestScanEngine::stopEndsEveryEnclosingFolder()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    buildTree(root, {"A/", "A/B/", "A/B/x", "A/B/y", "A/B/z", "A/w", "top"});

    ScanEngine engine;
    Recorder recorder(root);
    engine.setListener(&recorder);
    std::atomic<bool> stop{false};
    // The flag goes up during the first report under A/B/, on the walk's own thread.
    recorder.onReport = [&](const Report &r) {
        if (r.path.startsWith("A/B/"))
            stop = true;
    };
    double total = 0.0;
    QVERIFY(engine.scanFor(root, total, 1.0, stop)); // a stop is not an error

    // The first file of B raised the flag: B, A and the root are never reported,
    // and nothing is reported after that file.
    const QList<QByteArray> paths = recorder.paths();
    QVERIFY(!paths.isEmpty());
    QVERIFY(paths.last().startsWith("A/B/"));
    QCOMPARE(paths.count(QByteArray("A/B")), 0);
    QCOMPARE(paths.count(QByteArray("A")), 0);
    QCOMPARE(paths.count(QByteArray()), 0);
    // Exactly one report under A/B/: the one that raised the flag.
    QCOMPARE(std::count_if(paths.begin(), paths.end(), [](const QByteArray &p) { return p.startsWith("A/B/"); }), 1);
    // The unfinished folders' shares never reach total.
    QVERIFY(total < 1.0);
}

void TestScanEngine::stopFromAnotherThread()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    for (int i = 0; i < 20; ++i) {
        const QByteArray folder = "d" + QByteArray::number(i);
        QVERIFY(makeDir(root + '/' + folder));
        for (int j = 0; j < 20; ++j)
            QVERIFY(writeFile(root + '/' + folder + "/f" + QByteArray::number(j)));
    }

    ScanEngine engine;
    Recorder recorder(root);
    engine.setListener(&recorder);
    std::atomic<bool> stop{false};
    // Two semaphores hand control back and forth, so the flag is raised from this thread after the
    // first report and before the walk goes on.
    QSemaphore firstReport;
    QSemaphore stopRaised;
    recorder.onReport = [&](const Report &) {
        if (recorder.reports.size() == 1) {
            firstReport.release();
            stopRaised.acquire(); // hold the walk until the other thread has asked it to stop
        }
    };
    bool result = false;
    double total = 0.0;
    std::thread walker([&] { result = engine.scanFor(root, total, 1.0, stop); });
    firstReport.acquire();
    stop.store(true);
    stopRaised.release();
    walker.join();

    QVERIFY(result);
    QCOMPARE(recorder.reports.size(), std::size_t(1));
    // The first report is an item inside one of the d folders, since contents come before their
    // folder.
    QVERIFY(recorder.reports.front().path.startsWith('d'));
}

void TestScanEngine::unreadableFoldersDoNotEndTheWalk_data()
{
    QTest::addColumn<int>("levels"); // of 250-byte names between the root and the twelve folders
    QTest::addColumn<QByteArrayList>("locked");
    QTest::newRow("one of twelve beside the root") << 0 << QByteArrayList{"s05"};
    QTest::newRow("two of twelve, each named") << 0 << QByteArrayList{"s00", "s09"};
    // Twenty 251-byte levels make the locked folder's path longer than any system call takes, so
    // its message must show it shortened.
    QTest::newRow("past the longest path a system call takes") << 20 << QByteArrayList{"s11"};
}

void TestScanEngine::unreadableFoldersDoNotEndTheWalk()
{
    QFETCH(int, levels);
    QFETCH(QByteArrayList, locked);
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray link(250, 'n');
    // With levels, makeChain builds a chain owned by kNobody and answers its deepest folder;
    // without them, the root itself is opened.
    const int deepest = levels ? DeepChains::makeChain(root, link, levels, kNobody)
                               : ::open(root.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(deepest >= 0);
    // parent is the absolute path of the twelve folders' parent, and base is the same place as a
    // prefix relative to the root, matching Recorder's paths.
    QByteArray parent = root;
    for (int i = 0; i < levels; ++i)
        parent += '/' + link;
    QByteArray base;
    for (int i = 0; i < levels; ++i)
        base += link + '/';
    // Twelve folders with a file each; the locked ones are root's, mode 0:
    // nobody may not enter them.
    for (int i = 0; i < 12; ++i) {
        // Zero-padded, s00 to s11, to match the names in the rows.
        const QByteArray name = QByteArray("s") + (i < 10 ? "0" : "") + QByteArray::number(i);
        QVERIFY(::mkdirat(deepest, name.constData(), 0755) == 0);
        const int file = ::openat(deepest, (name + "/f.txt").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(file >= 0);
        ::close(file);
        if (locked.contains(name)) {
            // Mode 0 and still owned by root: the unprivileged child sees the name but cannot
            // enter.
            QVERIFY(::fchmodat(deepest, name.constData(), 0, 0) == 0);
        } else {
            // Handing the rest to nobody needs root; run as an ordinary user the call may fail,
            // and the folders stay that user's own.
            QVERIFY(::fchownat(deepest, name.constData(), kNobody, kNobody, 0) == 0 || ::geteuid() != 0);
            QVERIFY(::fchownat(deepest, (name + "/f.txt").constData(), kNobody, kNobody, 0) == 0 || ::geteuid() != 0);
        }
    }
    ::close(deepest);
    ::chown(root.constData(), kNobody, kNobody);
    // The root was handed to nobody just above, unchecked, so the child may enter it. The guard
    // first gives the locked folders their mode back, or removal could not enter them.
    const auto cleanup = qScopeGuard([&] {
        for (const QByteArray &name : locked)
            ::chmod((parent + '/' + name).constData(), 0755);
        DeepChains::removeChain(root, link);
    });

    // In a child without root's powers; the exit code carries the findings.
    const int outcome = runUnprivileged([&] {
        Recorder recorder(root);
        double total = 0.0;
        // Each failed check answers its own code from 1 to 8, so a nonzero outcome tells which
        // one.
        if (!walkWhole(root, recorder, total))
            return 1;
        // Every other folder's file was found; each locked folder was
        // reported once, as a folder whose content is unknown, never empty.
        for (int i = 0; i < 12; ++i) {
            const QByteArray name = QByteArray("s") + (i < 10 ? "0" : "") + QByteArray::number(i);
            const auto found = [&](const QByteArray &path) {
                return std::count_if(recorder.reports.begin(), recorder.reports.end(),
                                     [&](const Report &r) { return r.path == base + path; });
            };
            if (found(name) != 1 || found(name + "/f.txt") != (locked.contains(name) ? 0 : 1))
                return 2;
            if (locked.contains(name)) {
                const auto report = std::find_if(recorder.reports.begin(), recorder.reports.end(),
                                                 [&](const Report &r) { return r.path == base + name; });
                // depth is levels + 1: one per chain level and one for the folder itself.
                if (!report->isFolder || report->isEmptyFolder || report->depth != levels + 1)
                    return 3;
            }
        }
        // Each locked folder is named, with its full path and the reason.
        if (recorder.unreadable.size() != std::size_t(locked.size()))
            return 4;
        for (const FileOpResult &failure : recorder.unreadable) {
            // The reason must be EACCES, the last name one of the locked ones, and the path the
            // full absolute path under parent.
            if (failure.errorCode != EACCES || !locked.contains(failure.path.mid(failure.path.lastIndexOf('/') + 1))
                || failure.path != parent + failure.path.mid(failure.path.lastIndexOf('/')))
                return 5;
            // The message names the folder, shortened in the middle when it is long.
            const QByteArray message = failure.message.toUtf8();
            // kShownPathBytes + 100 bounds the message: the shortened path plus the surrounding
            // words. The path's last three bytes must survive the shortening.
            if (message.size() > SafeText::kShownPathBytes + 100 || !message.contains(failure.path.right(3)))
                return 6;
            // With twenty long levels the path is too long to show whole, so the three-byte dots
            // must appear.
            if (levels && !message.contains("\xe2\x80\xa6"))
                return 7;
        }
        // The locked folders' shares count as leaves': the root ends at 1.0.
        if (recorder.reports.back().path != QByteArray() || !qFuzzyCompare(recorder.reports.back().progress, 1.0)
            || !qFuzzyCompare(total, 1.0))
            return 8;
        return 0;
    });
    QCOMPARE(outcome, 0);
}

void TestScanEngine::itemsGoneDuringTheWalkAreLeftOut()
{
    // Folders and a file removed after the walk listed the root and before it
    // reached them: the walk goes on with the rest, and what is gone is
    // neither reported nor named as unreadable.
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    buildTree(root, {"a/", "a/x", "b/", "b/y", "c/", "c/z", "d/", "d/w", "gone.txt"});

    ScanEngine engine;
    Recorder recorder(root);
    engine.setListener(&recorder);
    QList<QByteArray> removed;
    // The body runs only once, on the first report.
    recorder.onReport = [&](const Report &) {
        if (!removed.isEmpty())
            return;
        // Whatever the listing order, everything but the first item's folder goes.
        const QByteArray first = recorder.reports.front().path.split('/').front();
        for (const QByteArray name : {"a", "b", "c", "d", "gone.txt"}) {
            if (name == first)
                continue;
            QVERIFY(FileOperations::removePath(root + '/' + name).ok());
            removed << name;
        }
    };
    std::atomic<bool> stop{false};
    double total = 0.0;
    FileOpResult error;
    QVERIFY2(engine.scanFor(root, total, 1.0, stop, &error), qPrintable(error.message));
    QCOMPARE(removed.size(), 4);
    QVERIFY(recorder.unreadable.empty());
    for (const Report &report : recorder.reports)
        for (const QByteArray &name : removed)
            QVERIFY2(report.path != name && !report.path.startsWith(name + '/'), report.path.constData());
    QCOMPARE(recorder.reports.back().path, QByteArray());
    // Vanished entries' shares still count, so total reaches 1.0.
    QVERIFY(qFuzzyCompare(total, 1.0));
}

void TestScanEngine::entriesOfAFolderThatCannotBeSearchedAreNamed()
{
    // "listed" may be read but not searched (r--): its names are known, what
    // they are is not. Each is named as unread; none is reported as an item
    // of unknown type, size and identity, and the walk goes on beside them.
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    buildTree(root, {"listed/", "listed/a.txt", "listed/sub/", "listed/sub/b.txt", "ok/", "ok/f.txt"});
    // chownTree hands the tree to nobody, so only listed's missing search bit stands in the
    // child's way.
    chownTree(root, kNobody);
    QVERIFY(::chmod((root + "/listed").constData(), 0444) == 0);
    // The search bit is restored so the temporary folder can be removed.
    const auto unlock = qScopeGuard([&] { ::chmod((root + "/listed").constData(), 0755); });

    const int outcome = runUnprivileged([&] {
        Recorder recorder(root);
        double total = 0.0;
        if (!walkWhole(root, recorder, total))
            return 1;
        QList<QByteArray> paths = recorder.paths();
        std::sort(paths.begin(), paths.end());
        // listed/sub/b.txt is never reached, because sub itself could not be examined.
        if (paths != QList<QByteArray>{"", "listed", "ok", "ok/f.txt"})
            return 2;
        QList<QByteArray> named;
        for (const FileOpResult &failure : recorder.unexamined) {
            // The message must carry the last five bytes of the failing path.
            if (failure.errorCode != EACCES || !failure.message.contains(QFile::decodeName(failure.path.right(5))))
                return 3;
            named << failure.path;
        }
        std::sort(named.begin(), named.end());
        // a.txt and sub are named through didFailToRead; nothing goes through
        // didFindUnreadableFolder.
        if (named != QList<QByteArray>{root + "/listed/a.txt", root + "/listed/sub"} || !recorder.unreadable.empty())
            return 4;
        // Unexamined entries' shares still count towards 1.0.
        return qFuzzyCompare(total, 1.0) ? 0 : 5;
    });
    QCOMPARE(outcome, 0);
}

void TestScanEngine::deepChainOnASmallStack()
{
    // Deeper than any call stack of one frame per level fits in 256 KB, and
    // than the longest path a system call takes.
    constexpr int kLevels = 20000;
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const int deepest = DeepChains::makeChain(root, "d", kLevels);
    QVERIFY(deepest >= 0);
    // The bottom file is made through the deepest descriptor, since its path is too long to name.
    QVERIFY(::close(::openat(deepest, "bottom.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) == 0);
    ::close(deepest);
    const auto cleanup = qScopeGuard([&] { QVERIFY(DeepChains::removeChain(root, "d")); });

    Counter counter;
    bool ok = false;
    double total = 0.0;
    // Engine, listener calls and the whole walk run on that thread; ok and total are read only
    // after it has been joined.
    QVERIFY(runOnSmallStack(256 * 1024, [&] {
        ScanEngine engine;
        engine.setListener(&counter);
        std::atomic<bool> stop{false};
        ok = engine.scanFor(root, total, 1.0, stop);
    }));
    QVERIFY(ok);
    QCOMPARE(counter.items, kLevels + 2); // every level, the file at the bottom, the root
    // Every level and the root are folders.
    QCOMPARE(counter.folders, kLevels + 1);
    // The bottom file sits one below the deepest level.
    QCOMPARE(counter.maxDepth, kLevels + 1);
    // lastDepth 0: the root is the last report.
    QCOMPARE(counter.lastDepth, 0);
    QVERIFY(counter.longestPath > PATH_MAX);
    QVERIFY(qFuzzyCompare(total, 1.0));
}

void TestScanEngine::deeperThanTheDescriptorLimit()
{
    constexpr int kLevels = 300;
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const int deepest = DeepChains::makeChain(root, "d", kLevels, kNobody);
    QVERIFY(deepest >= 0);
    ::close(deepest);
    ::chown(root.constData(), kNobody, kNobody);
    const auto cleanup = qScopeGuard([&] { QVERIFY(DeepChains::removeChain(root, "d")); });

    // In a child whose process may hold far fewer descriptors than the tree is deep.
    const int outcome = runUnprivileged([&] {
        // Soft and hard limits are both 24, so the unprivileged child cannot raise them back.
        const rlimit limit{24, 24};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 1;
        ScanEngine engine;
#if defined(__SANITIZE_THREAD__)
        // Instrumented, the walk waits long enough on each listing to start
        // reading ahead, and ThreadSanitizer cannot follow threads made in a
        // forked child; the read-ahead's descriptors are tested in process.
        engine.setReadAhead(ScanEngine::ReadAhead::Never);
#endif
        Counter counter;
        engine.setListener(&counter);
        std::atomic<bool> stop{false};
        double total = 0.0;
        FileOpResult error;
        if (!engine.scanFor(root, total, 1.0, stop, &error)) {
            qWarning("%s", qPrintable(error.message));
            return 2;
        }
        // 300 levels and the root, with the root last.
        return counter.items == kLevels + 1 && counter.lastDepth == 0 ? 0 : 3;
    });
    QCOMPARE(outcome, 0);
}

void TestScanEngine::folderMovedDuringTheWalkIsFoundAgain_data()
{
    QTest::addColumn<int>("readAhead");
    QTest::newRow("walk as it goes") << int(ScanEngine::ReadAhead::WhenWaiting);
    QTest::newRow("tree read ahead") << int(ScanEngine::ReadAhead::Always);
}

void TestScanEngine::folderMovedDuringTheWalkIsFoundAgain()
{
    QFETCH(int, readAhead);
    // Deeper than the folders the walk holds open, so it climbs back through
    // "..": a level moved away meanwhile has another "..", and the walk finds
    // the folder it left by name from the root instead.
    constexpr int kLevels = 100;
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const int deepest = DeepChains::makeChain(root, "d", kLevels);
    QVERIFY(deepest >= 0);
    ::close(deepest);
    QByteArray moved = root; // a level long closed when the walk is at the bottom
    for (int i = 0; i < 10; ++i)
        moved += "/d";
    QVERIFY(makeDir(root + "/elsewhere"));
    const auto cleanup = qScopeGuard([&] {
        QVERIFY(DeepChains::removeChain(root, "d"));
        // The moved part now lives under elsewhere, so both chains are removed.
        QVERIFY(DeepChains::removeChain(root + "/elsewhere", "d"));
    });

    ScanEngine engine;
    engine.setReadAhead(ScanEngine::ReadAhead(readAhead));
    // Counter never hears from the engine: mover replaces it as listener below and tallies into it
    // by hand.
    Counter counter;
    engine.setListener(&counter);
    std::atomic<bool> stop{false};
    double total = 0.0;
    bool renamed = false;
    Recorder mover(root);
    mover.onReport = [&](const Report &report) {
        // Depth kLevels is the bottom folder, the first report; moving level ten then leaves the
        // walk's way back through .. pointing elsewhere.
        if (report.depth == kLevels)
            renamed = ::rename(moved.constData(), (root + "/elsewhere/d").constData()) == 0;
        // Empty arguments: only the count matters.
        counter.pathFound({}, {}, false, false, 0, 0.0);
    };
    engine.setListener(&mover);
    FileOpResult error;
    QVERIFY2(engine.scanFor(root, total, 1.0, stop, &error), qPrintable(error.message));
    QVERIFY(renamed);
    QCOMPARE(counter.items, kLevels + 1 + 1); // the levels, the root, and "elsewhere"
    // The root still ends the walk.
    QCOMPARE(mover.reports.back().path, QByteArray());
}

namespace {

// Builds one of the trees the reading ahead is compared on; answers the
// exclusions that go with it.
Exclusions buildShape(const QByteArray &root, const QByteArray &shape)
{
    if (shape == "wide folders") {
        // More entries per folder than one thread reads in a row.
        for (int i = 0; i < 12; ++i) {
            // Twelve folders, each with 300 files sized 0 to 299 bytes and two subfolders of five
            // 1-byte files.
            const QByteArray folder = root + "/f" + QByteArray::number(i);
            makeDir(folder);
            for (int j = 0; j < 300; ++j)
                writeFile(folder + "/x" + QByteArray::number(j), j);
            for (int k = 0; k < 2; ++k) {
                makeDir(folder + "/sub" + QByteArray::number(k));
                for (int j = 0; j < 5; ++j)
                    writeFile(folder + "/sub" + QByteArray::number(k) + "/y" + QByteArray::number(j), 1);
            }
        }
        return {};
    }
    // Links to a folder and to its parent, an excluded folder, *.part names and an empty folder
    // holding an empty folder.
    buildTree(root, {"A/", "A/x", "A/B/", "A/B/y.part", "A/B/z", "A/up->..", "linked->A", "Skip/", "Skip/w",
                     "Empty/", "Empty/Inner/", "top.part", "top"});
    // Skip is excluded by its absolute path, *.part by name pattern.
    return Exclusions({QFile::decodeName(root + "/Skip")}, {QStringLiteral("*.part")});
}

// Walks root with the reading ahead as mode says, raising the stop at the
// report stopAt (counted from 1) unless it is 0.
std::vector<Report> walkWith(const QByteArray &root, const Exclusions &exclusions, ScanEngine::ReadAhead mode,
                             std::size_t stopAt, std::size_t &unexamined)
{
    ScanEngine engine;
    engine.setExclusions(exclusions);
    engine.setReadAhead(mode);
    Recorder recorder(root);
    engine.setListener(&recorder);
    std::atomic<bool> stop{false};
    recorder.onReport = [&](const Report &) {
        // reports.size() is at least 1 here, so stopAt 0 never raises the flag.
        if (recorder.reports.size() == stopAt)
            stop = true;
    };
    double total = 0.0;
    if (!engine.scanFor(root, total, 1.0, stop))
        return {};
    unexamined = recorder.unexamined.size();
    return recorder.reports;
}

// The entries of folder, each ended by a zero byte, as a listing gives them.
std::string namesIn(const QByteArray &folder)
{
    std::string names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        // strlen + 1 takes each name's terminating zero along as its separator.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(entry->d_name, std::strlen(entry->d_name) + 1);
    }
    ::closedir(dir);
    return names;
}

} // namespace

void TestScanEngine::readingAheadChangesNothingReported_data()
{
    QTest::addColumn<QByteArray>("shape");
    QTest::addColumn<int>("stopAt");
    QTest::newRow("wide folders") << QByteArray("wide folders") << 0;
    QTest::newRow("links, exclusions, empty folders") << QByteArray("mixed") << 0;
    // Each wide folder yields 313 reports: 300 files, two subfolders of five plus themselves, and
    // itself. 700 falls after 626, in the third folder.
    QTest::newRow("stopped inside the third folder") << QByteArray("wide folders") << 700;
}

void TestScanEngine::readingAheadChangesNothingReported()
{
    QFETCH(QByteArray, shape);
    QFETCH(int, stopAt);
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const Exclusions exclusions = buildShape(root, shape);

    std::size_t aloneUnexamined = 0;
    std::size_t aheadUnexamined = 0;
    // The same tree is walked without and then with reading ahead; every field of every report
    // must match, in order.
    const std::vector<Report> alone =
        walkWith(root, exclusions, ScanEngine::ReadAhead::Never, std::size_t(stopAt), aloneUnexamined);
    const std::vector<Report> ahead =
        walkWith(root, exclusions, ScanEngine::ReadAhead::Always, std::size_t(stopAt), aheadUnexamined);
    QVERIFY(!alone.empty());
    QCOMPARE(ahead.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
        QCOMPARE(ahead[i].path, alone[i].path);
        QCOMPARE(ahead[i].progress, alone[i].progress); // the same sums in the same order
        QCOMPARE(ahead[i].isFolder, alone[i].isFolder);
        QCOMPARE(ahead[i].isEmptyFolder, alone[i].isEmptyFolder);
        QCOMPARE(ahead[i].depth, alone[i].depth);
    }
    QCOMPARE(aheadUnexamined, aloneUnexamined);
    // A stopped walk reports exactly up to the report that raised the flag.
    if (stopAt > 0)
        QCOMPARE(alone.size(), std::size_t(stopAt));
}

void TestScanEngine::readingAheadGoesOnlyWhereTheWalkGoes_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QByteArray>("excludedFolder"); // relative to the root
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QByteArray>("skipped"); // relative to the root
    QTest::addColumn<int>("foldersListed");
    QTest::addColumn<int>("statusesTaken");

    // Root names A, link and B take 3 statuses; listing A adds x, and listing B adds up and root.
    // That makes 6 statuses and 2 folders, with no link followed.
    QTest::newRow("links to folders are leaves")
        << QList<QByteArray>{"A/", "A/x", "link->A", "B/", "B/up->..", "B/root->/"} << QByteArray() << QString()
        << QByteArray() << 2 << 6;
    // z.part and C.part are never statted; A is, and listing it statts only y: 2 statuses, 1
    // folder.
    QTest::newRow("excluded names are never read")
        << QList<QByteArray>{"A/", "A/x.part", "A/y", "z.part", "C.part/", "C.part/w"} << QByteArray()
        << QStringLiteral("*.part") << QByteArray() << 1 << 2;
    // Skip is statted as a root entry but not listed: A, Skip, then x make 3.
    QTest::newRow("excluded folders are not listed")
        << QList<QByteArray>{"A/", "A/x", "Skip/", "Skip/y", "Skip/Deeper/", "Skip/Deeper/z"}
        << QByteArray("Skip") << QString() << QByteArray() << 1 << 3;
    // Only root/Library is skipped, while A/Library, the same name elsewhere, is listed: 2
    // folders, 4 statuses.
    QTest::newRow("the skipped folder is not listed")
        << QList<QByteArray>{"Library/", "Library/x", "A/", "A/Library/", "A/Library/y"} << QByteArray()
        << QString() << QByteArray("Library") << 2 << 4;
}

void TestScanEngine::readingAheadGoesOnlyWhereTheWalkGoes()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QByteArray, excludedFolder);
    QFETCH(QString, pattern);
    QFETCH(QByteArray, skipped);
    QFETCH(int, foldersListed);
    QFETCH(int, statusesTaken);
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    buildTree(root, entries);
    const Exclusions exclusions(excludedFolder.isEmpty() ? QStringList()
                                                         : QStringList{QFile::decodeName(root + '/' + excludedFolder)},
                                pattern.isEmpty() ? QStringList() : QStringList{pattern});

    const int rootFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(rootFd >= 0);
    std::atomic<bool> stop{false};
    // The reading ahead gets the root descriptor and path, the root's device, the exclusions, the
    // one path to skip and the shared stop flag.
    ScanReadAhead readAhead(rootFd, root.toStdString(), ItemStatus::ofOpen(rootFd).device, exclusions,
                            skipped.isEmpty() ? std::string() : (root + '/' + skipped).toStdString(), stop);
    ::close(rootFd); // it holds its own
    // The root's listing is queued under the empty relative path; start sets the reading going and
    // finish waits for it to end.
    readAhead.queue({}, namesIn(root));
    readAhead.start();
    readAhead.finish();
    QCOMPARE(int(readAhead.foldersListed()), foldersListed);
    QCOMPARE(int(readAhead.statusesTaken()), statusesTaken);
}

void TestScanEngine::readingAheadKeepsAccessTimes_data()
{
    QTest::addColumn<bool>("asAnotherUser");
    QTest::addColumn<int>("foldersListed");
    QTest::newRow("the user's own folders") << false << 2;
    QTest::newRow("folders of another owner") << true << 0;
}

void TestScanEngine::readingAheadKeepsAccessTimes()
{
    // The walk takes a folder's status before it lists it: had the folder been
    // listed ahead of it, it would see the time of that listing as the
    // folder's last use.
    QFETCH(bool, asAnotherUser);
    QFETCH(int, foldersListed);
    if (asAnotherUser && ::geteuid() != 0)
        QSKIP("needs root to have folders of another owner");
#if defined(__SANITIZE_THREAD__)
    if (asAnotherUser)
        QSKIP("ThreadSanitizer cannot follow threads made in a forked child");
#endif
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    // The child run as nobody must be able to enter the temporary folder.
    QVERIFY(::chmod(root.constData(), 0755) == 0);
    buildTree(root, {"A/", "A/x", "A/B/", "A/B/y", "z"});
    // Three days back: under relatime an access time older than a day is updated by any listing,
    // so a stray listing would show.
    const timespec daysAgo{::time(nullptr) - 3 * 86400, 0};
    const timespec times[2] = {daysAgo, daysAgo};
    for (const char *folder : {"/A/B", "/A"})
        QVERIFY(::utimensat(AT_FDCWD, (root + folder).constData(), times, 0) == 0);

    const auto readAll = [&] {
        const int rootFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (rootFd < 0)
            return -1;
        std::atomic<bool> stop{false};
        ScanReadAhead readAhead(rootFd, root.toStdString(), ItemStatus::ofOpen(rootFd).device, {}, {}, stop);
        ::close(rootFd);
        readAhead.queue({}, namesIn(root));
        readAhead.start();
        readAhead.finish();
        return int(readAhead.foldersListed());
    };
    // Another owner's folders are not listed ahead at all; the user's own two are, and still their
    // times stay.
    QCOMPARE(asAnotherUser ? runUnprivileged(readAll) : readAll(), foldersListed);
    for (const char *folder : {"/A/B", "/A"}) {
        struct stat status;
        QVERIFY(::stat((root + folder).constData(), &status) == 0);
        // Only seconds are compared, since the times were set on a whole second.
        QCOMPARE(qint64(status.st_atim.tv_sec), qint64(daysAgo.tv_sec));
    }
}

void TestScanEngine::readingAheadStopsWithTheWalk()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    buildTree(root, {"A/", "A/x", "B/", "B/y", "z"});
    const int rootFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(rootFd >= 0);
    const auto closeRoot = qScopeGuard([&] { ::close(rootFd); });

    // Raised before start: the reading ahead must do no work at all.
    std::atomic<bool> stop{true};
    ScanReadAhead readAhead(rootFd, root.toStdString(), ItemStatus::ofOpen(rootFd).device, {}, {}, stop);
    readAhead.queue({}, namesIn(root));
    readAhead.start();
    readAhead.finish();
    QCOMPARE(readAhead.statusesTaken(), quint64(0));
    QCOMPARE(readAhead.foldersListed(), quint64(0));
}

void TestScanEngine::readingAheadGivesItsDescriptorsToTheWalk()
{
    // Three descriptors are all the walk needs below the first level (the root,
    // the folder it is in, the one it opens) and all the process may have: the
    // one the reading ahead holds on the root must be given back, not cost a
    // folder reported unreadable.
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    buildTree(root, {"d/", "d/d/", "d/d/d/", "d/d/d/d/", "d/d/d/d/f", "d/e", "g"});

    // In this process, so that the threads reading ahead are watched by the
    // sanitizers too; the limit goes back up however the test ends.
    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &before) == 0);
    // dup answers the lowest free descriptor; closed again, it is the first the walk will get.
    const int firstFree = ::dup(0);
    QVERIFY(firstFree >= 0);
    ::close(firstFree);
    // All three from firstFree on must be free, so the limit below leaves exactly three for the
    // walk.
    for (int fd = firstFree; fd < firstFree + 3; ++fd)
        QVERIFY(::fcntl(fd, F_GETFD) < 0);
    ScanEngine engine;
    engine.setReadAhead(ScanEngine::ReadAhead::Always);
    Counter counter;
    engine.setListener(&counter);
    std::atomic<bool> stop{false};
    double total = 0.0;
    bool walked = false;
    {
        // The soft limit is firstFree + 3 and the hard limit is unchanged, so the guard can raise
        // it again.
        const rlimit tight{rlim_t(firstFree + 3), before.rlim_max};
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &tight) == 0);
        const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &before); });
        walked = engine.scanFor(root, total, 1.0, stop);
    }
    QVERIFY(walked);
    // Four d levels, f, e, g and the root make 8 items, 5 of them folders.
    QCOMPARE(counter.items, 8);
    QCOMPARE(counter.folders, 5);
}

void TestScanEngine::mountPointsAreLeaves_data()
{
    QTest::addColumn<bool>("bind"); // a bind mount of a folder of the same file system
    QTest::newRow("another file system") << false;
    QTest::newRow("the same file system mounted again") << true;
}

void TestScanEngine::mountPointsAreLeaves()
{
    QFETCH(bool, bind);
    if (::geteuid() != 0)
        QSKIP("mounting needs root");
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    buildTree(root, {"kept/", "kept/inside.txt", "mnt/", "f"});
    const QByteArray mountPoint = root + "/mnt";
    // MS_BIND shows kept again at mnt on the same device; the tmpfs case gives mnt a device of its
    // own.
    const int mounted = bind ? ::mount((root + "/kept").constData(), mountPoint.constData(), nullptr, MS_BIND, nullptr)
                             : ::mount("tarnwick-test", mountPoint.constData(), "tmpfs", 0, "size=1m");
    if (mounted != 0)
        QSKIP("cannot mount here");
    const auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });
    if (!bind)
        QVERIFY(writeFile(mountPoint + "/inside.txt", 10));

    ScanEngine engine;
    Recorder recorder(root);
    engine.setListener(&recorder);
    std::atomic<bool> stop{false};
    double total = 0.0;
    QVERIFY(engine.scanFor(root, total, 1.0, stop));

    QList<QByteArray> paths = recorder.paths();
    std::sort(paths.begin(), paths.end());
    // kept/inside.txt appears once; nothing under mnt is walked in either case.
    QCOMPARE(paths, (QList<QByteArray>{"", "f", "kept", "kept/inside.txt", "mnt"}));
    const auto mnt = std::find_if(recorder.reports.begin(), recorder.reports.end(),
                                  [](const Report &r) { return r.path == "mnt"; });
    QVERIFY(mnt->isFolder);
    QVERIFY(!mnt->isEmptyFolder); // its content is not known, so never "empty"
    QVERIFY(qFuzzyCompare(total, 1.0));
}

void TestScanEngine::rootThatIsALinkIsTheFolderItNames()
{
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    buildTree(base, {"target/", "target/a.txt", "target/sub/", "link->target"});
    const QByteArray root = base + "/link";
    ScanEngine engine;
    Recorder recorder(root);
    engine.setListener(&recorder);
    std::atomic<bool> stop{false};
    double total = 0.0;
    QVERIFY(engine.scanFor(root, total, 1.0, stop));
    QList<QByteArray> paths = recorder.paths();
    std::sort(paths.begin(), paths.end());
    // Paths are relative to the link, yet they name target's contents.
    QCOMPARE(paths, (QList<QByteArray>{"", "a.txt", "sub"}));
    QVERIFY(recorder.reports.back().isFolder);
}

void TestScanEngine::missingRootIsAnError()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path()) + "/gone";
    ScanEngine engine;
    Recorder recorder(root);
    engine.setListener(&recorder);
    std::atomic<bool> stop{false};
    double total = 0.0;
    FileOpResult error;
    QVERIFY(!engine.scanFor(root, total, 1.0, stop, &error));
    QCOMPARE(error.errorCode, ENOENT);
    QVERIFY(recorder.reports.empty());
}

void TestScanEngine::rootThatIsAFileIsOneLeaf()
{
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.path()) + "/single.txt";
    QVERIFY(writeFile(file, 5));
    ScanEngine engine;
    Recorder recorder(file);
    engine.setListener(&recorder);
    std::atomic<bool> stop{false};
    // Starting at 0.25 with a share of 0.5, the lone file is reported at 0.25 + 0.5 = 0.75.
    double total = 0.25;
    QVERIFY(engine.scanFor(file, total, 0.5, stop));
    QCOMPARE(recorder.reports.size(), std::size_t(1));
    QCOMPARE(recorder.reports[0].progress, 0.75);
    QVERIFY(!recorder.reports[0].isFolder);
}

void TestScanEngine::symbolicLinksAreLeaves()
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(writeFile(QFile::encodeName(outside.path()) + "/elsewhere", 10));
    // loop points at sub's parent and self at sub, out leaves the tree and dangling names nothing.
    // None of them is followed.
    buildTree(root, {"sub/", "sub/loop->..", "sub/self->.", "out->" + QFile::encodeName(outside.path()),
                     "dangling->nowhere"});

    ScanEngine engine;
    Recorder recorder(root);
    engine.setListener(&recorder);
    std::atomic<bool> stop{false};
    double total = 0.0;
    QVERIFY(engine.scanFor(root, total, 1.0, stop));

    QList<QByteArray> paths = recorder.paths();
    std::sort(paths.begin(), paths.end());
    QCOMPARE(paths, (QList<QByteArray>{"", "dangling", "out", "sub", "sub/loop", "sub/self"}));
    // Only the root and sub are folders; every link, whatever it names, is reported as a
    // non-folder.
    for (const Report &r : recorder.reports)
        if (r.path != "" && r.path != "sub")
            QVERIFY2(!r.isFolder, r.path.constData());
}

void TestScanEngine::oddNamesKeepTheirBytes()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray latin1 = "caf\xe9.txt";  // not UTF-8
    const QByteArray broken = "\xff\xfe dir"; // not UTF-8 either
    QVERIFY(writeFile(root + '/' + latin1, 3));
    QVERIFY(makeDir(root + '/' + broken));
    // A name with leading spaces, a tab and a newline, inside the folder whose name is not UTF-8.
    QVERIFY(writeFile(root + '/' + broken + "/ \t spaced \n name", 3));

    ScanEngine engine;
    Recorder recorder(root);
    engine.setListener(&recorder);
    std::atomic<bool> stop{false};
    double total = 0.0;
    QVERIFY(engine.scanFor(root, total, 1.0, stop));
    QList<QByteArray> paths = recorder.paths();
    std::sort(paths.begin(), paths.end());
    QList<QByteArray> expected{"", latin1, broken, broken + "/ \t spaced \n name"};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(paths, expected);
    // Each reported path, joined back to the root, names an existing item, so no byte was changed
    // on the way.
    for (const Report &r : recorder.reports)
        QVERIFY(exists(r.path.isEmpty() ? root : root + '/' + r.path));
    // QDir cannot remove names it cannot decode; the project's own removal can.
    QVERIFY(FileOperations::removePath(root).ok());
}

void TestScanEngine::noListenerIsFine()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    buildTree(root, {"a", "b/", "b/c"});
    ScanEngine engine;
    std::atomic<bool> stop{false};
    double total = 0.0;
    QVERIFY(engine.scanFor(root, total, 1.0, stop));
    // The shares still add up to 1.0 with no one listening.
    QVERIFY(qFuzzyCompare(total, 1.0));
}

QTEST_GUILESS_MAIN(TestScanEngine)
#include "tst_scanengine.moc"
