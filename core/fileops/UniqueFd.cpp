/*
 * Makes descriptor holders that carry a failed open's errno; reset closes the old descriptor
 * first.
 */
#include "fileops/UniqueFd.h"

#include <cerrno>
#include <unistd.h>

namespace tarnwick {

UniqueFd UniqueFd::fromCall(int fd)
{
    UniqueFd result(fd);
    if (fd < 0)
        result.m_error = errno ? errno : EIO;
    return result;
}

UniqueFd UniqueFd::failed(int error)
{
    UniqueFd result;
    result.m_error = error ? error : EIO;
    return result;
}

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_error = 0;
}

} // namespace tarnwick
