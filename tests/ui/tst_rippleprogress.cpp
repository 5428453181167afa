/*
 * Checks PVRippleProgress, a widget whose ticks turn into a percentage label and an angle, whose
 * nodes sit on a circle, and whose particles are emitted from the ring and painted. The label
 * tests call updateTrack a set number of times, then read labelText and angle. The node test calls
 * the static nodePosition directly. The particle and paint tests resize the widget and advance its
 * particles by a time step. They then render it into an image and count pixels by their distance
 * from the centre (100, 100), measured against ringRadius.
 */
#include "controls/PVRippleProgress.h"

#include <QImage>
#include <QtTest>

class TestRippleProgress : public QObject
{
    Q_OBJECT

private slots:
    void label_data();
    void label();
    void ringNodes_data();
    void ringNodes();
    void particlesDriftInwards();
    void animatesOnlyWhileVisible();
    void paintsLabelAndRing();
};

// Each tick is one twelfth of a turn, so the label is (ticks mod 12) / 12 as a percentage with two
// decimals. For example, 11 ticks give 91.67%, and 27 ticks wrap twice to 3, giving 25.00%.
void TestRippleProgress::label_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("label");

    QTest::newRow("start") << 0 << "0.00%";
    QTest::newRow("one tick is 30 degrees") << 1 << "8.33%";
    QTest::newRow("a quarter") << 3 << "25.00%";
    QTest::newRow("half") << 6 << "50.00%";
    QTest::newRow("eleven ticks") << 11 << "91.67%";
    QTest::newRow("wrapped round") << 13 << "8.33%";
    QTest::newRow("wrapped twice") << 27 << "25.00%";
}

void TestRippleProgress::label()
{
    QFETCH(int, ticks);
    QFETCH(QString, label);
    PVRippleProgress ripple;
    for (int i = 0; i < ticks; ++i)
        ripple.updateTrack();
    QCOMPARE(ripple.labelText(), label);
    // Whatever the tick count, the angle stays within one turn, with 1e-9 of slack for rounding at
    // 2π.
    QVERIFY(ripple.angle() >= 0.0 && ripple.angle() <= 2 * M_PI + 1e-9);
}

void TestRippleProgress::ringNodes_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QPointF>("position");

    // Centre (100, 100), radius 50; counter-clockwise from 3 o'clock.
    QTest::newRow("first at 3 o'clock") << 0 << QPointF(150, 100);
    QTest::newRow("sixth at 12 o'clock") << 6 << QPointF(100, 50);
    QTest::newRow("twelfth at 9 o'clock") << 12 << QPointF(50, 100);
    // With node 6 at 12 o'clock the nodes are 15 degrees apart. The last node landing on the first
    // means the nodes run a full turn and close the ring.
    QTest::newRow("last lies on the first") << PVRippleProgress::kNodeCount - 1 << QPointF(150, 100);
}

void TestRippleProgress::ringNodes()
{
    QFETCH(int, k);
    QFETCH(QPointF, position);
    const QPointF p = PVRippleProgress::nodePosition(k, QPointF(100, 100), 50);
    // Compared by distance rather than for equality, because sin and cos of these angles are not
    // exact.
    QVERIFY(QLineF(p, position).length() < 1e-9);
}

void TestRippleProgress::particlesDriftInwards()
{
    PVRippleProgress ripple;
    ripple.resize(200, 200);
    // 0.79 s keeps the oldest particles just short of their 0.8 s life, so about 16 per source are
    // alive, 400 in all. The check allows one particle either way per source, a slack of 25.
    ripple.advanceParticles(0.79);
    // 25 sources at 20 a second, each particle living 0.8 s.
    QVERIFY2(std::abs(ripple.particleCount() - 25 * 16) <= 25, qPrintable(QString::number(ripple.particleCount())));
    const double radius = PVRippleProgress::ringRadius(QSizeF(200, 200));
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The image starts transparent, so any pixel with alpha is something the widget painted.
    ripple.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Particles reach in from the ring but never past its centre in 0.8 s.
    int inside = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                continue;
            const double d = QLineF(QPointF(x + 0.5, y + 0.5), QPointF(100, 100)).length();
            // The band from 0.45 to 0.85 of the radius lies inside the ring. Painted pixels there
            // are particles that have moved in from the ring.
            if (d < radius * 0.85 && d > radius * 0.45)
                ++inside;
        }
    }
    QVERIFY(inside > 0);
}

void TestRippleProgress::animatesOnlyWhileVisible()
{
    PVRippleProgress ripple;
    QVERIFY(!ripple.isAnimating());
    ripple.show();
    // isAnimating follows visibility: off before show, on while shown, off again after hide.
    QVERIFY(ripple.isAnimating());
    ripple.hide();
    QVERIFY(!ripple.isAnimating());
}

void TestRippleProgress::paintsLabelAndRing()
{
    // Runs once with a light and once with a dark palette, so the green count must hold against
    // either window colour.
    for (bool dark : {false, true}) {
        PVRippleProgress ripple;
        QPalette palette;
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 32) : QColor(236, 236, 236));
        palette.setColor(QPalette::WindowText, dark ? QColor(232, 232, 232) : QColor(20, 20, 20));
        ripple.setPalette(palette);
        ripple.resize(200, 200);
        ripple.advanceParticles(0.5);
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(palette.color(QPalette::Window));
        ripple.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Green particles crowd the ring; its outside stays the window.
        const double radius = PVRippleProgress::ringRadius(QSizeF(200, 200));
        int ring = 0, outside = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as green only when its green channel beats both red and blue by
                // more than 30.
                const bool green = c.green() > c.red() + 30 && c.green() > c.blue() + 30;
                const double d = QLineF(QPointF(x + 0.5, y + 0.5), QPointF(100, 100)).length();
                if (green && d > radius * 0.8 && d < radius * 1.1)
                    ++ring;
                else if (green && d > radius * 1.3)
                    ++outside;
            }
        }
        // More than 200 green pixels must lie between 0.8 and 1.1 of the radius. The theme and the
        // count go into the failure message.
        QVERIFY2(ring > 200, qPrintable(QStringLiteral("%1 %2").arg(dark ? "dark" : "light").arg(ring)));
        // No green pixel may lie beyond 1.3 of the radius.
        QCOMPARE(outside, 0);
    }
}

QTEST_MAIN(TestRippleProgress)
#include "tst_rippleprogress.moc"
