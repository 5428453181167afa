/*
 * Tests the particle flame: EmitterDescription loading from JSON or a resource and falling back to
 * defaults, field by field or as a whole, and its colour and alpha ramps along a particle's life.
 * Other tests step ParticleEmitter through time to check births against rate and lifetime, the
 * rotation of the emitter's frame onto the screen, and painting into a QImage. Each test builds
 * its own description and emitter, so no state is shared between them.
 */
#include "controls/EmitterDescription.h"
#include "controls/ParticleEmitter.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick;

class TestParticleEmitter : public QObject
{
    Q_OBJECT

private slots:
    void flameResourceLoads();
    void brokenDescriptionFallsBack_data();
    void brokenDescriptionFallsBack();
    void badFieldsKeepDefaults();
    void ramps_data();
    void ramps();
    void birthsFollowRateAndLifetime();
    void emitterFrameTurnsWithAngle_data();
    void emitterFrameTurnsWithAngle();
    void paintsEachParticleWhereItIsInItsColour();
};

void TestParticleEmitter::flameResourceLoads()
{
    bool ok = false;
    QString error;
    // Loads the flame description built into the resources, so this test also checks that the
    // resource is present and parses.
    const EmitterDescription d = EmitterDescription::load(QStringLiteral(":/cfire.json"), &ok, &error);
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(d.birthRate, 150.0);
    QCOMPARE(d.lifetime, 0.5);
    QCOMPARE(d.scale, 0.6);
    QCOMPARE(d.acceleration, QPointF(-16, 50));
    QCOMPARE(d.colors.size(), 3);
    QCOMPARE(d.colors.at(1).color, QColor(0xff, 0x74, 0x24));
    QCOMPARE(d.coreColor, QColor(0xff, 0xf0, 0xb0));
    QCOMPARE(d.alphas.size(), 5);
    QVERIFY(!d.additive);
}

void TestParticleEmitter::brokenDescriptionFallsBack_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");

    // The two empty rows differ only in whether a file is written: one file is absent, and the
    // other exists with no bytes.
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("truncated JSON") << QByteArray("{\"birthRate\": 40, \"lifetime\"") << true;
    QTest::newRow("an array") << QByteArray("[1, 2, 3]") << true;
    // The length is given because the bytes include NULs, which would otherwise end the string
    // early.
    QTest::newRow("binary noise") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << true;
}

void TestParticleEmitter::brokenDescriptionFallsBack()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("flame.json"));
    if (present) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Starts as true, so the check below proves that load clears the flag.
    bool ok = true;
    QString error;
    const EmitterDescription d = EmitterDescription::load(path, &ok, &error);
    QVERIFY(!ok);
    QVERIFY(!error.isEmpty());
    const EmitterDescription defaults = EmitterDescription::defaults();
    // A failed load returns the defaults, compared here through a few of their fields.
    QCOMPARE(d.birthRate, defaults.birthRate);
    QCOMPARE(d.lifetime, defaults.lifetime);
    QCOMPARE(d.colors.size(), defaults.colors.size());
    QCOMPARE(d.alphas.size(), defaults.alphas.size());
}

void TestParticleEmitter::badFieldsKeepDefaults()
{
    bool ok = false;
    // The JSON parses, so ok stays true. Each bad field falls back alone: a negative rate, a
    // string lifetime, a one-element acceleration, a ramp with an unreadable colour, alpha keys
    // out of order and an unknown blend.
    const EmitterDescription d = EmitterDescription::fromJson(
        R"({"birthRate": -5, "lifetime": "long", "speed": 12, "acceleration": [1],
            "colors": [{"at": 0, "color": "#ff0000"}, {"at": 0.5, "color": "not a colour"}],
            "alpha": [{"at": 0.6, "value": 1}, {"at": 0.2, "value": 0}], "blend": "glow"})",
        &ok);
    QVERIFY(ok);
    const EmitterDescription defaults = EmitterDescription::defaults();
    QCOMPARE(d.birthRate, defaults.birthRate);
    QCOMPARE(d.lifetime, defaults.lifetime);
    QCOMPARE(d.speed, 12.0); // a valid neighbour is still taken
    QCOMPARE(d.acceleration, defaults.acceleration);
    QCOMPARE(d.colors.size(), defaults.colors.size()); // one bad key rejects the ramp
    QCOMPARE(d.colors.constFirst().color, defaults.colors.constFirst().color);
    QCOMPARE(d.alphas.size(), defaults.alphas.size()); // keys out of order
    QCOMPARE(d.additive, defaults.additive);
}

void TestParticleEmitter::ramps_data()
{
    QTest::addColumn<double>("life");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("alpha");

    // Ramps: red at 0 to blue at 1; alpha 0 at 0, 1 at 0.25, 0 at 1.
    QTest::newRow("birth") << 0.0 << QColor(255, 0, 0) << 0.0;
    // Worked example: a quarter of the way from red to blue gives 0.75 red and 0.25 blue, and
    // alpha reaches its 1 key exactly at 0.25.
    QTest::newRow("quarter") << 0.25 << QColor::fromRgbF(0.75f, 0.0f, 0.25f) << 1.0;
    // Colour: 1 − 0.625 = 0.375 red. Alpha: (0.625 − 0.25) / 0.75 = 0.5 of the way from 1 to 0,
    // which is 0.5.
    QTest::newRow("half way down") << 0.625 << QColor::fromRgbF(0.375f, 0.0f, 0.625f) << 0.5;
    QTest::newRow("death") << 1.0 << QColor(0, 0, 255) << 0.0;
    // Life past 1 holds the last keys instead of extrapolating.
    QTest::newRow("past the end holds") << 2.0 << QColor(0, 0, 255) << 0.0;
}

void TestParticleEmitter::ramps()
{
    QFETCH(double, life);
    QFETCH(QColor, colour);
    QFETCH(double, alpha);

    EmitterDescription d;
    d.colors = {{0.0, QColor(255, 0, 0)}, {1.0, QColor(0, 0, 255)}};
    d.alphas = {{0.0, 0.0}, {0.25, 1.0}, {1.0, 0.0}};
    const QColor c = d.colorAt(life);
    // Only red and blue are compared, within 0.01, to allow for colour rounding.
    QVERIFY2(std::abs(c.redF() - colour.redF()) < 0.01 && std::abs(c.blueF() - colour.blueF()) < 0.01, qPrintable(c.name()));
    QVERIFY(std::abs(d.alphaAt(life) - alpha) < 1e-9);

    // Replaces the first colour key only, so the last stays blue.
    d.setParticleColor(QColor(0, 255, 0)); // the birth colour only
    QCOMPARE(d.colorAt(0.0), QColor(0, 255, 0));
    QCOMPARE(d.colorAt(1.0), QColor(0, 0, 255));
}

void TestParticleEmitter::birthsFollowRateAndLifetime()
{
    EmitterDescription d;
    d.birthRate = 100;
    d.lifetime = 0.5;
    d.lifetimeRange = 0;
    ParticleEmitter emitter(d);
    // A new emitter starts with no particles and is idle.
    QVERIFY(emitter.isIdle());

    emitter.setEmitting(true);
    // Sixty steps of 1/60 s make one second, twice the lifetime, so births and deaths have reached
    // a balance.
    for (int i = 0; i < 60; ++i)
        emitter.advance(1.0 / 60);
    // A steady state of rate x lifetime particles.
    QVERIFY2(std::abs(emitter.particles().size() - 50) <= 2, qPrintable(QString::number(emitter.particles().size())));

    emitter.setEmitting(false);
    // A quarter second after emission stops, particles born in the last quarter second are still
    // alive.
    emitter.advance(0.25);
    QVERIFY(!emitter.particles().isEmpty());
    emitter.advance(0.26);
    // By 0.51 s every particle is older than the 0.5 s lifetime, so the emitter is idle again.
    QVERIFY(emitter.isIdle());
}

void TestParticleEmitter::emitterFrameTurnsWithAngle_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPointF>("up");

    // The emitter's "up" (its own +y) on screen, where y grows downwards.
    QTest::newRow("unturned") << 0.0 << QPointF(0, -1);
    // Angles are in radians, and positive turns are clockwise on screen.
    QTest::newRow("quarter turn clockwise") << M_PI / 2 << QPointF(1, 0);
    QTest::newRow("half turn") << M_PI << QPointF(0, 1);
}

void TestParticleEmitter::emitterFrameTurnsWithAngle()
{
    QFETCH(double, angle);
    QFETCH(QPointF, up);
    // The emitter's own +y turned by the angle should land on the expected screen direction.
    const QPointF v = ParticleEmitter::toScreen(QPointF(0, 1), angle);
    QVERIFY(QLineF(v, up).length() < 1e-9);

    // A particle flying straight "up" at 10 points a second, for a second.
    EmitterDescription d;
    d.birthRate = 1000;
    d.lifetime = 5;
    d.lifetimeRange = 0;
    d.speed = 10;
    d.speedRange = 0;
    // With no emission range, the speed is taken along the emitter's "up" direction checked above,
    // which the expected position below relies on.
    d.emissionAngle = 90;
    d.emissionRange = 0;
    d.acceleration = QPointF(0, 0);
    d.positionRange = QPointF(0, 0);
    ParticleEmitter emitter(d);
    emitter.setNodeScale(0.5);
    emitter.setEmitter(QPointF(50, 50), angle);
    emitter.setEmitting(true);
    // 1000 a second for 0.001 s gives exactly one birth.
    emitter.advance(0.001);
    QCOMPARE(emitter.particles().size(), 1);
    emitter.setEmitting(false);
    emitter.advance(1.0);
    // 10 points a second for one second is 10 points, halved by the node scale of 0.5 to 5.
    const QPointF expected = QPointF(50, 50) + up * 5.0; // scaled by the node
    QVERIFY(QLineF(emitter.particles().constFirst().position, expected).length() < 0.05);
}

void TestParticleEmitter::paintsEachParticleWhereItIsInItsColour()
{
    // One still particle: born where the emitter is, never moving or shrinking.
    EmitterDescription d;
    d.birthRate = 10;
    d.lifetime = 1.0;
    // With no speed, spread, growth or acceleration, the particle stays at its birth point at a
    // fixed size.
    d.lifetimeRange = d.speed = d.speedRange = d.scaleRange = d.scaleSpeed = 0;
    d.acceleration = d.positionRange = QPointF();
    d.size = 20;
    d.scale = 1;
    d.colors = {{0.0, QColor(255, 0, 0)}, {1.0, QColor(255, 0, 0)}};
    d.alphas = {{0.0, 1.0}, {1.0, 1.0}};
    d.additive = false;
    ParticleEmitter emitter(d);
    emitter.setEmitter(QPointF(20, 30), 0);
    emitter.setEmitting(true);
    // 10 a second for 0.1 s gives one birth. Emission then stops, so the count holds at one.
    emitter.advance(0.1);
    emitter.setEmitting(false);
    QCOMPARE(emitter.particles().size(), 1);

    const auto painted = [&emitter] {
        // Premultiplied ARGB filled transparent, so any pixel outside the particle keeps alpha 0.
        QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        emitter.paint(painter);
        return image;
    };
    QImage image = painted();
    QColor centre = image.pixelColor(20, 30);
    QVERIFY2(centre.red() > 200 && centre.green() < 40 && centre.alpha() > 200, qPrintable(centre.name(QColor::HexArgb)));
    // Its radius is 10: nothing beyond it, on any side.
    for (const QPoint outside : {QPoint(20, 19), QPoint(20, 41), QPoint(9, 30), QPoint(31, 30), QPoint(50, 50)})
        QCOMPARE(image.pixelColor(outside).alpha(), 0);

    // A new description is painted at once, not the old look.
    d.colors = {{0.0, QColor(0, 0, 255)}, {1.0, QColor(0, 0, 255)}};
    // Swapping the description recolours the particle that is already alive, with no further
    // advance.
    emitter.setDescription(d);
    centre = painted().pixelColor(20, 30);
    QVERIFY2(centre.blue() > 200 && centre.red() < 40, qPrintable(centre.name(QColor::HexArgb)));
}

// Runs the tests under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TestParticleEmitter)
#include "tst_particleemitter.moc"
