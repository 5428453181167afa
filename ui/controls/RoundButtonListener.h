#pragma once

#include <QString>

#include <functional>

namespace tarnwick {

// Receives the clicks of a round RoundButton button. Implemented by the view
// that owns the button, which passes the click on as a signal (the home view
// for the scan button); called on the UI thread.
class RoundButtonListener
{
public:
    using TitleCallback = std::function<void(const QString &title)>;

    virtual ~RoundButtonListener() = default;

    // The button was pressed. callBack(title) retitles the button and moves its
    // ring back to 0; it may be called later, from the UI thread, any number
    // of times, and does nothing once the button is gone.
    virtual void roundButtonClicked(TitleCallback callBack) = 0;
};

} // namespace tarnwick
