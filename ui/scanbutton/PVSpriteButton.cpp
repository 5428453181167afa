/*
 * Draws a particle flame that rides the rim of a disc, with its place and heading both set by a
 * rate from 0 to 1. updateWith() stores the rate, moves the emitter and turns emission on or off,
 * and setDisc() gives the geometry the flame is placed against. A 16 ms timer advances the flame
 * by the real time elapsed, but only while the widget is visible and the emitter is not idle.
 * Left-button presses inside the disc's click area are passed to the parent PVSpriteDiv as press()
 * and release().
 */
#include "scanbutton/PVSpriteButton.h"

#include "scanbutton/PVSpriteDiv.h"
#include "theme/TWPalette.h"
#include "theme/Tarnwick.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <numbers>

namespace {

// The timer's interval, and also the longest slice that advanceFlame() hands the emitter at a
// time.
constexpr int kFrameMs = 16;
constexpr double kFrameSeconds = kFrameMs / 1000.0;
// After a stall (a modal dialog, a busy UI thread) the flame resumes rather
// than catching up.
constexpr double kLongestStep = 0.05;

// Each call copies the shared description and sets a half-second lifetime and the system red for
// the chosen light or dark look.
PVEmitterDescription flameDescription(bool dark)
{
    // Read on first use only; every button shares the one description.
    static const PVEmitterDescription loaded = PVEmitterDescription::load(QString::fromLatin1(PVSpriteButton::kEmitterResource));
    PVEmitterDescription d = loaded;
    d.lifetime = 0.5;
    d.setParticleColor(TWPalette::systemRedColor(dark));
    return d;
}

} // namespace

PVSpriteButton::PVSpriteButton(QWidget *parent)
    : QWidget(parent)
    , m_emitter(flameDescription(Tarnwick::isDarkUI(parent)))
    , m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    m_timer->setInterval(kFrameMs);
    connect(m_timer, &QTimer::timeout, this, &PVSpriteButton::frame);
    placeEmitter();
}

PVSpriteButton::~PVSpriteButton() = default;

// The rate is clamped, so 1.5 becomes 1.0 and -0.2 becomes 0, which stops emission. Particles
// already out keep moving, because the timer runs until the emitter is idle and not just while it
// emits.
void PVSpriteButton::updateWith(double r)
{
    m_rate = std::clamp(r, 0.0, 1.0);
    placeEmitter();
    m_emitter.setEmitting(m_rate > 0.0);
    updateTimer();
}

void PVSpriteButton::refreshColors()
{
    m_emitter.setDescription(flameDescription(Tarnwick::isDarkUI(this)));
    update();
}

// One full turn at rate 1, so a rate of 0.25 gives pi/2 radians.
double PVSpriteButton::centerRotation() const
{
    return 2.0 * std::numbers::pi * m_rate;
}

void PVSpriteButton::setDisc(const QRectF &disc)
{
    m_disc = disc;
    placeEmitter();
    update();
}

QPointF PVSpriteButton::armPosition() const
{
    return PVSpriteDiv::rimPoint(m_disc.center(), PVSpriteDiv::flameRadius(m_disc), m_rate);
}

// Both the scale and the position depend on m_disc and m_rate, so this runs again after either one
// changes.
void PVSpriteButton::placeEmitter()
{
    m_emitter.setNodeScale(PVSpriteDiv::flameScale(m_disc));
    m_emitter.setEmitter(armPosition(), centerRotation());
}

// Splits a long advance into frame-sized steps, so 0.04 s runs as 0.016, 0.016 and 0.008. The 1e-9
// bound stops floating-point leftovers from adding a last step of almost nothing.
void PVSpriteButton::advanceFlame(double seconds)
{
    for (double left = seconds; left > 1e-9; left -= kFrameSeconds)
        m_emitter.advance(std::min(left, kFrameSeconds));
    update();
}

bool PVSpriteButton::isAnimating() const
{
    return m_timer->isActive();
}

// The clock restarts together with the timer, so the first frame measures from this moment and not
// from the last stop.
void PVSpriteButton::updateTimer()
{
    const bool wanted = isVisible() && !m_emitter.isIdle();
    if (wanted && !m_timer->isActive()) {
        m_clock.start();
        m_timer->start();
    } else if (!wanted && m_timer->isActive()) {
        m_timer->stop();
    }
}

void PVSpriteButton::frame()
{
    // Elapsed milliseconds become seconds, capped: a gap of 300 ms gives a step of 0.05.
    const double dt = std::min(kLongestStep, m_clock.restart() / 1000.0);
    m_emitter.advance(dt);
    update();
    // Once the emitter is idle, the timer stops itself.
    updateTimer();
}

void PVSpriteButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_emitter.paint(painter);
}

void PVSpriteButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void PVSpriteButton::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Particles left from before would burst out at once when shown again.
    m_emitter.clear();
    updateTimer();
}

void PVSpriteButton::mousePressEvent(QMouseEvent *event)
{
    auto *div = qobject_cast<PVSpriteDiv *>(parentWidget());
    // An ignored press goes on to the parent widget. That happens for other buttons, for a parent
    // that is not a PVSpriteDiv, and for points outside the click area.
    if (event->button() != Qt::LeftButton || !div
        || !PVSpriteDiv::clickRect(m_disc).contains(event->position())) {
        event->ignore();
        return;
    }
    event->accept();
    div->press();
}

void PVSpriteButton::mouseReleaseEvent(QMouseEvent *event)
{
    auto *div = qobject_cast<PVSpriteDiv *>(parentWidget());
    // A release is passed on wherever it lands, so a press that is dragged off the disc still gets
    // its release.
    if (event->button() != Qt::LeftButton || !div) {
        event->ignore();
        return;
    }
    div->release();
}
