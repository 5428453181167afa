#pragma once

#include <QtGlobal>

namespace tarnwick {

// The limits of the smart groups one scan places by, copied from the settings
// when the scan starts so that a change made while it runs cannot place one
// scan's items under two rules. The defaults are those of fresh settings.
// A plain value; any thread.
struct ScanThresholds {
    qint64 miniSize = 20'000'000; // Large Files: above this many bytes
    qint64 smallerSize = 5'000; // Small Files: below this many bytes
    qint64 inDays = 90; // Recent: added fewer days ago than this
    qint64 outDays = 360; // Old Files: created more days ago than this

    friend bool operator==(const ScanThresholds &, const ScanThresholds &) = default;
};

} // namespace tarnwick
