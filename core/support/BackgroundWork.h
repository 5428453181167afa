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

// Lowers the calling thread's priority, once; for threads of pool() only:
// a thread cannot take back a priority it gave up.
void yieldToTheWindow();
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
