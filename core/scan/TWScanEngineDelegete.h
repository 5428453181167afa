#pragma once

#include "TWScanItem.h"

// Receives what a walk finds, on the walking thread. Implemented by whoever runs
// the scan; the engine never owns it.
class TWScanEngineDelegete
{
public:
    virtual ~TWScanEngineDelegete() = default;

    // An item has been walked; progress is the running total of the current
    // root (0.0 to 1.0 for a full walk). Folders come after their content.
    virtual void updateWithFile(const TWScanItem &item, double progress) = 0;

    // A folder the walk leaves out on purpose (the home's "Library"); it is
    // neither entered nor reported, so a delegate that sums sizes may measure it.
    virtual void didSkipFolder(const TWScanItem &item) { (void)item; }
};
