/*
 * Drives a ParticleEmitter that sits on the disc's rim at the progress angle: showProgress and
 * setDisc move it, and a 16 ms timer advances it and repaints. The timer runs only while the
 * widget is visible and the emitter is not idle, and each frame steps by the real time since the
 * last, capped so a stall does not jump ahead. Left presses inside the disc's click area are
 * passed to the parent RoundButton.
 */
#include "controls/FlameButton.h"

#include "controls/RoundButton.h"
#include "theme/Appearance.h"
#include "theme/Palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <numbers>

namespace tarnwick {

namespace {

constexpr int kFrameMs = 16;
constexpr double kFrameSeconds = kFrameMs / 1000.0;
// After a stall (a modal dialog, a busy UI thread) the flame resumes rather
// than catching up.
constexpr double kLongestStep = 0.05;

EmitterDescription flameDescription(bool dark)
{
    // Read on first use only; every button shares the one description.
    static const EmitterDescription loaded = EmitterDescription::load(QString::fromLatin1(FlameButton::kEmitterResource));
    // The shared description is copied, so each button's shorter lifetime and red leave the loaded
    // one unchanged.
    EmitterDescription d = loaded;
    d.lifetime = 0.5;
    // The system red of the light or dark palette becomes the birth colour.
    d.setParticleColor(Palette::systemRedColor(dark));
    return d;
}

} // namespace

FlameButton::FlameButton(QWidget *parent)
    : QWidget(parent)
    , m_emitter(flameDescription(Appearance::isDarkUI(parent)))
    , m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    m_timer->setInterval(kFrameMs);
    connect(m_timer, &QTimer::timeout, this, &FlameButton::frame);
    // Gives the emitter a scale and position from the still-empty disc until setDisc is called.
    placeEmitter();
}

FlameButton::~FlameButton() = default;

void FlameButton::showProgress(double r)
{
    m_rate = std::clamp(r, 0.0, 1.0);
    placeEmitter();
    // Progress 0 stops emitting; updateTimer then keeps frames going only while the emitter is not
    // idle.
    m_emitter.setEmitting(m_rate > 0.0);
    updateTimer();
}

void FlameButton::refreshColors()
{
    m_emitter.setDescription(flameDescription(Appearance::isDarkUI(this)));
    update();
}

double FlameButton::centerRotation() const
{
    // Example: r = 0.25 gives pi / 2, a quarter turn.
    return 2.0 * std::numbers::pi * m_rate;
}

void FlameButton::setDisc(const QRectF &disc)
{
    m_disc = disc;
    placeEmitter();
    update();
}

QPointF FlameButton::armPosition() const
{
    return RoundButton::rimPoint(m_disc.center(), RoundButton::flameRadius(m_disc), m_rate);
}

void FlameButton::placeEmitter()
{
    m_emitter.setNodeScale(RoundButton::flameScale(m_disc));
    m_emitter.setEmitter(armPosition(), centerRotation());
}

void FlameButton::advanceFlame(double seconds)
{
    // Example: 0.05 s runs steps of 0.016, 0.016, 0.016 and 0.002; the 1e-9 bound keeps a rounding
    // leftover from adding a tiny extra step.
    for (double left = seconds; left > 1e-9; left -= kFrameSeconds)
        m_emitter.advance(std::min(left, kFrameSeconds));
    update();
}

bool FlameButton::isAnimating() const
{
    return m_timer->isActive();
}

void FlameButton::updateTimer()
{
    const bool wanted = isVisible() && !m_emitter.isIdle();
    if (wanted && !m_timer->isActive()) {
        // The clock restarts with the timer, so the first frame's step is measured from now and
        // not from when the timer last stopped.
        m_clock.start();
        m_timer->start();
    } else if (!wanted && m_timer->isActive()) {
        m_timer->stop();
    }
}

void FlameButton::frame()
{
    // Example: a frame that comes 300 ms after the last advances the flame by only 0.05 s.
    const double dt = std::min(kLongestStep, m_clock.restart() / 1000.0);
    m_emitter.advance(dt);
    update();
    // Stops the timer once the emitter is idle or the widget is hidden.
    updateTimer();
}

void FlameButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_emitter.paint(painter);
}

void FlameButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void FlameButton::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Particles left from before would burst out at once when shown again.
    m_emitter.clear();
    updateTimer();
}

void FlameButton::mousePressEvent(QMouseEvent *event)
{
    auto *div = qobject_cast<RoundButton *>(parentWidget());
    if (event->button() != Qt::LeftButton || !div
        || !RoundButton::clickRect(m_disc).contains(event->position())) {
        // An ignored press goes on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    div->press();
}

void FlameButton::mouseReleaseEvent(QMouseEvent *event)
{
    auto *div = qobject_cast<RoundButton *>(parentWidget());
    // The release is not checked against the click area, so release() is called wherever the left
    // button is let go.
    if (event->button() != Qt::LeftButton || !div) {
        event->ignore();
        return;
    }
    div->release();
}

} // namespace tarnwick
