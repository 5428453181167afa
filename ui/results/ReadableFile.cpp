#include "results/ReadableFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

int ReadableFile::openForReading(const char *path, int flags)
{
    // The last-use date sorts items into Recent; looking must not move them.
    // O_NOATIME is refused (EPERM) on files of other users: read them anyway.
    const int fd = ::open(path, flags | O_RDONLY | O_CLOEXEC | O_NOATIME);
    if (fd >= 0 || errno != EPERM)
        return fd;
    return ::open(path, flags | O_RDONLY | O_CLOEXEC);
}

ReadableFile::ReadableFile(const QByteArray &path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    m_fd = openForReading(path.constData(), O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    m_status = ItemStatus::ofOpen(m_fd);
    if (!m_status.ok()) {
        m_error = m_status.error;
        ::close(m_fd);
        m_fd = -1;
    }
}

ReadableFile::~ReadableFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray ReadableFile::head(qint64 maxBytes) const
{
    if (!isRegular() || maxBytes <= 0)
        return QByteArray();
    QByteArray bytes(qsizetype(std::min<qint64>(maxBytes, qint64(m_status.size) + 1)), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::pread(m_fd, bytes.data() + filled, size_t(bytes.size() - filled), off_t(filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return QByteArray();
        if (n == 0)
            break;
        filled += n;
    }
    bytes.truncate(filled);
    return bytes;
}

bool ReadableFile::openDevice(QFile &file) const
{
    if (!isOpen() || !file.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return false;
    return file.seek(0);
}

} // namespace tarnwick
