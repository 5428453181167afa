#pragma once

#include "support/BackgroundWork.h"
#include "support/RunTask.h"

#include <QFuture>
#include <QThreadPool>

#include <array>
#include <cstddef>
#include <vector>

namespace tarnwick {

// Large sorts shared by two threads: the calling one and a helper of a pool
// of their own. The sorts run on pool tasks, and a helper queued behind that
// pool's busy threads would keep them waiting; a helper never waits for
// anything, so a sort that waits for one always goes on. Any thread.
namespace TwoThreads {

QThreadPool &helpers();
// The helpers of sorts that yield to the window (BackgroundWork::pool()).
QThreadPool &yieldingHelpers();

// Runs work(0) and work(1), at the same time when shared: work(1) as a task
// on a helper, joined by its future before this returns or throws.
// The indices of weights (lists, by their lengths) in two runs, in order:
// the first takes them until it holds half of the total, the second the rest,
// so two threads each get about as much.
std::array<std::vector<std::size_t>, 2> halvesByWeight(const std::vector<std::size_t> &weights);

template <typename Work>
void run(bool shared, Work &&work)
{
    if (!shared) {
        work(0);
        work(1);
        return;
    }
    // What the helper wrote is read here after the join: the key tells the
    // thread sanitizer so.
    const void *const key = &work;
    const bool yields = BackgroundWork::yieldsToTheWindow();
    QFuture<void> helper = runTask(yields ? yieldingHelpers() : helpers(), [&work, key, yields] {
        if (yields)
            BackgroundWork::yieldToTheWindow();
        work(1);
        PoolTask::handBack(key);
    });
    try {
        work(0);
    } catch (...) {
        // The helper still reads what work holds: wait for it, then let the first error go on.
        try {
            helper.waitForFinished();
        } catch (...) {
        }
        PoolTask::tookBack(key);
        throw;
    }
    helper.waitForFinished();
    PoolTask::tookBack(key);
}

} // namespace TwoThreads

} // namespace tarnwick
