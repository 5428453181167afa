/*
 * Checks ItemMeasurements::datesInfoAddFor, which takes an ItemStatus and a current time and
 * returns the two dates a record shows. The single data-driven test fills a status by hand,
 * covering birth time present or absent, times at and before the epoch, and a failed status.
 */
#include "scan/ItemMeasurements.h"

#include <QTest>

using namespace tarnwick;

namespace {

// A fixed current time, which a failed status must return for both dates.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

// Builds a UTC moment from milliseconds since the epoch.
QDateTime at(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

// The two dates a record gets from the status its scan took.
class TestItemDates : public QObject
{
    Q_OBJECT

private slots:
    void datesFromTheStatus_data();
    void datesFromTheStatus();
};

void TestItemDates::datesFromTheStatus_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("hasBirthTime");
    QTest::addColumn<qint64>("btimeMs");
    QTest::addColumn<qint64>("atimeMs");
    QTest::addColumn<qint64>("mtimeMs");
    QTest::addColumn<QDateTime>("first");  // date added, else content created
    QTest::addColumn<QDateTime>("second"); // date added, else last used
    // With a birth time, both dates are that time, and at zero too: the flag decides, not the
    // value.
    QTest::newRow("birth time") << true << true << qint64(5000) << qint64(7000) << qint64(6000) << at(5000) << at(5000);
    QTest::newRow("birth time at the epoch") << true << true << qint64(0) << qint64(7000) << qint64(6000) << at(0)
                                             << at(0);
    // Without one, the first date is the modification time and the second the access time.
    QTest::newRow("no birth time") << true << false << qint64(0) << qint64(7000) << qint64(6000) << at(6000)
                                   << at(7000);
    QTest::newRow("no birth time, the others at the epoch")
        << true << false << qint64(0) << qint64(0) << qint64(0) << at(0) << at(0);
    // Times before the epoch pass through unchanged.
    QTest::newRow("before the epoch") << true << false << qint64(0) << qint64(-86400000) << qint64(-1000) << at(-1000)
                                      << at(-86400000);
    // A failed status gives the current time for both dates, whatever the other fields hold.
    QTest::newRow("no status") << false << true << qint64(5000) << qint64(7000) << qint64(6000) << kNow << kNow;
}

void TestItemDates::datesFromTheStatus()
{
    QFETCH(bool, ok);
    QFETCH(bool, hasBirthTime);
    QFETCH(qint64, btimeMs);
    QFETCH(qint64, atimeMs);
    QFETCH(qint64, mtimeMs);
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, second);
    ItemStatus status;
    // ENOENT marks the status as failed; 0 as read.
    status.error = ok ? 0 : ENOENT;
    status.kind = ItemStatus::Kind::Regular;
    status.hasBirthTime = hasBirthTime;
    status.btimeMs = btimeMs;
    status.atimeMs = atimeMs;
    status.mtimeMs = mtimeMs;
    const auto dates = ItemMeasurements::datesInfoAddFor(status, kNow);
    QCOMPARE(dates.first, first);
    QCOMPARE(dates.second, second);
}

QTEST_GUILESS_MAIN(TestItemDates)
#include "tst_itemdates.moc"
