#pragma once

#include "controls/ParticleEmitter.h"

#include <QElapsedTimer>
#include <QWidget>

class QTimer;

namespace tarnwick {

// The flame and click layer over a RoundButton's disc: a small particle flame
// that sits on the disc's rim at the tip of the progress and follows it round,
// and the mouse handling that presses the button and calls its listener.
// Child of the RoundButton it serves; UI thread. It animates only while it is
// visible and has a flame to show, so an idle button costs nothing.
class FlameButton : public QWidget
{
    Q_OBJECT

public:
    // The emitter description compiled into the application.
    static constexpr const char *kEmitterResource = ":/cfire.json";

    explicit FlameButton(QWidget *parent = nullptr);
    ~FlameButton() override;

    // Turns the flame to the angle of progress r; it burns while r > 0.
    void showProgress(double r);
    double rate() const { return m_rate; }
    // Clockwise turn of the flame's arm, radians (2 pi r).
    double centerRotation() const;
    // The disc this layer lies over, in this layer's coordinates; the
    // RoundButton sets it whenever it places the layer.
    QRectF disc() const { return m_disc; }
    void setDisc(const QRectF &disc);
    // Where the flame sits, in this layer's coordinates.
    QPointF armPosition() const;

    // Takes the flame colour of the current light or dark palette.
    void refreshColors();

    const ParticleEmitter &emitter() const { return m_emitter; }
    // Runs the flame for the given time in frame-sized steps, without waiting.
    void advanceFlame(double seconds);
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placeEmitter();
    void updateTimer();
    void frame();

    ParticleEmitter m_emitter;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
    QRectF m_disc;
    double m_rate = 0.0;
};

} // namespace tarnwick
