#pragma once

#include "support/RunTask.h"

#include <type_traits>
#include <utility>

class QThreadPool;

namespace tarnwick {

// Work that goes on while the user already looks at the results: arranging
// the lists of a large result, the content search, freeing a large result.
// It runs on a pool of its own, not Qt's global pool: Qt's raster painting
// splits large fills into tasks on the global pool and waits for them on the
// UI thread, so arranging a million-item result there held the window's
// paints until it ended. (The scan and the clean-ups keep one global thread,
// which leaves Qt the other, and run fastest there.) Its threads, the threads
// their tasks start and the helpers of their sorts run at a lower priority,
// so on a machine with few cores the window's paints and answers to clicks
// come first. The application's end waits for what is still queued. Any
// thread.
namespace BackgroundWork {

QThreadPool &pool();

// The nice value of the background pool's threads: about a third of a normal
// thread's weight, so the window's thread gets most of a core it shares with
// one, and the work still goes on at a fair pace beside other programs.
constexpr int kBackgroundNice = 5;
// For a nicety such as thumbnails: the least weight there is, yet never none
// (SCHED_IDLE could starve a thread that holds a lock the window waits for).
constexpr int kLeastNice = 19;

// Lowers the calling thread's priority to nice (never raises it); for
// threads of a pool of their own only: a thread cannot take back a priority
// it gave up.
void yieldToTheWindow(int nice = kBackgroundNice);
// Whether the calling thread did: a helper it starts should too.
bool yieldsToTheWindow();

} // namespace BackgroundWork

// runTask() on the background pool, the task yielding to the window first.
template <typename Work>
auto runInBackground(Work work)
{
    return runTask(BackgroundWork::pool(), [work = std::move(work)](const RunTask::CancelCheck &cancelled) mutable {
        BackgroundWork::yieldToTheWindow();
        if constexpr (std::is_invocable_v<Work &, const RunTask::CancelCheck &>)
            return work(cancelled);
        else
            return work();
    });
}

} // namespace tarnwick
