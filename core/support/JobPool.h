#pragma once

class QThreadPool;

namespace tarnwick {

// The pool of the application's own long tasks: the scan, arranging its
// lists, the content search, clean-ups, reading the run log and freeing a
// large result. Not Qt's global pool: Qt's raster painting splits large fills
// into tasks on the global pool and waits for them on the UI thread, so a
// long task of ours there held the window's first paints of a million-row
// result until the lists were arranged. As many threads as the global pool
// would have; the application's end waits for what is still queued. Any
// thread.
namespace JobPool {

QThreadPool &instance();

} // namespace JobPool

} // namespace tarnwick
