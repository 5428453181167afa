#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <compare>
#include <cstddef>
#include <functional>
#include <vector>

struct evp_md_ctx_st; // OpenSSL's EVP_MD_CTX

namespace tarnwick {

// A SHA-256 digest, raw.
using Digest = std::array<unsigned char, 32>;
// The first half of one: what tells files apart by their first look, where a
// match only means a full read, never a duplicate.
using EdgeDigest = std::array<unsigned char, 16>;

// What names one content of a file between two looks at it: the file
// (device, inode) and its status (length, modification and change times, ns).
// While all five stay the same, the content is taken to be the same. A plain
// value; any thread.
struct ContentKey
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    auto operator<=>(const ContentKey &) const = default;
};

// SHA-256 through OpenSSL's EVP interface, which uses the processor's SHA
// instructions where it has them: hashing then keeps up with any disk. One
// per thread.
class Sha256
{
public:
    Sha256();
    // The state of other: what it was given so far, to go on from there.
    Sha256(const Sha256 &other);
    ~Sha256();
    Sha256 &operator=(const Sha256 &) = delete;

    void reset();
    void add(const void *data, std::size_t bytes);
    Digest result();

private:
    evp_md_ctx_st *m_context;
};

// Reads a file's content for a digest: opened without following a link and
// without touching its access time where allowed, checked to be the file of
// the key before and after the read (a file that changed meanwhile gives no
// digest), read in order in large reads. Whichever thread calls it; one
// buffer per thread.
namespace ContentDigest {

// Files up to this length are read whole by the first look, which is then
// their full digest.
constexpr qint64 kEdgeBytes = 4096;
constexpr qint64 kWholeAtFirstLook = 2 * kEdgeBytes;
// The read size of a full digest.
constexpr std::size_t kReadBytes = std::size_t(1) << 20;

enum class Part {
    Edges, // the first and last kEdgeBytes (the whole of a file up to kWholeAtFirstLook)
    Whole,
};

enum class Outcome {
    Done,
    Changed, // not the file of the key any more, or changed while being read
    Unreadable,
    Stopped,
};

struct Reading
{
    // The caller's (two per thread), grown here to what a read needs.
    QByteArray *buffer = nullptr;
    QByteArray *spare = nullptr;
    const std::atomic<bool> *isStop = nullptr;
    // Called after each read with the bytes it gave.
    std::function<void(qint64 bytes)> onRead;
    // Called once the file is open.
    std::function<void()> onOpen;
};

// The digest of part of the file at path, which must be the file of key.
Outcome digestOf(const QByteArray &path, const ContentKey &key, Part part, const Reading &reading, Digest &digest);

// One of files of one length whose full digests are wanted together.
struct Member
{
    QByteArray path;
    ContentKey key;
    Outcome outcome = Outcome::Unreadable;
    Digest digest {};
    qint64 bytesRead = 0;
};

// The full digests of files of one length, read side by side, a large read
// of each in turn: the first is hashed and the others compared with it,
// each hashed on its own only from where it differs. Each file is read once,
// and what is hashed once stands for every file found equal to it byte for
// byte: copies of one content cost one digest. Few files at a time: each is
// open until the end.
void digestTogether(std::vector<Member> &members, const Reading &reading);

} // namespace ContentDigest

} // namespace tarnwick
