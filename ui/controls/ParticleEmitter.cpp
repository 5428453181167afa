/*
 * Runs ParticleEmitter. advance ages and moves every particle, drops those past their lifetime,
 * then births new ones at the description's rate, carrying fractional births from call to call.
 * spawn draws each particle's spread values from the seeded generator and maps them from the
 * emitter's y-up frame to the screen through toScreen and the node scale. paint stamps one
 * pre-drawn sprite per particle, chosen by its share of life and scaled to its size. The sprites
 * are built on the first paint that needs them and cleared by setDescription.
 */
#include "controls/ParticleEmitter.h"

#include "theme/Palette.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnwick {

namespace {

// A birth rate this high with a long life would swamp the painter; the flame
// never needs more.
constexpr int kMaxParticles = 600;

// Stages of a particle's life drawn ahead, and their radius in pixels: a step
// is shorter than a frame of the flame, and a dot a few pixels wide is drawn
// smaller than its sprite even at a scale factor of 2.
constexpr int kSpriteStages = 48;
// Sprites are 32 by 32 pixels.
constexpr int kSpriteRadius = 16;

} // namespace

ParticleEmitter::ParticleEmitter(const EmitterDescription &description, quint32 seed)
    : m_description(description)
    , m_random(seed)
{
}

QPointF ParticleEmitter::toScreen(const QPointF &v, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // y is flipped to screen-down and the vector is then turned clockwise on screen. With angle 0,
    // (0,1) maps to (0,-1), up the screen.
    const double y = -v.y();
    return QPointF(v.x() * c - y * s, v.x() * s + y * c);
}

void ParticleEmitter::setEmitter(const QPointF &position, double angle)
{
    m_position = position;
    m_angle = angle;
}

void ParticleEmitter::setEmitting(bool emitting)
{
    // Turning emission back on drops any fractional birth left over from before.
    if (emitting && !m_emitting)
        m_pendingBirths = 0.0;
    m_emitting = emitting;
}

void ParticleEmitter::clear()
{
    m_particles.clear();
    m_pendingBirths = 0.0;
}

void ParticleEmitter::advance(double dt)
{
    // Zero or negative time changes nothing, births included.
    if (dt <= 0.0)
        return;
    for (Particle &p : m_particles) {
        p.age += dt;
        // Velocity is updated before position, so each step moves the particle with the new
        // velocity.
        p.velocity += p.acceleration * dt;
        p.position += p.velocity * dt;
        p.scale = std::max(0.0, p.scale + p.scaleSpeed * dt);
    }
    // A particle whose age reaches its lifetime is removed before new births.
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const Particle &p) { return p.age >= p.lifetime; }),
                      m_particles.end());

    if (!m_emitting)
        return;
    m_pendingBirths += m_description.birthRate * dt;
    // The fraction carries over. At rate 20 and 0.016 s each frame adds 0.32, so a particle is
    // born every third or fourth frame.
    const int births = static_cast<int>(m_pendingBirths);
    m_pendingBirths -= births;
    // Spread the births over the interval, so a slow frame still looks even.
    for (int i = 0; i < births; ++i)
        spawn(dt * (i + 0.5) / births);
}

void ParticleEmitter::spawn(double age)
{
    // At 600 live particles further births are dropped, not queued.
    if (m_particles.size() >= kMaxParticles)
        return;
    const EmitterDescription &d = m_description;
    // The spread is uniform in [-range/2, range/2).
    auto spread = [this](double range) { return (m_random.generateDouble() - 0.5) * range; };

    Particle p;
    // The 0.01 floor keeps age/lifetime finite in paint.
    p.lifetime = std::max(0.01, d.lifetime + spread(d.lifetimeRange));
    const double direction = (d.emissionAngle + spread(d.emissionRange)) * std::numbers::pi / 180.0;
    const double speed = std::max(0.0, d.speed + spread(d.speedRange));
    const QPointF offset(spread(d.positionRange.x()), spread(d.positionRange.y()));
    // The offset, velocity and acceleration are turned into the emitter's frame and scaled by the
    // node scale. The emitter's own position is not scaled.
    p.position = m_position + toScreen(offset, m_angle) * m_nodeScale;
    p.velocity = toScreen(QPointF(std::cos(direction), std::sin(direction)) * speed, m_angle) * m_nodeScale;
    p.acceleration = toScreen(d.acceleration, m_angle) * m_nodeScale;
    p.scale = std::max(0.0, d.scale + spread(d.scaleRange));
    p.scaleSpeed = d.scaleSpeed;
    // A particle born partway through the step is moved on as if born that much earlier. An age at
    // or past its lifetime leaves it at age 0.
    if (age > 0.0 && age < p.lifetime) {
        p.age = age;
        p.velocity += p.acceleration * age;
        p.position += p.velocity * age;
        p.scale = std::max(0.0, p.scale + p.scaleSpeed * age);
    }
    m_particles.append(p);
}

const QImage &ParticleEmitter::spriteAt(double life) const
{
    if (m_sprites.empty()) {
        m_sprites.reserve(kSpriteStages);
        const QPointF centre(kSpriteRadius, kSpriteRadius);
        for (int stage = 0; stage < kSpriteStages; ++stage) {
            // Each stage is drawn at the middle of its slice of life: stage 0 of 48 at 1/96.
            const double at = (stage + 0.5) / kSpriteStages;
            QImage sprite(2 * kSpriteRadius, 2 * kSpriteRadius, QImage::Format_ARGB32_Premultiplied);
            sprite.fill(Qt::transparent);
            QColor body = m_description.colorAt(at);
            body.setAlphaF(static_cast<float>(std::clamp(m_description.alphaAt(at), 0.0, 1.0)));
            QColor rim = body;
            rim.setAlphaF(0.0f);
            // A soft dot: a hot centre that cools with age, fading to nothing at the rim.
            QRadialGradient gradient(centre, kSpriteRadius);
            // The core tint fades from coreWeight at birth to nothing at death. It is skipped when
            // coreColor is invalid or the weight is not positive.
            const double glow = m_description.coreWeight * (1.0 - at);
            gradient.setColorAt(0.0, m_description.coreColor.isValid() && glow > 0.0
                                         ? Palette::mixed(body, m_description.coreColor, glow)
                                         : body);
            gradient.setColorAt(0.5, body);
            gradient.setColorAt(1.0, rim);
            QPainter painter(&sprite);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(gradient);
            painter.drawEllipse(centre, kSpriteRadius, kSpriteRadius);
            m_sprites.push_back(std::move(sprite));
        }
    }
    // Life 0.5 gives stage 24, and life past 1 clamps to 47.
    const int stage = std::clamp(static_cast<int>(life * kSpriteStages), 0, kSpriteStages - 1);
    return m_sprites[std::size_t(stage)];
}

void ParticleEmitter::paint(QPainter &painter) const
{
    if (m_particles.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Plus composition adds overlapping particles together, so dense spots brighten.
    if (m_description.additive)
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
    for (const Particle &p : m_particles) {
        const double life = p.age / p.lifetime;
        // The drawn diameter is the size times the particle's scale times the node scale.
        const double radius = 0.5 * m_description.size * p.scale * m_nodeScale;
        // A particle with no alpha at its age, or a radius under 0.05 px, is skipped, which also
        // spares the sprite lookup.
        if (m_description.alphaAt(life) <= 0.0 || radius <= 0.05)
            continue;
        painter.drawImage(QRectF(p.position.x() - radius, p.position.y() - radius, 2 * radius, 2 * radius),
                          spriteAt(life));
    }
    painter.restore();
}

} // namespace tarnwick
