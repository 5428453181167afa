#include "support/PoolTask.h"

#include <QThreadPool>

#include <utility>

namespace tarnwick {

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
#endif

namespace {

#if defined(__SANITIZE_THREAD__)
// What every hand-over releases and every task acquires first.
char s_handOver;
#endif

} // namespace

namespace PoolTask {

void start(QThreadPool &pool, std::function<void()> work)
{
    std::function<void()> task([work = std::move(work)]() mutable {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(&s_handOver); // before anything the caller made is read
#endif
        work();
    });
#if defined(__SANITIZE_THREAD__)
    __tsan_release(&s_handOver); // after the task is fully made
#endif
    pool.start(std::move(task));
}

void handBack([[maybe_unused]] const void *key)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(key));
#endif
}

void tookBack([[maybe_unused]] const void *key)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(key));
#endif
}

} // namespace PoolTask

} // namespace tarnwick
