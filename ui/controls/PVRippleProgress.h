#pragma once

#include "scanbutton/PVParticleEmitter.h"

#include <QElapsedTimer>
#include <QWidget>

#include <vector>

class QTimer;

// A busy indicator: a ring of green particle sources whose particles drift
// towards the centre, around a percentage label that cycles on its own and is
// tied to no real progress. Owned by the view that places it; UI thread. It
// animates only while visible.
class PVRippleProgress : public QWidget
{
    Q_OBJECT

public:
    // Sources sit every 15 degrees; the last one lies on the first.
    static constexpr int kNodeCount = 25;
    static constexpr int kTrackMs = 100;

    explicit PVRippleProgress(QWidget *parent = nullptr);
    ~PVRippleProgress() override;

    double angle() const { return m_angle; }
    QString labelText() const;

    // One tick of the label: the angle moves on by 30 degrees.
    void updateTrack();
    // Runs the particles for the given time in frame-sized steps, at once.
    void advanceParticles(double seconds);
    int particleCount() const;
    bool isAnimating() const;

    QSize sizeHint() const override;

    // Pure helpers.
    static double nextAngle(double angle);
    static QString labelFor(double angle);
    static double ringRadius(const QSizeF &size);
    // Source k, counter-clockwise from 3 o'clock.
    static QPointF nodePosition(int k, const QPointF &centre, double radius);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildRing();
    // Rebuilds the ring when the widget's size moved on since it was built.
    void ensureRing();
    void frame();

    std::vector<PVParticleEmitter> m_nodes;
    QTimer *m_frameTimer = nullptr;
    QTimer *m_trackTimer = nullptr;
    QElapsedTimer m_clock;
    double m_angle = 0.0;
    QSize m_ringSize;
    bool m_ringDark = false;
};
