/*
 * Tests RingProgress, which walks a shown value toward a target in steps of 0.05 when fast or 0.02
 * when slow, passing each step to a callback. drain calls tick by hand instead of letting the
 * timer fire. The tests cover where a walk stops, snapping down when the target lies below the
 * current value, and a new target continuing from the current value. They also check that a reset
 * to zero or below waits for a running walk, that completion runs once per request, and that the
 * timer runs only while walking.
 */
#include "controls/RingProgress.h"

#include <QTimer>
#include <QtTest>

#include <cmath>

using namespace tarnwick;

namespace {

bool near(double a, double b)
{
    // An absolute tolerance, since values such as 0.05 * 3 are not exact in binary.
    return std::abs(a - b) < 1e-9;
}

// Runs the live walk to its end by hand; the event loop never turns.
void drain(RingProgress &controller)
{
    // The guard stops after 1000 ticks, so a walk that never ends fails the comparison instead of
    // hanging the test.
    for (int guard = 0; controller.isWalking() && guard < 1000; ++guard)
        controller.tick();
}

// Values after the start only: steps(0.0, 0.05, 6) gives 0.05 to 0.30, without 0.0.
QList<double> steps(double from, double step, int count)
{
    QList<double> values;
    for (int i = 1; i <= count; ++i)
        values.append(from + step * i);
    return values;
}

} // namespace

class TestRingProgress : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void newTargetContinuesFromCurrent();
    void resetWaitsForRunningWalk();
    void resetWhenIdleIsImmediate();
    void completionRunsOncePerRequest();
    void timerRunsOnlyWhileWalking();
};

// Each row gives the speed, the targets requested in turn, every value shown and the current value
// at the end.
void TestRingProgress::walk_data()
{
    QTest::addColumn<bool>("fast");
    QTest::addColumn<QList<double>>("targets");
    QTest::addColumn<QList<double>>("shown");
    QTest::addColumn<double>("current");

    const QList<double> toPoint32 = steps(0.0, 0.05, 6); // 0.05 ... 0.30
    // The step to 0.35 passes 0.32, so it is stored but not shown.
    QTest::newRow("fast to 0.32 shows 0.05..0.30, stores 0.35") << true << QList<double>{0.32} << toPoint32 << 0.35;
    // A target below the stored 0.35 is shown once and becomes current, with no walk.
    QTest::newRow("then 0.33 snaps down") << true << QList<double>{0.32, 0.33} << (toPoint32 + QList<double>{0.33})
                                          << 0.33;
    QTest::newRow("then 0.10 snaps down") << true << QList<double>{0.32, 0.33, 0.10}
                                          << (toPoint32 + QList<double>{0.33, 0.10}) << 0.10;
    // Slow steps of 0.02 show 0.02 to 0.08; 0.10 passes 0.09 and is only stored.
    QTest::newRow("slow to 0.09") << false << QList<double>{0.09} << steps(0.0, 0.02, 4) << 0.10;
    // Nineteen steps show up to 0.95; the step reaching 1.0 is stored without being shown.
    QTest::newRow("fast to 1.0 stops one step short") << true << QList<double>{1.0} << steps(0.0, 0.05, 19) << 1.0;
    QTest::newRow("1.0 asked again shows 1.0") << true << QList<double>{1.0, 1.0}
                                               << (steps(0.0, 0.05, 19) + QList<double>{1.0}) << 1.0;
    // Nothing caps the walk at 1: 1.00 is shown and 1.05 stored.
    QTest::newRow("target above 1 walks past 1") << true << QList<double>{1.02} << steps(0.0, 0.05, 20) << 1.05;
}

void TestRingProgress::walk()
{
    QFETCH(bool, fast);
    QFETCH(QList<double>, targets);
    QFETCH(QList<double>, shown);
    QFETCH(double, current);

    RingProgress controller;
    QList<double> seen;
    for (double target : targets) {
        controller.animateTo(fast, target, [&seen](double v) { seen.append(v); });
        drain(controller);
    }
    QCOMPARE(seen.size(), shown.size());
    for (qsizetype i = 0; i < seen.size(); ++i)
        QVERIFY2(near(seen.at(i), shown.at(i)), qPrintable(QStringLiteral("step %1: %2 != %3").arg(i).arg(seen.at(i)).arg(shown.at(i))));
    QVERIFY2(std::abs(controller.current() - current) < 1e-6, qPrintable(QString::number(controller.current(), 'g', 17)));
}

void TestRingProgress::newTargetContinuesFromCurrent()
{
    RingProgress controller;
    QList<double> seen;
    int firstDone = 0;
    // animateTo shows the first step at once, so two ticks make three values: 0.05, 0.10, 0.15.
    controller.animateTo(true, 0.5, [&seen](double v) { seen.append(v); }, [&firstDone] { ++firstDone; });
    controller.tick();
    controller.tick();
    QCOMPARE(seen.size(), 3); // the first step shows at once

    controller.animateTo(true, 0.28, [&seen](double v) { seen.append(v); });
    QCOMPARE(firstDone, 1); // the cancelled walk still completes
    drain(controller);
    // The new walk goes on from 0.15 rather than restarting from 0.
    const QList<double> expected = steps(0.0, 0.05, 5); // 0.05 ... 0.25, then 0.30 is past 0.28
    QCOMPARE(seen.size(), expected.size());
    for (qsizetype i = 0; i < seen.size(); ++i)
        QVERIFY(near(seen.at(i), expected.at(i)));
    QCOMPARE(firstDone, 1);
}

void TestRingProgress::resetWaitsForRunningWalk()
{
    RingProgress controller;
    QList<double> seen;
    bool resetDone = false;
    // The reset arrives while the walk to 0.48 has only shown its first step.
    controller.animateTo(true, 0.48, [&seen](double v) { seen.append(v); });
    controller.animateTo(true, 0.0, [&seen](double v) { seen.append(v); }, [&resetDone] { resetDone = true; });
    QVERIFY(controller.hasPendingReset());
    QCOMPARE(seen, QList<double>{0.05});

    controller.tick();
    QVERIFY(!resetDone);
    QVERIFY(near(seen.constLast(), 0.10));
    drain(controller);

    QVERIFY(resetDone);
    QVERIFY(!controller.hasPendingReset());
    QCOMPARE(seen.constLast(), 0.0);
    // 0.45 is the last step shown, as 0.50 passes 0.48; only then is the reset applied.
    QVERIFY(near(seen.at(seen.size() - 2), 0.45)); // the walk ran to its end first
    QCOMPARE(controller.current(), 0.0);
}

void TestRingProgress::resetWhenIdleIsImmediate()
{
    RingProgress controller;
    controller.animateTo(true, 0.12, {});
    drain(controller);
    QList<double> seen;
    // A negative target counts as a reset, and while idle it shows 0.0 at once without a tick.
    controller.animateTo(true, -1.0, [&seen](double v) { seen.append(v); });
    QCOMPARE(seen, QList<double>{0.0});
    QCOMPARE(controller.current(), 0.0);
}

void TestRingProgress::completionRunsOncePerRequest()
{
    RingProgress controller;
    int done = 0;
    auto count = [&done] { ++done; };
    controller.animateTo(true, 0.2, {}, count); // walks
    drain(controller);
    // The snap and the reset are made while idle and complete without any tick.
    controller.animateTo(true, 0.1, {}, count); // snaps
    controller.animateTo(true, 0.0, {}, count); // resets
    QCOMPARE(done, 3);
}

void TestRingProgress::timerRunsOnlyWhileWalking()
{
    RingProgress controller;
    // The controller's timer is looked up as a child object.
    auto *timer = controller.findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
    QVERIFY(timer->interval() >= RingProgress::kMinimumTickMs);
    controller.animateTo(true, 0.3, {});
    QVERIFY(timer->isActive());
    drain(controller);
    QVERIFY(!timer->isActive());
    // 0.1 lies below the stored value, so it snaps.
    controller.animateTo(true, 0.1, {}); // a snap starts no timer
    QVERIFY(!timer->isActive());
}

// No widgets are needed, since every tick is driven by hand.
QTEST_GUILESS_MAIN(TestRingProgress)
#include "tst_ringprogress.moc"
