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

} // namespace PoolTask

} // namespace tarnwick
