#include "controls/RingProgress.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace tarnwick {

RingProgress::RingProgress(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(tickInterval());
    connect(m_timer, &QTimer::timeout, this, &RingProgress::tick);
}

RingProgress::~RingProgress() = default;

void RingProgress::setSpeed(quint32 microseconds)
{
    m_speed = microseconds;
    m_timer->setInterval(tickInterval());
}

int RingProgress::tickInterval() const
{
    return std::max(kMinimumTickMs, static_cast<int>(m_speed / 1000));
}

void RingProgress::animateTo(bool fast, double target, UpdateCallback update, Completion completion)
{
    if (target <= 0.0) {
        m_resets.push_back({std::move(update), std::move(completion)});
        if (!m_walking)
            runResets();
        return;
    }

    if (m_walking)
        finishWalk();

    if (m_current >= target) {
        m_current = target;
        if (update)
            update(target);
        if (completion)
            completion();
        runResets();
        return;
    }

    m_walking = true;
    m_target = target;
    m_step = stepSize(fast);
    m_update = std::move(update);
    m_completion = std::move(completion);
    tick();
    if (m_walking)
        m_timer->start();
}

void RingProgress::tick()
{
    if (!m_walking)
        return;
    // Values are summed, not computed from a step count, so a walk to 1.0
    // stops one step short and the caller's next request shows 1.0.
    if (m_current > m_target) {
        finishWalk();
        runResets();
        return;
    }
    m_current += m_step;
    if (m_current > m_target) {
        finishWalk();
        runResets();
        return;
    }
    // A copy: the callback may ask for a new walk, which replaces m_update.
    const UpdateCallback update = m_update;
    if (update)
        update(m_current);
}

void RingProgress::finishWalk()
{
    m_walking = false;
    m_timer->stop();
    m_update = {};
    Completion completion = std::exchange(m_completion, {});
    if (completion)
        completion();
}

void RingProgress::runResets()
{
    // A reset's own callback may ask for a new walk; those resets that arrive
    // meanwhile wait for it like any other.
    while (!m_resets.empty() && !m_walking) {
        Reset reset = std::move(m_resets.front());
        m_resets.erase(m_resets.begin());
        m_current = 0.0;
        if (reset.update)
            reset.update(0.0);
        if (reset.completion)
            reset.completion();
    }
}

} // namespace tarnwick
