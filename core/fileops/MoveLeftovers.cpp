#include "fileops/MoveLeftovers.h"

#include "fileops/DirectoryListing.h"
#include "fileops/ItemIdentity.h"
#include "fileops/TreeRemoval.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace tarnwick {

namespace {

constexpr char kPrefix[] = ".tarnwick-move-";

// Waits for another move's sweep to end; a sweep is short, but a process
// stuck in one must not hold this move for good.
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

MoveLeftovers::MoveLeftovers(int destinationFd)
    : m_lock(UniqueFd::fromCall(::openat(destinationFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)))
{
    if (!m_lock.valid())
        return;
    if (::flock(m_lock.get(), LOCK_EX | LOCK_NB) == 0) {
        sweep();
        // Our own temporary item does not exist yet, so the moment between
        // the two locks exposes nothing of ours to another sweep.
        if (lockShared(m_lock.get()))
            return;
    } else if (errno == EWOULDBLOCK && lockShared(m_lock.get())) {
        return;
    }
    // No lock: nothing swept. Should a sweep elsewhere take our temporary
    // item, the move fails with the source whole; it cannot lose anything.
    m_lock.reset();
}

QByteArray MoveLeftovers::temporaryName()
{
    return kPrefix + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

bool MoveLeftovers::isTemporaryName(const char *name)
{
    const std::size_t prefix = sizeof kPrefix - 1;
    if (std::strncmp(name, kPrefix, prefix) != 0)
        return false;
    const char *rest = name + prefix;
    const std::size_t length = std::strlen(rest);
    if (length == 0 || length > 13) // 2^64 in base 36 has 13 digits
        return false;
    for (const char *c = rest; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z')))
            return false;
    return true;
}

void MoveLeftovers::sweep()
{
    DirectoryListing::Entries entries;
    if (DirectoryListing::readEntries(m_lock.get(), entries) != 0)
        return;
    const uid_t me = ::geteuid();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const char *name = entries.name(i);
        if (!isTemporaryName(name))
            continue;
        const ItemIdentity leftover = ItemIdentity::at(m_lock.get(), name);
        if (!leftover.ok() || leftover.uid != me)
            continue;
        TreeRemoval removal;
        removal.setOwnTree(true);
        removal.remove(m_lock.get(), name, leftover, name);
    }
}

} // namespace tarnwick
