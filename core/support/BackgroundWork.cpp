#include "support/BackgroundWork.h"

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

void BackgroundWork::yieldToTheWindow()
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
