/*
 * Raises the soft open-file limit to the hard one when it is lower; a failing getrlimit or
 * setrlimit leaves the limit unchanged.
 */
#include "fileops/ProcessLimits.h"

#include <sys/resource.h>

namespace tarnwick {

namespace ProcessLimits {

void raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace ProcessLimits

} // namespace tarnwick
