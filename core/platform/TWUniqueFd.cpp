/*
 * Descriptor holder that closes on reset and keeps an errno for failed opens; a failure always
 * carries a nonzero error, EIO when none was given.
 */
#include "platform/TWUniqueFd.h"

#include <cerrno>
#include <unistd.h>

TWUniqueFd TWUniqueFd::fromCall(int fd)
{
    TWUniqueFd result(fd);
    if (fd < 0)
        result.m_error = errno ? errno : EIO;
    return result;
}

TWUniqueFd TWUniqueFd::failed(int error)
{
    TWUniqueFd result;
    result.m_error = error ? error : EIO;
    return result;
}

void TWUniqueFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_error = 0;
}
