/*
 * Animates PVRippleProgress: 25 particle sources on a ring, each pulling its particles towards the
 * centre, painted over a soft radial glow with a percentage label in the middle. Two timers run
 * only between show and hide. The frame timer advances every source by the real elapsed time,
 * capped, and the track timer moves the label's angle on by 30 degrees. The ring is rebuilt from
 * scratch whenever the widget's size or its dark/light look differs from what it was built for;
 * ensureRing checks this before each frame, paint, resize and palette change.
 */
#include "controls/PVRippleProgress.h"

#include "scanbutton/PVColors.h"
#include "theme/Tarnwick.h"

#include <QEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kFrameMs = 16;
constexpr double kFrameSeconds = kFrameMs / 1000.0;
// No frame advances particles by more than 0.05 s, so after a stall they do not leap.
constexpr double kLongestStep = 0.05;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The ring in the units its sources were laid out in: radius 0.5, each source
// spreading births over a disc of 0.1 and pulling them in at 1.1 times its
// distance from the centre.
PVEmitterDescription nodeDescription(double radius, bool dark)
{
    // For example, radius 68 gives unit 136, a birth spread of 13.6 by 13.6 and a particle size of
    // about 3.5.
    const double unit = radius / 0.5;
    PVEmitterDescription d;
    d.birthRate = 20.0;
    d.lifetime = 0.8;
    d.lifetimeRange = 0.0;
    d.speed = 0.0;
    d.speedRange = 0.0;
    d.emissionRange = 0.0;
    d.positionRange = QPointF(0.1 * unit, 0.1 * unit);
    // The acceleration is along the emitter's down, and the emitter's up points out of the ring,
    // so particles are pulled towards the centre.
    d.acceleration = QPointF(0.0, -1.1 * radius);
    d.size = std::max(2.0, 0.026 * unit);
    d.scale = 1.0;
    d.scaleRange = 0.6;
    d.scaleSpeed = -0.4;
    const QColor green = PVColors::systemGreen(dark);
    d.colors = {{0.0, green.lighter(dark ? 135 : 115)}, {1.0, green}};
    // Particles fade in over the first 15% of their life and fade out by its end.
    d.alphas = {{0.0, 0.0}, {0.15, 1.0}, {1.0, 0.0}};
    d.additive = false;
    return d;
}

} // namespace

PVRippleProgress::PVRippleProgress(QWidget *parent)
    : QWidget(parent)
    , m_frameTimer(new QTimer(this))
    , m_trackTimer(new QTimer(this))
{
    m_frameTimer->setInterval(kFrameMs);
    m_trackTimer->setInterval(kTrackMs);
    connect(m_frameTimer, &QTimer::timeout, this, &PVRippleProgress::frame);
    connect(m_trackTimer, &QTimer::timeout, this, &PVRippleProgress::updateTrack);
    buildRing();
}

PVRippleProgress::~PVRippleProgress() = default;

double PVRippleProgress::nextAngle(double angle)
{
    // Each step is 30 degrees, so twelve steps make a turn. The test is strictly greater, so an
    // angle equal to 2π is kept as it is.
    angle += std::numbers::pi / 6.0;
    if (angle > kTwoPi)
        angle -= kTwoPi;
    return angle;
}

QString PVRippleProgress::labelFor(double angle)
{
    // The angle as a share of a full turn, with two decimals: π gives "50.00%".
    return QString::asprintf("%0.2f%%", angle / kTwoPi * 100.0);
}

double PVRippleProgress::ringRadius(const QSizeF &size)
{
    // A 200 by 200 widget gives radius 68.
    return std::min(size.width(), size.height()) * 0.34;
}

QPointF PVRippleProgress::nodePosition(int k, const QPointF &centre, double radius)
{
    const double a = k * 15.0 * std::numbers::pi / 180.0;
    // y is negated because screen y grows downward, so rising k runs counter-clockwise.
    return centre + QPointF(radius * std::cos(a), -radius * std::sin(a));
}

QString PVRippleProgress::labelText() const
{
    return labelFor(m_angle);
}

void PVRippleProgress::updateTrack()
{
    m_angle = nextAngle(m_angle);
    update();
}

void PVRippleProgress::buildRing()
{
    const QPointF centre = QRectF(rect()).center();
    const double radius = ringRadius(size());
    m_ringSize = size();
    m_ringDark = Tarnwick::isDarkUI(this);
    const PVEmitterDescription description = nodeDescription(radius, m_ringDark);
    m_nodes.clear();
    m_nodes.reserve(kNodeCount);
    for (int k = 0; k < kNodeCount; ++k) {
        // Seeds 1 to 25 give each source its own random stream while runs stay repeatable.
        PVParticleEmitter node(description, static_cast<quint32>(k + 1));
        // Turned so that the node's own "up" points out of the ring.
        const double outward = k * 15.0 * std::numbers::pi / 180.0;
        // The emitter's angle is clockwise on screen, and π/2 minus the outward angle turns its up
        // onto the outward direction. For k=0 the angle is π/2, and toScreen maps up (0,1) to
        // (1,0), to the right and away from the centre.
        node.setEmitter(nodePosition(k, centre, radius), std::numbers::pi / 2.0 - outward);
        node.setEmitting(true);
        m_nodes.push_back(std::move(node));
    }
}

void PVRippleProgress::ensureRing()
{
    // A hidden widget's resize arrives only when it is shown.
    if (m_ringSize != size() || m_ringDark != Tarnwick::isDarkUI(this))
        buildRing();
}

void PVRippleProgress::advanceParticles(double seconds)
{
    ensureRing();
    // Steps are at most one frame long, with a shorter last step: 0.04 s gives 0.016, 0.016 and
    // 0.008. The 1e-9 floor keeps a floating-point leftover from adding an extra step.
    for (double left = seconds; left > 1e-9; left -= kFrameSeconds) {
        for (PVParticleEmitter &node : m_nodes)
            node.advance(std::min(left, kFrameSeconds));
    }
    update();
}

int PVRippleProgress::particleCount() const
{
    int count = 0;
    for (const PVParticleEmitter &node : m_nodes)
        count += static_cast<int>(node.particles().size());
    return count;
}

bool PVRippleProgress::isAnimating() const
{
    return m_frameTimer->isActive();
}

QSize PVRippleProgress::sizeHint() const
{
    return QSize(200, 200);
}

void PVRippleProgress::frame()
{
    // restart() gives the milliseconds since the last frame or since show.
    const double dt = std::min(kLongestStep, m_clock.restart() / 1000.0);
    ensureRing();
    for (PVParticleEmitter &node : m_nodes)
        node.advance(dt);
    update();
}

void PVRippleProgress::paintEvent(QPaintEvent *)
{
    ensureRing();
    const bool dark = Tarnwick::isDarkUI(this);
    const QColor green = PVColors::systemGreen(dark);
    const QPointF centre = QRectF(rect()).center();
    const double radius = ringRadius(size());

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The glow a light at the centre would cast on the ring.
    QColor glow = green;
    // The glow disc reaches 1.25 radii, but the gradient is clear from 0.75 of that, about 0.94 of
    // the radius, so the light fades out just inside the ring.
    glow.setAlphaF(dark ? 0.22f : 0.14f);
    QColor clear = green;
    clear.setAlphaF(0.0f);
    QRadialGradient gradient(centre, radius * 1.25);
    gradient.setColorAt(0.0, glow);
    gradient.setColorAt(0.75, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius * 1.25, radius * 1.25);

    for (const PVParticleEmitter &node : m_nodes)
        node.paint(painter);

    QFont font = this->font();
    // Helvetica first, with the widget's own family as the fallback.
    font.setFamilies({QStringLiteral("Helvetica"), font.family()});
    // The label scales with the ring and never drops below 11 px; radius 68 gives 21 px.
    font.setPixelSize(std::max(11, static_cast<int>(radius * 0.32)));
    painter.setFont(font);
    painter.setPen(green);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, labelText());
}

void PVRippleProgress::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ensureRing();
}

void PVRippleProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The clock restarts on show, so the first frame's step counts from now and not from when the
    // widget was hidden.
    m_clock.start();
    m_frameTimer->start();
    m_trackTimer->start();
}

void PVRippleProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Both timers stop, so a hidden widget neither animates nor repaints. The particles keep their
    // state until it is shown again.
    m_frameTimer->stop();
    m_trackTimer->stop();
}

void PVRippleProgress::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The colours are baked into each source's description, so a dark/light flip must go
        // through ensureRing before the repaint.
        ensureRing();
        update();
    }
}
