#include "fileops/SweepLock.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>

namespace tarnwick {

namespace {

// Waits for another operation's sweep to end; a sweep is short, but a process
// stuck in one must not hold this operation for good.
bool lockShared(int fd)
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

} // namespace

SweepLock::SweepLock(int folderFd, const std::function<void(int folderFd)> &sweep)
    : m_lock(UniqueFd::fromCall(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)))
{
    if (!m_lock.valid())
        return;
    if (::flock(m_lock.get(), LOCK_EX | LOCK_NB) == 0) {
        sweep(m_lock.get());
        // The operation's own items do not exist yet, so the moment between
        // the two locks exposes nothing of it to another sweep.
        if (lockShared(m_lock.get()))
            return;
    } else if (errno == EWOULDBLOCK && lockShared(m_lock.get())) {
        return;
    }
    m_lock.reset();
}

QByteArray SweepLock::randomName(const char *prefix)
{
    return prefix + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

bool SweepLock::isRandomName(const char *name, const char *prefix)
{
    const std::size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0)
        return false;
    const char *rest = name + length;
    const std::size_t size = std::strlen(rest);
    if (size == 0 || size > 13) // 2^64 in base 36 has 13 digits
        return false;
    for (const char *c = rest; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z')))
            return false;
    return true;
}

} // namespace tarnwick
