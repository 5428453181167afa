/*
 * Reads a whole file into a byte array after checking that it is a regular file within a size
 * limit. It answers Read, Missing or Refused, with a reason for a refusal.
 */
#include "support/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace RegularFile {

Outcome readAll(const QByteArray &path, QByteArray *data, QString *error, qint64 limit)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return Outcome::Refused;
    };
    int fd;
    do {
        // Retried on EINTR. Only ENOENT counts as Missing; any other open failure is Refused.
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT ? Outcome::Missing : refuse(QString::fromLocal8Bit(std::strerror(errno)));

    Outcome outcome = Outcome::Read;
    struct stat sb;
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        outcome = refuse(QStringLiteral("not a regular file"));
    } else if (sb.st_size > limit) {
        outcome = refuse(QStringLiteral("larger than %1 bytes").arg(limit));
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                outcome = refuse(QString::fromLocal8Bit(std::strerror(errno)));
                break;
            }
            if (n == 0)
                break;
            // A file that grows while it is read stops at the limit.
            if (data->size() + n > limit) {
                outcome = refuse(QStringLiteral("larger than %1 bytes").arg(limit));
                break;
            }
            data->append(buffer, n);
        }
    }
    ::close(fd);
    return outcome;
}

} // namespace RegularFile

} // namespace tarnwick
