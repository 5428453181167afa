#pragma once

#include <QObject>

#include <functional>

class QTimer;

namespace tarnwick {

// Walks a shown progress value towards each new target in fixed steps, so a
// ring never jumps forward. Owned by the button it feeds (RoundButton); lives
// and steps on the UI thread, one step per timer tick. Tests drive tick() by
// hand and never spin the event loop, so the walk is deterministic there.
class RingProgress : public QObject
{
    Q_OBJECT

public:
    using UpdateCallback = std::function<void(double)>;
    using Completion = std::function<void()>;

    static constexpr double kFastStep = 0.05;
    static constexpr double kSlowStep = 0.02;
    // A step is never shown faster than one 60 Hz frame.
    static constexpr int kMinimumTickMs = 16;

    explicit RingProgress(QObject *parent = nullptr);
    ~RingProgress() override;

    // The value last reached; it may lie one step past the last value shown.
    double current() const { return m_current; }
    // Pause between two steps, in microseconds.
    quint32 speed() const { return m_speed; }
    void setSpeed(quint32 microseconds);
    int tickInterval() const;

    // Target above 0: cancels the running walk (its completion still runs),
    // then snaps down at once when the target is not above current(), or
    // shows the first step at once and the rest one per tick.
    // Target 0 or below: a reset. It waits for the running walk to end, then
    // sets current() to 0, reports 0 and completes.
    void animateTo(bool fast, double target, UpdateCallback update, Completion completion = {});

    bool isWalking() const { return m_walking; }
    bool hasPendingReset() const { return !m_resets.empty(); }

    // One step of the live walk. The timer calls it; tests call it directly.
    void tick();

    static double stepSize(bool fast) { return fast ? kFastStep : kSlowStep; }

private:
    struct Reset
    {
        UpdateCallback update;
        Completion completion;
    };

    void finishWalk();
    void runResets();

    double m_current = 0.0;
    quint32 m_speed = 10000;
    QTimer *m_timer = nullptr;

    bool m_walking = false;
    double m_target = 0.0;
    double m_step = kFastStep;
    UpdateCallback m_update;
    Completion m_completion;
    std::vector<Reset> m_resets;
};

} // namespace tarnwick
