#pragma once

#include <functional>

class QThreadPool;

namespace tarnwick {

// Starts work on a Qt thread pool in a way ThreadSanitizer can follow. Qt
// hands a task to a pooled thread under futexes inside its own libraries,
// where the sanitizer cannot see them, so what the caller prepared for the
// task would look unsynchronised. Under the sanitizer the hand-over is
// announced to it; otherwise this is pool.start(work). Any thread.
namespace PoolTask {

void start(QThreadPool &pool, std::function<void()> work);

// The way back, for a caller that joins a task's future and then reads what
// the task wrote: the task calls handBack(key) when its writes are done, the
// caller tookBack(key) once the join returned, with the same key. The join
// itself happens under Qt's futexes too. No-ops without the sanitizer.
void handBack(const void *key);
void tookBack(const void *key);

} // namespace PoolTask

} // namespace tarnwick
