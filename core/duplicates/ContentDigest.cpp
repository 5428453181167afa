/*
 * Computes SHA-256 digests of file content for the duplicate search, and makes sure each digest
 * belongs to the exact file that a ContentKey names. Sha256 wraps an OpenSSL EVP context.
 * OpenedFile holds one descriptor and checks the open file against the key when it opens, after a
 * failed read and after the last read. digestOf hashes either the two kEdgeBytes edges or the
 * whole of one file. digestTogether reads several files of one length in step: it hashes a
 * leader's chunks once and compares the other files with them byte for byte, and both functions
 * poll Reading::isStop and report bytes through Reading::onRead.
 */
#include "duplicates/ContentDigest.h"

#include "fileops/ItemIdentity.h"

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <memory>
#include <new>
#include <unistd.h>

namespace tarnwick {

Sha256::Sha256()
    : m_context(EVP_MD_CTX_new())
{
    // EVP_MD_CTX_new gives null when allocation fails; throwing here keeps m_context non-null for
    // the whole life of the object.
    if (!m_context)
        throw std::bad_alloc();
    // Sets up SHA-256, so a new object is ready for add() at once.
    reset();
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_context);
}

Sha256::Sha256(const Sha256 &other)
    : m_context(EVP_MD_CTX_new())
{
    // Copies the running hash state, so the copy goes on from exactly the bytes other has taken;
    // digestTogether branches a differing file off the leader's hash this way.
    if (!m_context || !EVP_MD_CTX_copy_ex(m_context, other.m_context))
        throw std::bad_alloc();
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
    // Finalising leaves the context unable to take more input; initialising it again lets the
    // object serve the next file without a new allocation.
    reset();
    return digest;
}

namespace ContentDigest {

namespace {

int openForReading(const QByteArray &path)
{
    // O_NOFOLLOW makes a link now at the path fail with ELOOP instead of being read. O_NONBLOCK
    // keeps an open of a FIFO or device from blocking, and isFileOf then refuses anything that is
    // not a regular file.
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // O_NOATIME is the owner's (or an administrator's) to ask: another user
    // reads the file the ordinary way.
    int fd = ::open(path.constData(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::open(path.constData(), flags);
    return fd;
}

// The open file is still the key's: same file, same length and modification.
bool isFileOf(int fd, const ContentKey &key)
{
    const ItemIdentity now = ItemIdentity::ofOpen(fd);
    return now.ok() && now.isRegularFile() && now.sameItem(key.device, key.inode) && qint64(now.size) == key.size
           && now.mtimeNs == key.modifiedNs;
}

// Reads exactly bytes from offset into buffer, or fails.
bool readAt(int fd, char *buffer, qint64 bytes, qint64 offset)
{
    qint64 done = 0;
    // Loops because pread may return fewer bytes than asked. A return of 0 means the end of the
    // file came first, so the file is now shorter than the read expected.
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

// A file of a key, open for reading: checked to be the key's when opened and
// after its last read.
class OpenedFile
{
public:
    OpenedFile() = default;
    ~OpenedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenedFile(const OpenedFile &) = delete;
    OpenedFile &operator=(const OpenedFile &) = delete;

    Outcome open(const QByteArray &path, const ContentKey &key, const Reading &reading)
    {
        // The key is held by pointer, so it must outlive this object.
        m_key = &key;
        m_fd = openForReading(path);
        if (m_fd < 0)
            return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? Outcome::Changed : Outcome::Unreadable;
        // Runs for every successful open, also one that the identity check then refuses.
        if (reading.onOpen)
            reading.onOpen();
        return isFileOf(m_fd, key) ? Outcome::Done : Outcome::Changed;
    }
    void advise(int advice) { ::posix_fadvise(m_fd, 0, 0, advice); }
    bool isStillTheKeys() const { return isFileOf(m_fd, *m_key); }
    Outcome read(char *into, qint64 bytes, qint64 offset)
    {
        if (readAt(m_fd, into, bytes, offset))
            return Outcome::Done;
        // A failed read on a file that still matches the key counts as unreadable; on one that no
        // longer matches, it counts as changed.
        return isFileOf(m_fd, *m_key) ? Outcome::Unreadable : Outcome::Changed;
    }
    // After the whole length was read: a file that grew, or changed in any
    // other way while read, is another content than its key says.
    Outcome finish()
    {
        char more = 0;
        // One byte at the key's length shows growth. Example: key size 1000, file now 1005 bytes:
        // pread returns 1, and the result is Changed; a return of 0 means the file ends where the
        // key says.
        const ssize_t beyond = ::pread(m_fd, &more, 1, m_key->size);
        if (beyond < 0)
            return Outcome::Unreadable;
        return beyond == 0 && isFileOf(m_fd, *m_key) ? Outcome::Done : Outcome::Changed;
    }

private:
    int m_fd = -1;
    const ContentKey *m_key = nullptr;
};

// Only enlarges, so a thread's buffer keeps its largest size and is not reallocated for smaller
// files.
void grow(QByteArray &buffer, qint64 bytes)
{
    if (buffer.size() < bytes)
        buffer.resize(bytes);
}

} // namespace

Outcome digestOf(const QByteArray &path, const ContentKey &key, Part part, const Reading &reading, Digest &digest)
{
    // Checked before the open, so a stop costs no open.
    if (reading.isStop->load(std::memory_order_relaxed))
        return Outcome::Stopped;
    OpenedFile file;
    if (const Outcome opened = file.open(path, key, reading); opened != Outcome::Done)
        return opened;

    // One hash object per thread, reused; reset is needed because an earlier call on this thread
    // may have returned early after adding bytes.
    thread_local Sha256 sha;
    sha.reset();
    // Example: Edges on 5000 bytes gives wanted 5000, and the else branch reads the file whole in
    // one read, so the first look is the full digest. Edges on 100000 bytes gives 8192 and two
    // reads of 4096, at 0 and at 95904. Whole on 2.5 MiB reads 1 MiB, 1 MiB and 0.5 MiB.
    const qint64 wanted = part == Part::Edges ? std::min(key.size, kWholeAtFirstLook)
                                              : std::min<qint64>(key.size, qint64(kReadBytes));
    grow(*reading.buffer, wanted);
    char *buffer = reading.buffer->data();
    if (part == Part::Edges && key.size > kWholeAtFirstLook) {
        // Two small reads: the kernel's read-ahead would fetch much more.
        file.advise(POSIX_FADV_RANDOM);
        for (const qint64 offset : {qint64(0), key.size - kEdgeBytes}) {
            if (const Outcome read = file.read(buffer, kEdgeBytes, offset); read != Outcome::Done)
                return read;
            sha.add(buffer, std::size_t(kEdgeBytes));
        }
        if (reading.onRead)
            reading.onRead(2 * kEdgeBytes);
        // The edges do not reach the end of the file, so finish() does not apply; the identity is
        // checked once more instead.
        if (!file.isStillTheKeys())
            return Outcome::Changed;
    } else {
        file.advise(POSIX_FADV_SEQUENTIAL);
        for (qint64 offset = 0; offset < key.size;) {
            if (reading.isStop->load(std::memory_order_relaxed))
                return Outcome::Stopped;
            const qint64 bytes = std::min<qint64>(wanted, key.size - offset);
            if (const Outcome read = file.read(buffer, bytes, offset); read != Outcome::Done)
                return read;
            sha.add(buffer, std::size_t(bytes));
            offset += bytes;
            if (reading.onRead)
                reading.onRead(bytes);
        }
        // This path has read up to the key's length, so finish() can also catch a file that grew
        // meanwhile.
        if (const Outcome finished = file.finish(); finished != Outcome::Done)
            return finished;
    }
    digest = sha.result();
    return Outcome::Done;
}

void digestTogether(std::vector<Member> &members, const Reading &reading)
{
    // Out: no longer read. Leader: its chunks feed leaderSha. Follower: equal to the leader so
    // far. Alone: differed once and hashes itself from then on.
    enum class Role : quint8 { Out, Leader, Follower, Alone };
    const std::size_t count = members.size();
    std::vector<OpenedFile> files(count);
    std::vector<Role> roles(count, Role::Out);
    std::vector<std::unique_ptr<Sha256>> alone(count);
    for (std::size_t i = 0; i < count; ++i) {
        members[i].bytesRead = 0;
        members[i].outcome = reading.isStop->load(std::memory_order_relaxed)
                                 ? Outcome::Stopped
                                 : files[i].open(members[i].path, members[i].key, reading);
        // Only opened files take part; the rest keep the outcome that open gave them.
        if (members[i].outcome == Outcome::Done) {
            roles[i] = Role::Follower;
            files[i].advise(POSIX_FADV_SEQUENTIAL);
        }
    }
    // All members share one length, so the first member's size serves for all; an empty list reads
    // nothing.
    const qint64 size = members.empty() ? 0 : members.front().key.size;
    const qint64 chunk = std::min<qint64>(size, qint64(kReadBytes));
    grow(*reading.buffer, chunk);
    grow(*reading.spare, chunk);
    // Two buffers: the leader's chunk must stay in leading while each other file's chunk is read
    // into own for the comparison.
    char *leading = reading.buffer->data();
    char *own = reading.spare->data();
    Sha256 leaderSha;
    const auto fail = [&](std::size_t i, Outcome outcome) {
        roles[i] = Role::Out;
        members[i].outcome = outcome;
    };
    const auto readOne = [&](std::size_t i, char *into, qint64 bytes, qint64 offset) {
        const Outcome read = files[i].read(into, bytes, offset);
        if (read != Outcome::Done) {
            fail(i, read);
            return false;
        }
        members[i].bytesRead += bytes;
        if (reading.onRead)
            reading.onRead(bytes);
        return true;
    };

    for (qint64 offset = 0; offset < size;) {
        // A stop leaves every still active member Stopped, with no digest; members already Out
        // keep their outcome.
        if (reading.isStop->load(std::memory_order_relaxed)) {
            for (std::size_t i = 0; i < count; ++i)
                if (roles[i] != Role::Out)
                    fail(i, Outcome::Stopped);
            return;
        }
        const qint64 bytes = std::min(chunk, size - offset);
        // Those already apart hash on their own.
        for (std::size_t i = 0; i < count; ++i)
            if (roles[i] == Role::Alone && readOne(i, own, bytes, offset))
                alone[i]->add(own, std::size_t(bytes));
        // The leader's part: a follower takes over a leader that failed, as
        // its content so far is the leader's, and so is its digest so far.
        std::size_t leader = count;
        // Members before the leader are Out or Alone, so the first readable Leader or Follower is
        // the current leader, or a follower that takes over from a failed one.
        for (std::size_t i = 0; i < count && leader == count; ++i)
            if ((roles[i] == Role::Leader || roles[i] == Role::Follower) && readOne(i, leading, bytes, offset))
                leader = i;
        if (leader < count)
            roles[leader] = Role::Leader;
        for (std::size_t i = leader + 1; i < count; ++i) {
            if (roles[i] != Role::Follower || !readOne(i, own, bytes, offset))
                continue;
            // leaderSha has not taken this chunk yet, so the copy holds just the bytes both
            // shared. Example: three files, two chunks, the third differs in chunk 2: it starts
            // from the hash of chunk 1 and adds its own chunk 2.
            if (std::memcmp(own, leading, std::size_t(bytes)) != 0) {
                roles[i] = Role::Alone;
                alone[i] = std::make_unique<Sha256>(leaderSha);
                alone[i]->add(own, std::size_t(bytes));
            }
        }
        // Added only after the followers' loop, for the copies that loop makes.
        if (leader < count)
            leaderSha.add(leading, std::size_t(bytes));
        offset += bytes;
    }
    // The leader and every remaining follower matched byte for byte throughout, so they share this
    // digest.
    const Digest shared = leaderSha.result();
    for (std::size_t i = 0; i < count; ++i) {
        if (roles[i] == Role::Out)
            continue;
        // Each active file is checked after its last read; a file that fails here gets no digest.
        members[i].outcome = files[i].finish();
        if (members[i].outcome == Outcome::Done)
            members[i].digest = roles[i] == Role::Alone ? alone[i]->result() : shared;
    }
}

} // namespace ContentDigest

} // namespace tarnwick
