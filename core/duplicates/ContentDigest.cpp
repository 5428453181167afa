#include "duplicates/ContentDigest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tarnwick {

Sha256::Sha256()
    : m_context(EVP_MD_CTX_new())
{
    if (!m_context)
        throw std::bad_alloc();
    reset();
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_context);
}

void Sha256::reset()
{
    EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr);
}

void Sha256::add(const void *data, std::size_t bytes)
{
    EVP_DigestUpdate(m_context, data, bytes);
}

Digest Sha256::result()
{
    Digest digest {};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, digest.data(), &length);
    reset();
    return digest;
}

namespace ContentDigest {

namespace {

int openForReading(const QByteArray &path)
{
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // O_NOATIME is the owner's (or an administrator's) to ask: another user
    // reads the file the ordinary way.
    int fd = ::open(path.constData(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::open(path.constData(), flags);
    return fd;
}

qint64 nanoseconds(const struct timespec &when)
{
    return qint64(when.tv_sec) * 1000000000 + when.tv_nsec;
}

// The open file is still the key's: same file, same length and modification.
bool isFileOf(int fd, const ContentKey &key)
{
    struct stat now {};
    return ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode) && quint64(now.st_dev) == key.device
           && quint64(now.st_ino) == key.inode && qint64(now.st_size) == key.size
           && nanoseconds(now.st_mtim) == key.modifiedNs;
}

// Reads exactly bytes from offset into buffer, or fails.
bool readAt(int fd, char *buffer, qint64 bytes, qint64 offset)
{
    qint64 done = 0;
    while (done < bytes) {
        const ssize_t got = ::pread(fd, buffer + done, std::size_t(bytes - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

class FileCloser
{
public:
    explicit FileCloser(int fd) : m_fd(fd) { }
    ~FileCloser() { ::close(m_fd); }
    FileCloser(const FileCloser &) = delete;
    FileCloser &operator=(const FileCloser &) = delete;

private:
    int m_fd;
};

} // namespace

Outcome digestOf(const QByteArray &path, const ContentKey &key, Part part, const Reading &reading, Digest &digest)
{
    if (reading.isStop->load(std::memory_order_relaxed))
        return Outcome::Stopped;
    const int fd = openForReading(path);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? Outcome::Changed : Outcome::Unreadable;
    const FileCloser closer(fd);
    if (reading.onOpen)
        reading.onOpen();
    if (!isFileOf(fd, key))
        return Outcome::Changed;

    thread_local Sha256 sha;
    sha.reset();
    const qint64 wanted = part == Part::Edges ? std::min(key.size, kWholeAtFirstLook)
                                              : std::min<qint64>(key.size, qint64(kReadBytes));
    if (reading.buffer->size() < wanted)
        reading.buffer->resize(wanted);
    char *buffer = reading.buffer->data();
    if (part == Part::Edges && key.size > kWholeAtFirstLook) {
        // Two small reads: the kernel's read-ahead would fetch much more.
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
        if (!readAt(fd, buffer, kEdgeBytes, 0) || !readAt(fd, buffer + kEdgeBytes, kEdgeBytes, key.size - kEdgeBytes))
            return isFileOf(fd, key) ? Outcome::Unreadable : Outcome::Changed;
        sha.add(buffer, std::size_t(2 * kEdgeBytes));
        if (reading.onRead)
            reading.onRead(2 * kEdgeBytes);
    } else {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        qint64 offset = 0;
        while (offset < key.size) {
            if (reading.isStop->load(std::memory_order_relaxed))
                return Outcome::Stopped;
            const qint64 bytes = std::min<qint64>(wanted, key.size - offset);
            if (!readAt(fd, buffer, bytes, offset))
                return isFileOf(fd, key) ? Outcome::Unreadable : Outcome::Changed;
            sha.add(buffer, std::size_t(bytes));
            offset += bytes;
            if (reading.onRead)
                reading.onRead(bytes);
        }
        // A file that grew while read is another content than its key says.
        char more = 0;
        const ssize_t beyond = ::pread(fd, &more, 1, key.size);
        if (beyond != 0)
            return beyond > 0 ? Outcome::Changed : Outcome::Unreadable;
    }
    if (!isFileOf(fd, key))
        return Outcome::Changed;
    digest = sha.result();
    return Outcome::Done;
}

} // namespace ContentDigest

} // namespace tarnwick
