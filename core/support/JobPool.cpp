#include "support/JobPool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace tarnwick {

namespace {

Q_GLOBAL_STATIC(QThreadPool, s_jobs)

// Qt waits for its global pool as the application object goes; tasks of this
// one (freeing a result, say) end there too, not after main() has returned.
void waitForJobs()
{
    s_jobs()->waitForDone();
}

} // namespace

QThreadPool &JobPool::instance()
{
    static const bool waitsAtTheEnd = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(waitForJobs);
        return true;
    }();
    Q_UNUSED(waitsAtTheEnd);
    return *s_jobs();
}

} // namespace tarnwick
