#include "support/BackgroundWork.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace tarnwick {

namespace {

Q_GLOBAL_STATIC(QThreadPool, s_background)

thread_local bool t_yielded = false;

// Qt waits for its global pool as the application object goes; tasks of this
// one (freeing a result, say) end there too, not after main() has returned.
void waitForBackgroundWork()
{
    s_background()->waitForDone();
}

} // namespace

QThreadPool &BackgroundWork::pool()
{
    static const bool waitsAtTheEnd = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(waitForBackgroundWork);
        return true;
    }();
    Q_UNUSED(waitsAtTheEnd);
    return *s_background();
}

bool BackgroundWork::yieldsToTheWindow()
{
    return t_yielded;
}

void BackgroundWork::yieldToTheWindow(int nice)
{
    static thread_local int t_nice = 0;
    if (t_yielded && t_nice >= nice)
        return;
    t_yielded = true;
    t_nice = nice;
    // Linux keeps a priority per thread: this one alone, and what it starts.
    const id_t thread = id_t(::gettid());
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && now < nice)
        ::setpriority(PRIO_PROCESS, thread, nice);
}

} // namespace tarnwick
