#pragma once

// Receives every value a TWAnimationControl's rate takes, including the
// intermediate ones of an animation. Implemented by whoever shows that rate;
// called on the UI thread.
class TWAnimationControlDelegete
{
public:
    virtual ~TWAnimationControlDelegete() = default;
    virtual void animationControlDidChangeRate(double rate) = 0;
};
