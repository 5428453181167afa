/*
 * Keeps the mount points of /proc/self/mountinfo in memory and answers whether one lies strictly
 * beneath a given folder. mountedBeneath first checks that the folder is still the scanned item,
 * then refresh reads the table on the first call and afterwards only when poll reports an event on
 * the open file. read replaces the whole list each time.
 */
#include "fileops/MountTable.h"

#include "fileops/FileOpFailure.h"
#include "fileops/PathNames.h"
#include "support/Translations.h"

#include <QByteArrayList>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// mountinfo writes space, tab, newline and backslash in a path as \ooo.
QByteArray unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // Only a backslash followed by three octal digits, the first 0 to 3 so the value fits a
        // byte, is decoded; any other backslash is kept. Example: \040 gives 0*64 + 4*8 + 0 = 32,
        // a space.
        if (c == '\\' && i + 3 < field.size() && field.at(i + 1) >= '0' && field.at(i + 1) <= '3'
            && field.at(i + 2) >= '0' && field.at(i + 2) <= '7' && field.at(i + 3) >= '0' && field.at(i + 3) <= '7') {
            out.append(char((field.at(i + 1) - '0') * 64 + (field.at(i + 2) - '0') * 8 + (field.at(i + 3) - '0')));
            i += 3;
            continue;
        }
        out.append(c);
    }
    return out;
}

} // namespace

int MountTable::mountedBeneath(int parentFd, const char *name, const ItemIdentity &item)
{
    // With O_NOFOLLOW and O_DIRECTORY, a name that is now a link or no folder fails with ELOOP or
    // ENOTDIR, both read as a changed path.
    const UniqueFd folder = UniqueFd::fromCall(
        ::openat(parentFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid())
        return folder.error() == ELOOP || folder.error() == ENOTDIR ? FileOpFailure::kChangedSinceScan
                                                                    : folder.error();
    if (!ItemIdentity::ofOpen(folder.get()).sameItem(item))
        return FileOpFailure::kChangedSinceScan;
    if (const int error = refresh())
        return error;
    const QByteArray path = PathNames::ofOpen(folder.get());
    if (path.isEmpty()) {
        // Too deep for the kernel to name: whatever is mounted beneath it has
        // a longer path still, which few tables hold; any such one refuses.
        for (const QByteArray &point : m_points)
            if (point.size() >= PATH_MAX)
                return FileOpFailure::kMountedHere;
        return 0;
    }
    // The root's path already ends in its slash, so its prefix is 0 and every other point, such as
    // /mnt, counts. For /home the prefix is 5: /home/x counts, while /homes and /home itself do
    // not.
    const qsizetype prefix = path == "/" ? 0 : path.size();
    for (const QByteArray &point : m_points) {
        if (point.size() > prefix + 1 && point.startsWith(path) && point.at(prefix) == '/')
            return FileOpFailure::kMountedHere;
    }
    return 0;
}

FileOpResult MountTable::mountedInside(const QByteArray &path, const QString &what)
{
    return FileOpFailure::of(FileOpFailure::kMountedHere, path, what,
                             Translations::localized("another file system is mounted inside"));
}

int MountTable::refresh()
{
    if (!m_file.valid()) {
        m_file = UniqueFd::fromCall(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
        if (!m_file.valid())
            return m_file.error();
        return read();
    }
    // A zero timeout only looks and never waits; with no event the list read before stands.
    pollfd changed{m_file.get(), POLLPRI, 0};
    if (::poll(&changed, 1, 0) < 0)
        return errno;
    return changed.revents & (POLLPRI | POLLERR) ? read() : 0;
}

int MountTable::read()
{
    QByteArray text;
    char buffer[1 << 14];
    // Each read starts again at offset 0 of the kept file; a failed seek or read drops the file,
    // so the next refresh reopens and rereads it.
    if (::lseek(m_file.get(), 0, SEEK_SET) != 0) {
        const int error = errno;
        m_file.reset();
        return error;
    }
    for (;;) {
        const ssize_t n = ::read(m_file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            m_file.reset();
            return error;
        }
        if (n == 0)
            break;
        text.append(buffer, n);
    }
    // Cleared only once the whole text is in, so a failed read leaves the old list.
    m_points.clear();
    for (const QByteArray &line : text.split('\n')) {
        // "id parent major:minor root mountpoint options ...": the fifth field.
        qsizetype start = 0;
        for (int field = 0; field < 4 && start >= 0; ++field) {
            start = line.indexOf(' ', start);
            if (start >= 0)
                ++start;
        }
        // A line with fewer than four spaces has no fifth field and is skipped, as is the empty
        // text after the final newline.
        if (start <= 0)
            continue;
        const qsizetype end = line.indexOf(' ', start);
        m_points.push_back(unescaped(line.mid(start, end < 0 ? -1 : end - start)));
    }
    return 0;
}

} // namespace tarnwick
