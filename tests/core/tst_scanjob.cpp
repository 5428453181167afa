#include "scan/TWScanJob.h"
#include "settings/TWStoreObject.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace TestSupport;

namespace
{

QList<QByteArray> namesIn(const KTCategoryObj &category)
{
    QList<QByteArray> names;
    for (const auto &f : category.contents())
        names << f->fileName().toByteArray();
    return names;
}

} // namespace

// The scan job: what it hands over and which rules it placed by.
class TestScanJob : public QObject
{
    Q_OBJECT

private slots:
    void init() { TWStoreObject::set_store(std::make_shared<TWStoreObject>()); }
    void resultHoldsTheSortedTable_data();
    void resultHoldsTheSortedTable();
    void placesByTheThresholdsItWasGiven();
    void stopAndUnreadableRootsAreInTheResult();
    void linkedRootIsTheFolderItNames();
    void progressIsReadableWhileItRuns();
};

void TestScanJob::resultHoldsTheSortedTable_data()
{
    QTest::addColumn<qint64>("sortIndex");
    QTest::addColumn<QList<QByteArray>>("images");
    QTest::newRow("by name") << qint64(0) << QList<QByteArray> { "a.png", "b.png", "c.png" };
    QTest::newRow("by size") << qint64(1) << QList<QByteArray> { "b.png", "c.png", "a.png" };
}

void TestScanJob::resultHoldsTheSortedTable()
{
    QFETCH(qint64, sortIndex);
    QFETCH(QList<QByteArray>, images);
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(writeFile(root + "/c.png", 20000));
    QVERIFY(writeFile(root + "/a.png", 100));
    QVERIFY(writeFile(root + "/b.png", 90000));
    QVERIFY(writeFile(root + "/song.ogg", 100));

    TWScanJob job({ root }, TWScanThresholds {}, sortIndex);
    const std::atomic<bool> isStop { false };
    const TWScanResult result = job.run(isStop);
    QVERIFY(result.table);
    QCOMPARE(result.roots, std::vector<QByteArray> { root });
    QVERIFY(!result.stopped);
    QVERIFY(result.failures.empty());
    QVERIFY(!result.isEmpty());
    QCOMPARE(namesIn(result.table->at(TWCategoryTable::Images)), images);
    QCOMPARE(namesIn(result.table->at(TWCategoryTable::Music)), QList<QByteArray> { "song.ogg" });
    QCOMPARE(job.progress(), 1.0);
    QCOMPARE(result.t_size, job.t_size());
    QCOMPARE(job.runningSize(TWCategoryTable::Images), result.table->at(TWCategoryTable::Images).size());
}

void TestScanJob::placesByTheThresholdsItWasGiven()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(writeFile(root + "/mid.bin", 30000));
    // The shared settings say Large Files from 20 MB; the job was given 10 KB.
    TWScanThresholds thresholds;
    thresholds.miniSize = 10000;
    thresholds.smallerSize = 100;
    TWScanJob job({ root }, thresholds, 0);
    const std::atomic<bool> isStop { false };
    const TWScanResult result = job.run(isStop);
    QCOMPARE(result.table->thresholds(), thresholds);
    QCOMPARE(namesIn(result.table->at(TWCategoryTable::LargeFiles)), QList<QByteArray> { "mid.bin" });
    QVERIFY(result.table->at(TWCategoryTable::SmallFiles).contents().empty());
}

void TestScanJob::stopAndUnreadableRootsAreInTheResult()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(makeDir(root + "/a"));
    QVERIFY(writeFile(root + "/a/one.txt", 10));
    {
        TWScanJob job({ root + "/missing", root + "/a" }, TWScanThresholds {}, 0);
        const std::atomic<bool> isStop { false };
        const TWScanResult result = job.run(isStop);
        QCOMPARE(result.failures.size(), std::size_t(1));
        QCOMPARE(result.failures.front().path, root + "/missing");
        QCOMPARE(namesIn(result.table->at(TWCategoryTable::Other)), QList<QByteArray> { "one.txt" });
    }
    {
        TWScanJob job({ root + "/a" }, TWScanThresholds {}, 0);
        const std::atomic<bool> isStop { true };
        const TWScanResult result = job.run(isStop);
        QVERIFY(result.stopped);
        QVERIFY(result.failures.empty());
    }
}

void TestScanJob::linkedRootIsTheFolderItNames()
{
    // A Downloads folder that is a link to another disk: its content is
    // found, and the folder it names is the root, never one of the items.
    QTemporaryDir home;
    QTemporaryDir disk;
    const QByteArray target = realOf(QFile::encodeName(disk.path()));
    QVERIFY(writeFile(target + "/paper.pdf", 100));
    QVERIFY(makeDir(target + "/unpacked"));
    const QByteArray link = QFile::encodeName(home.path()) + "/Downloads";
    QVERIFY(::symlink(target.constData(), link.constData()) == 0);

    TWScanJob job({ link }, TWScanThresholds {}, 0);
    job.setSkippedReportPath(link);
    const std::atomic<bool> isStop { false };
    const TWScanResult result = job.run(isStop);
    QVERIFY(result.failures.empty());
    QCOMPARE(result.roots, std::vector<QByteArray> { target });
    QCOMPARE(namesIn(result.table->at(TWCategoryTable::PDFDocuments)), QList<QByteArray> { "paper.pdf" });
    QCOMPARE(namesIn(result.table->at(TWCategoryTable::Folders)), QList<QByteArray> { "unpacked" });
    QCOMPARE(job.progress(), 1.0);
}

void TestScanJob::progressIsReadableWhileItRuns()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    for (int d = 0; d < 20; ++d) {
        const QByteArray folder = root + "/d" + QByteArray::number(d);
        QVERIFY(makeDir(folder));
        for (int f = 0; f < 50; ++f)
            QVERIFY(writeFile(folder + "/f" + QByteArray::number(f) + ".jpg", 10));
    }
    TWScanJob job({ root }, TWScanThresholds {}, 0);
    std::atomic<bool> done { false };
    double lastSeen = 0.0;
    bool wentBack = false;
    // A poller on another thread, as the window's timer reads it.
    std::thread poller([&] {
        while (!done.load()) {
            if (job.takeProgressChange()) {
                const double p = job.progress();
                wentBack = wentBack || p < lastSeen;
                lastSeen = p;
                (void)job.runningSize(TWCategoryTable::Images);
            }
        }
    });
    const std::atomic<bool> isStop { false };
    const TWScanResult result = job.run(isStop);
    done.store(true);
    poller.join();
    QVERIFY(!wentBack);
    QCOMPARE(job.progress(), 1.0);
    QCOMPARE(result.table->at(TWCategoryTable::Images).contents().size(), std::size_t(1000));
}

QTEST_GUILESS_MAIN(TestScanJob)
#include "tst_scanjob.moc"
