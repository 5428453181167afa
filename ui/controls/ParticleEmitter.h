#pragma once

#include "controls/EmitterDescription.h"

#include <QImage>
#include <QPointF>
#include <QRandomGenerator>
#include <QVector>

#include <vector>

class QPainter;

namespace tarnwick {

// A small 2-D particle system: births particles at a moving emitter as its
// description says, ages and moves them, and paints them. Particles live in
// the painter's coordinates, so a moving emitter leaves a trail. Owned by the
// widget that paints it; UI thread. Seeded, so a run is reproducible.
class ParticleEmitter
{
public:
    struct Particle
    {
        QPointF position;
        QPointF velocity;
        QPointF acceleration;
        double age = 0.0;
        double lifetime = 1.0;
        double scale = 1.0;
        double scaleSpeed = 0.0;
    };

    explicit ParticleEmitter(const EmitterDescription &description = EmitterDescription::defaults(),
                             quint32 seed = 1);

    const EmitterDescription &description() const { return m_description; }
    void setDescription(const EmitterDescription &description)
    {
        m_description = description;
        m_sprites.clear();
    }

    // Scales the whole emitter: birth spread, speeds, accelerations and sizes.
    double nodeScale() const { return m_nodeScale; }
    void setNodeScale(double scale) { m_nodeScale = scale; }

    // Where the emitter is and how far its frame is turned (radians,
    // clockwise on screen). The emitter's own frame is y-up, like a scene's:
    // unturned, +x points right and +y points up the screen.
    void setEmitter(const QPointF &position, double angle);
    QPointF emitterPosition() const { return m_position; }
    double emitterAngle() const { return m_angle; }

    bool isEmitting() const { return m_emitting; }
    void setEmitting(bool emitting);

    // Ages every particle by dt seconds, drops the dead, births new ones.
    void advance(double dt);
    void clear();

    const QVector<Particle> &particles() const { return m_particles; }
    bool isIdle() const { return !m_emitting && m_particles.isEmpty(); }

    void paint(QPainter &painter) const;

    // Maps a vector of the emitter's own frame into screen coordinates.
    static QPointF toScreen(const QPointF &v, double angle);

private:
    void spawn(double age);
    const QImage &spriteAt(double life) const;

    EmitterDescription m_description;
    QRandomGenerator m_random;
    QVector<Particle> m_particles;
    QPointF m_position;
    double m_angle = 0.0;
    double m_nodeScale = 1.0;
    double m_pendingBirths = 0.0;
    bool m_emitting = false;
    // A particle's look depends on its age alone (its size is a scale), so
    // each stage of its life is drawn once and stamped, instead of building a
    // gradient per particle per frame.
    mutable std::vector<QImage> m_sprites;
};

} // namespace tarnwick
