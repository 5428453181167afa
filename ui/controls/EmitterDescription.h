#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

namespace tarnwick {

// What a particle emitter emits: rates, life, motion, size and the colour and
// alpha over a particle's life. Read once from a JSON resource (":/cfire.json"
// for the scan button's flame); a value, copied freely, any thread.
//
// Angles are degrees in the emitter's own frame: x runs along the emitter's
// direction of travel, y points away from the centre it circles.
class EmitterDescription
{
public:
    struct ColorKey
    {
        double at = 0.0; // 0 at birth, 1 at death
        QColor color;
    };
    struct AlphaKey
    {
        double at = 0.0;
        double value = 1.0;
    };

    double birthRate = 90.0; // particles per second
    double lifetime = 0.7; // seconds
    double lifetimeRange = 0.2; // full spread around lifetime
    double speed = 26.0; // points per second
    double speedRange = 10.0;
    double emissionAngle = 90.0;
    double emissionRange = 50.0;
    QPointF acceleration = QPointF(-20.0, 24.0); // points per second squared
    QPointF positionRange = QPointF(5.0, 3.0); // full spread of the birth point
    double size = 14.0; // diameter of a particle at scale 1, points
    double scale = 0.55; // particle scale at birth
    double scaleRange = 0.2;
    double scaleSpeed = -0.5; // change of particle scale per second
    // Each particle glows towards coreColor at its centre, by coreWeight at
    // birth and less as it ages; an invalid colour leaves it flat.
    QColor coreColor;
    double coreWeight = 0.0;
    QList<ColorKey> colors;
    QList<AlphaKey> alphas;
    bool additive = true;

    // The built-in emitter, used whenever a description cannot be read.
    static EmitterDescription defaults();

    // Every valid field of the JSON object replaces the built-in value; a field
    // of the wrong type or out of range keeps it. Text that is not a JSON
    // object gives the defaults and ok == false.
    static EmitterDescription fromJson(const QByteArray &json, bool *ok = nullptr, QString *error = nullptr);

    // fromJson() on a file's content; an unreadable file gives the defaults.
    static EmitterDescription load(const QString &path, bool *ok = nullptr, QString *error = nullptr);

    // Colour and alpha at a point of a particle's life (0 to 1), between keys.
    QColor colorAt(double lifeFraction) const;
    double alphaAt(double lifeFraction) const;

    // Every particle is born in this colour; later keys of the ramp stay.
    void setParticleColor(const QColor &color);
};

} // namespace tarnwick
