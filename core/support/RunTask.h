#pragma once

#include "support/PoolTask.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tarnwick {

// The one way a task hands a value back: runTask() starts work on a pool
// through PoolTask (so ThreadSanitizer sees the hand-over) and answers a
// QFuture of what work returns. A QFutureWatcher made on the UI thread gets
// it there, in one queued event, once the task has finished; waitForFinished()
// joins it from a thread that has nothing else to do. An exception thrown by
// work reaches whoever reads the result. work may take a check that answers
// true once the future was cancelled, to give up early; a result reported
// after the cancel is dropped. Any thread may start a task; work runs on a
// pool thread and must never wait for the thread that waits for it.
namespace RunTask {

using CancelCheck = std::function<bool()>;

template <typename Work>
auto runTask(QThreadPool &pool, Work work)
{
    constexpr bool takesCheck = std::is_invocable_v<Work &, const CancelCheck &>;
    using Result = std::decay_t<typename std::conditional_t<takesCheck, std::invoke_result<Work &, const CancelCheck &>,
                                                   std::invoke_result<Work &>>::type>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    // std::function needs a copyable task: work is kept behind a shared pointer.
    auto shared = std::make_shared<Work>(std::move(work));
    PoolTask::start(pool, [promise, shared]() mutable {
        const CancelCheck cancelled = [raw = promise.get()] { return raw->isCanceled(); };
        try {
            if constexpr (std::is_void_v<Result>) {
                if constexpr (takesCheck)
                    (*shared)(cancelled);
                else
                    (*shared)();
            } else {
                if constexpr (takesCheck)
                    promise->addResult((*shared)(cancelled));
                else
                    promise->addResult((*shared)());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        // What work captured goes here, on the pool thread, not wherever the
        // last copy of the task would otherwise be dropped.
        shared.reset();
        promise->finish();
    });
    return future;
}

} // namespace RunTask

using RunTask::runTask;

} // namespace tarnwick
