#include "support/JobPool.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// Weighs about a third of a normal thread with the scheduler: the window's
// thread gets most of a core it shares with one of these, and the work still
// goes on at a fair pace beside other programs.
constexpr int kBackgroundNice = 5;

Q_GLOBAL_STATIC(QThreadPool, s_jobs)
Q_GLOBAL_STATIC(QThreadPool, s_background)

// Qt waits for its global pool as the application object goes; tasks of these
// (freeing a result, say) end there too, not after main() has returned.
void waitForJobs()
{
    s_jobs()->waitForDone();
    s_background()->waitForDone();
}

void waitAtTheEnd()
{
    static const bool registered = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(waitForJobs);
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

QThreadPool &JobPool::instance()
{
    waitAtTheEnd();
    return *s_jobs();
}

QThreadPool &JobPool::background()
{
    waitAtTheEnd();
    return *s_background();
}

namespace {
thread_local bool t_yielded = false;
} // namespace

bool JobPool::yieldsToTheWindow()
{
    return t_yielded;
}

void JobPool::yieldToTheWindow()
{
    if (t_yielded)
        return;
    t_yielded = true;
    // Linux keeps a priority per thread: this one alone, and what it starts.
    const id_t thread = id_t(::gettid());
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && now < kBackgroundNice)
        ::setpriority(PRIO_PROCESS, thread, kBackgroundNice);
}

} // namespace tarnwick
