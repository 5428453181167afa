/*
 * Checks that TWAnimationControl hands every rate change to its delegate once one is set, and that
 * the animation it gives for the "rate" key drives the rate, so the delegate sees values along the
 * way, not just the end.
 */
#include "controls/TWAnimationControl.h"
#include "controls/TWAnimationControlDelegete.h"

#include <QPropertyAnimation>
#include <QtTest>

namespace {

// Keeps every rate it is told about, in order, so the test can check both the values and their
// sequence.
class RateRecorder : public TWAnimationControlDelegete
{
public:
    void animationControlDidChangeRate(double rate) override { rates.append(rate); }
    QList<double> rates;
};

} // namespace

class TestAnimationControl : public QObject
{
    Q_OBJECT

private slots:
    void streamsRate();
};

void TestAnimationControl::streamsRate()
{
    TWAnimationControl control;
    RateRecorder recorder;
    // This rate is set before any delegate is attached, which is why only 0.5 is recorded.
    control.setRate(0.3); // no delegate yet: nothing to tell
    control.setAdelegete(&recorder);
    control.setRate(0.5);
    QCOMPARE(recorder.rates, QList<double>{0.5});

    // Only the "rate" key yields an animation.
    QVERIFY(!control.defaultAnimationForKey("alpha"));
    QPropertyAnimation *animation = control.defaultAnimationForKey("rate");
    QVERIFY(animation);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(100);
    animation->start();
    animation->setCurrentTime(50);
    animation->setCurrentTime(100);
    // At least the start, half-way and end values must have been reported.
    QVERIFY(recorder.rates.size() >= 3);
    QVERIFY(std::abs(recorder.rates.at(recorder.rates.size() - 2) - 0.5) < 1e-9); // the half-way value arrived
    QCOMPARE(recorder.rates.constLast(), 1.0);
    QCOMPARE(control.rate(), 1.0);
}

QTEST_MAIN(TestAnimationControl)
#include "tst_animationcontrol.moc"
