#pragma once

#include "support/RunTask.h"

#include <type_traits>
#include <utility>

class QThreadPool;

namespace tarnwick {

// The pools of the application's own tasks. Not Qt's global pool: Qt's raster
// painting splits large fills into tasks on the global pool and waits for
// them on the UI thread, so a long task of ours there held the window's first
// paints of a million-row result until the lists were arranged. The
// application's end waits for what is still queued. Any thread.
namespace JobPool {

// What the user waits for: the scan, a clean-up, reading the run log. As many
// threads as the global pool would have.
QThreadPool &instance();

// What goes on while the user already looks at the results: arranging the
// lists of a large result, the content search, freeing a large result. Its
// threads (and the threads their tasks start) run at a lower priority, so
// on a machine with few cores the window's paints and answers to clicks come
// first.
QThreadPool &background();

// Lowers the calling thread's priority, once; for threads of background()
// only: a thread cannot take a priority it gave up back.
void yieldToTheWindow();
// Whether the calling thread did: a helper it starts should too.
bool yieldsToTheWindow();

} // namespace JobPool

// runTask() on the background pool, the task yielding to the window first.
template <typename Work>
auto runInBackground(Work work)
{
    return runTask(JobPool::background(), [work = std::move(work)](const RunTask::CancelCheck &cancelled) mutable {
        JobPool::yieldToTheWindow();
        if constexpr (std::is_invocable_v<Work &, const RunTask::CancelCheck &>)
            return work(cancelled);
        else
            return work();
    });
}

} // namespace tarnwick
