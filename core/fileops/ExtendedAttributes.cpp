#include "fileops/ExtendedAttributes.h"

#include <QByteArrayList>

#include <cerrno>
#include <sys/xattr.h>

namespace tarnwick {

namespace ExtendedAttributes {

namespace {

constexpr const char *kAclNames[] = {"system.posix_acl_access", "system.posix_acl_default"};

// A symbolic link has no descriptor of its own to act through: its folder's
// descriptor in /proc names it, and the l*xattr calls stop at the link.
QByteArray pathOf(const Item &item)
{
    return "/proc/self/fd/" + QByteArray::number(item.folderFd) + '/' + item.name;
}

bool unsupported(int error)
{
    return error == EOPNOTSUPP || error == ENOTSUP;
}

class Access
{
public:
    explicit Access(const Item &item)
        : m_fd(item.fd)
        , m_path(item.fd >= 0 ? QByteArray() : pathOf(item))
    {
    }

    // The names, or the errno; a file system without attributes has none.
    int names(QByteArrayList &out) const
    {
        out.clear();
        QByteArray buffer;
        for (;;) {
            const ssize_t size = list(nullptr, 0);
            if (size < 0)
                return unsupported(errno) ? 0 : errno;
            if (size == 0)
                return 0;
            buffer.resize(size);
            const ssize_t n = list(buffer.data(), std::size_t(size));
            if (n < 0 && errno == ERANGE)
                continue; // grew since its size was asked
            if (n < 0)
                return errno;
            buffer.truncate(n);
            break;
        }
        for (const QByteArray &name : buffer.split('\0'))
            if (!name.isEmpty())
                out.append(name);
        return 0;
    }

    // The value, or the errno (ENODATA: there is none).
    int value(const char *name, QByteArray &out) const
    {
        for (;;) {
            const ssize_t size = get(name, nullptr, 0);
            if (size < 0)
                return errno;
            out.resize(size);
            if (size == 0)
                return 0;
            const ssize_t n = get(name, out.data(), std::size_t(size));
            if (n < 0 && errno == ERANGE)
                continue;
            if (n < 0)
                return errno;
            out.truncate(n);
            return 0;
        }
    }

    int set(const char *name, const QByteArray &value) const
    {
        const int rc = m_fd >= 0 ? ::fsetxattr(m_fd, name, value.constData(), std::size_t(value.size()), 0)
                                 : ::lsetxattr(m_path.constData(), name, value.constData(), std::size_t(value.size()), 0);
        return rc == 0 ? 0 : errno;
    }

    int remove(const char *name) const
    {
        const int rc = m_fd >= 0 ? ::fremovexattr(m_fd, name) : ::lremovexattr(m_path.constData(), name);
        return rc == 0 || errno == ENODATA || unsupported(errno) ? 0 : errno;
    }

private:
    ssize_t list(char *buffer, std::size_t size) const
    {
        return m_fd >= 0 ? ::flistxattr(m_fd, buffer, size) : ::llistxattr(m_path.constData(), buffer, size);
    }
    ssize_t get(const char *name, void *buffer, std::size_t size) const
    {
        return m_fd >= 0 ? ::fgetxattr(m_fd, name, buffer, size)
                         : ::lgetxattr(m_path.constData(), name, buffer, size);
    }

    int m_fd;
    QByteArray m_path;
};

} // namespace

Failure copy(const Item &source, const Item &copy)
{
    const Access from(source);
    const Access to(copy);
    QByteArrayList names;
    if (const int error = from.names(names))
        return {error, {}, true};
    QByteArray value;
    QByteArray present;
    for (const QByteArray &name : names) {
        if (const int error = from.value(name.constData(), value)) {
            if (error == ENODATA)
                continue; // taken off since it was listed
            return {error, name, true};
        }
        // What the destination gave the copy already (a label of its own, an
        // inherited ACL equal to the source's) need not be set again.
        if (to.value(name.constData(), present) == 0 && present == value)
            continue;
        if (const int error = to.set(name.constData(), value))
            return {error, name, false};
    }
    for (const char *acl : kAclNames) {
        if (names.contains(QByteArray(acl)))
            continue;
        if (const int error = to.remove(acl))
            return {error, acl, false};
    }
    return {};
}

} // namespace ExtendedAttributes

} // namespace tarnwick
