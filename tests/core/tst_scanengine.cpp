#include "platform/KTFileManager_FileHandle.h"
#include "scan/TWScanEngine.h"

#include "TestSupport.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace TestSupport;

namespace {

struct Report
{
    QByteArray path; // relative to the root; empty for the root itself
    double progress;
    bool isFolder;
    bool isEmptyFolder;
    int depth;
};

// Records what the walk reports, with paths made relative to the root.
class Recorder : public TWScanEngineDelegete
{
public:
    explicit Recorder(const QByteArray &root)
        : m_root(root)
    {
    }

    void updateWithFile(const TWScanItem &item, double progress) override
    {
        QByteArray relative = item.path == m_root ? QByteArray() : item.path.mid(m_root.size() + 1);
        reports.push_back({relative, progress, item.isFolder, item.isEmptyFolder, item.depth});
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

    std::vector<Report> reports;
    std::function<void(const Report &)> onReport;

private:
    QByteArray m_root;
};

// Builds a tree from entries such as "A/", "A/x", "link->target".
void buildTree(const QByteArray &root, const QList<QByteArray> &entries)
{
    for (const QByteArray &entry : entries) {
        const qsizetype arrow = entry.indexOf("->");
        if (arrow > 0) {
            QVERIFY(::symlink(entry.mid(arrow + 2).constData(), (root + '/' + entry.left(arrow)).constData()) == 0);
        } else if (entry.endsWith('/')) {
            QVERIFY(makeDir(root + '/' + entry.chopped(1)));
        } else {
            QVERIFY(writeFile(root + '/' + entry, 10));
        }
    }
}

bool sameProgress(const QList<double> &actual, const QList<double> &expected)
{
    if (actual.size() != expected.size())
        return false;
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
        const QByteArray prefix = reports[i].path.isEmpty() ? QByteArray() : reports[i].path + '/';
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
    void unreadableSubfolderEndsTheWalk();
    void missingRootIsAnError();
    void rootThatIsAFileIsOneLeaf();
    void symbolicLinksAreLeaves();
    void oddNamesKeepTheirBytes();
    void noDelegateIsFine();
};

void TestScanEngine::progressAndOrder_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QList<QByteArray>>("reported");
    // Listing order is the file system's, so a row may hold two progress sequences.
    QTest::addColumn<QList<double>>("progress");
    QTest::addColumn<QList<double>>("progressOtherOrder");

    QTest::newRow("empty root") << QList<QByteArray>{} << QList<QByteArray>{""} << QList<double>{1.0}
                                << QList<double>{1.0};
    QTest::newRow("file and empty folder")
        << QList<QByteArray>{"f", "e/"} << QList<QByteArray>{"f", "e", ""} << QList<double>{0.5, 1.0, 1.0}
        << QList<double>{0.5, 1.0, 1.0};
    QTest::newRow("folder with two files beside a file")
        << QList<QByteArray>{"A/", "A/x", "A/y", "f"} << QList<QByteArray>{"A/x", "A/y", "A", "f", ""}
        << QList<double>{0.25, 0.5, 0.5, 1.0, 1.0} << QList<double>{0.5, 0.75, 1.0, 1.0, 1.0};
    QTest::newRow("hidden files are items")
        << QList<QByteArray>{".DS_Store", ".hidden/", ".hidden/.x"} << QList<QByteArray>{".DS_Store", ".hidden/.x", ".hidden", ""}
        << QList<double>{0.5, 1.0, 1.0, 1.0} << QList<double>{0.5, 0.5, 1.0, 1.0};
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

    TWScanEngine engine;
    Recorder recorder(root);
    engine.setDelegete(&recorder);
    double total = 0.0;
    std::atomic<bool> stop{false};
    QVERIFY(engine.scanFor(root, total, 1.0, stop));

    QList<QByteArray> actual = recorder.paths();
    QCOMPARE(actual.last(), QByteArray()); // the root comes last
    std::sort(actual.begin(), actual.end());
    std::sort(reported.begin(), reported.end());
    QCOMPARE(actual, reported);
    verifyPostOrder(recorder.reports);
    QVERIFY2(sameProgress(recorder.progresses(), progress) || sameProgress(recorder.progresses(), progressOtherOrder),
             qPrintable(describe(recorder.progresses())));
    QVERIFY(qFuzzyCompare(total, 1.0));
    QVERIFY(recorder.reports.back().isFolder);
}

void TestScanEngine::stopEndsEveryEnclosingFolder()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    buildTree(root, {"A/", "A/B/", "A/B/x", "A/B/y", "A/B/z", "A/w", "top"});

    TWScanEngine engine;
    Recorder recorder(root);
    engine.setDelegete(&recorder);
    std::atomic<bool> stop{false};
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
    QCOMPARE(std::count_if(paths.begin(), paths.end(), [](const QByteArray &p) { return p.startsWith("A/B/"); }), 1);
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

    TWScanEngine engine;
    Recorder recorder(root);
    engine.setDelegete(&recorder);
    std::atomic<bool> stop{false};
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
    QVERIFY(recorder.reports.front().path.startsWith('d'));
}

void TestScanEngine::unreadableSubfolderEndsTheWalk()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    buildTree(root, {"locked/", "locked/secret", "open/", "open/a"});
    QVERIFY(::chmod((root + "/locked").constData(), 0) == 0);
    QVERIFY(::chmod(root.constData(), 0755) == 0);
    chownTree(root, kNobody);
    ::chown((root + "/locked").constData(), 0, 0); // nobody may not enter it

    // In a child without root's powers; the exit code carries the findings.
    const int outcome = runUnprivileged([&] {
        TWScanEngine engine;
        Recorder recorder(root);
        engine.setDelegete(&recorder);
        std::atomic<bool> stop{false};
        double total = 0.0;
        FileOpResult error;
        if (engine.scanFor(root, total, 1.0, stop, &error))
            return 1;
        if (error.errorCode != EACCES || error.path != root + "/locked")
            return 2;
        for (const Report &r : recorder.reports)
            if (r.path.isEmpty() || r.path == "locked" || r.path.startsWith("locked/"))
                return 3; // neither the root nor the locked folder may be reported
        return 0;
    });
    ::chmod((root + "/locked").constData(), 0755);
    QCOMPARE(outcome, 0);
}

void TestScanEngine::missingRootIsAnError()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path()) + "/gone";
    TWScanEngine engine;
    Recorder recorder(root);
    engine.setDelegete(&recorder);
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
    TWScanEngine engine;
    Recorder recorder(file);
    engine.setDelegete(&recorder);
    std::atomic<bool> stop{false};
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
    buildTree(root, {"sub/", "sub/loop->..", "sub/self->.", "out->" + QFile::encodeName(outside.path()),
                     "dangling->nowhere"});

    TWScanEngine engine;
    Recorder recorder(root);
    engine.setDelegete(&recorder);
    std::atomic<bool> stop{false};
    double total = 0.0;
    QVERIFY(engine.scanFor(root, total, 1.0, stop));

    QList<QByteArray> paths = recorder.paths();
    std::sort(paths.begin(), paths.end());
    QCOMPARE(paths, (QList<QByteArray>{"", "dangling", "out", "sub", "sub/loop", "sub/self"}));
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
    QVERIFY(writeFile(root + '/' + broken + "/ \t spaced \n name", 3));

    TWScanEngine engine;
    Recorder recorder(root);
    engine.setDelegete(&recorder);
    std::atomic<bool> stop{false};
    double total = 0.0;
    QVERIFY(engine.scanFor(root, total, 1.0, stop));
    QList<QByteArray> paths = recorder.paths();
    std::sort(paths.begin(), paths.end());
    QList<QByteArray> expected{"", latin1, broken, broken + "/ \t spaced \n name"};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(paths, expected);
    for (const Report &r : recorder.reports)
        QVERIFY(exists(r.path.isEmpty() ? root : root + '/' + r.path));
    // QDir cannot remove names it cannot decode; the project's own removal can.
    QVERIFY(KTFileManager_FileHandle::removePath(root).ok());
}

void TestScanEngine::noDelegateIsFine()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    buildTree(root, {"a", "b/", "b/c"});
    TWScanEngine engine;
    std::atomic<bool> stop{false};
    double total = 0.0;
    QVERIFY(engine.scanFor(root, total, 1.0, stop));
    QVERIFY(qFuzzyCompare(total, 1.0));
}

QTEST_GUILESS_MAIN(TestScanEngine)
#include "tst_scanengine.moc"
