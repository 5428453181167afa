/*
 * Lists an archive's entries with libarchive by feeding it the caller's descriptor through
 * callbacks on a per-call Source. readBlock checks the stop request, byte budget and deadline
 * before each read, while skipBytes and seekTo let libarchive move with lseek instead of reading.
 * read walks the headers, counting every entry, summing known file sizes and keeping names only up
 * to the display limit. It marks the listing complete only when the end of the archive is reached.
 */
#include "results/ArchiveListing.h"

#include "results/PreviewText.h"

#include <QDeadlineTimer>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace tarnwick {

namespace {

// The byte source libarchive reads through: the caller's descriptor, with
// the budget and the stop request checked on every read, so even one huge
// compressed entry that must be skipped by decompressing it stops in time.
struct Source
{
    int fd = -1;
    qint64 bytesRead = 0;
    qint64 byteBudget = 0;
    QDeadlineTimer deadline;
    // Points at read's own stopRequested parameter, which outlives the archive. An empty function
    // is tested and never called.
    const std::function<bool()> *stopRequested = nullptr;
    bool stoppedByBudget = false;
    char buffer[64 * 1024];
};

la_ssize_t readBlock(struct archive *a, void *data, const void **block)
{
    auto *source = static_cast<Source *>(data);
    // Checked before each read, so the budget can be passed by up to one 64 KiB buffer. A source
    // one byte short of its budget still reads a full block.
    if ((*source->stopRequested && (*source->stopRequested)()) || source->bytesRead >= source->byteBudget
        || source->deadline.hasExpired()) {
        source->stoppedByBudget = true;
        archive_set_error(a, ECANCELED, "listing stopped");
        return -1;
    }
    for (;;) {
        // A read interrupted by a signal is retried. The zero returned at end of file is passed on
        // as is, which libarchive takes as the end of the data.
        const ssize_t n = ::read(source->fd, source->buffer, sizeof source->buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            archive_set_error(a, errno, "read failed");
            return -1;
        }
        source->bytesRead += n;
        *block = source->buffer;
        return n;
    }
}

la_int64_t skipBytes(struct archive *, void *data, la_int64_t request)
{
    auto *source = static_cast<Source *>(data);
    const off_t here = ::lseek(source->fd, 0, SEEK_CUR);
    const off_t end = ::lseek(source->fd, 0, SEEK_END);
    if (here < 0 || end < 0)
        return 0; // not seekable: libarchive reads through instead
    // Clamped to the end of the file. At offset 1000 of a 3000-byte file, a request for 5000 moves
    // to 3000 and reports 2000 bytes skipped.
    const off_t target = std::min<off_t>(here + off_t(request), end);
    return ::lseek(source->fd, target, SEEK_SET) < 0 ? 0 : la_int64_t(target - here);
}

la_int64_t seekTo(struct archive *, void *data, la_int64_t offset, int whence)
{
    auto *source = static_cast<Source *>(data);
    const off_t at = ::lseek(source->fd, off_t(offset), whence);
    return at < 0 ? ARCHIVE_FATAL : la_int64_t(at);
}

QString entryName(struct archive_entry *entry)
{
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return PreviewText::forDisplay(QString::fromUtf8(utf8));
    // Names in no charset libarchive can convert: shown lossily, never dropped.
    if (const char *raw = archive_entry_pathname(entry))
        return PreviewText::forDisplay(QString::fromUtf8(raw));
    return QString();
}

} // namespace

ArchiveListing ArchiveListing::read(int fd, const std::function<bool()> &stopRequested)
{
    return read(fd, stopRequested, Limits());
}

ArchiveListing ArchiveListing::read(int fd, const std::function<bool()> &stopRequested, const Limits &limits)
{
    ArchiveListing listing;
    // Rewinding lets the caller pass a descriptor that was already read from. One that cannot seek
    // gives an unopened listing.
    if (::lseek(fd, 0, SEEK_SET) < 0)
        return listing;

    auto source = std::make_unique<Source>();
    source->fd = fd;
    source->byteBudget = limits.readBytes;
    source->deadline = QDeadlineTimer(limits.milliseconds);
    source->stopRequested = &stopRequested;

    std::unique_ptr<struct archive, int (*)(struct archive *)> a(archive_read_new(), archive_read_free);
    if (!a)
        return listing;
    archive_read_support_filter_all(a.get());
    archive_read_support_format_all(a.get());
    archive_read_set_seek_callback(a.get(), seekTo);
    if (archive_read_open2(a.get(), source.get(), nullptr, readBlock, skipBytes, nullptr) != ARCHIVE_OK)
        return listing;

    struct archive_entry *entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) {
            listing.complete = true;
            break;
        }
        // Entries with warnings still count. Only failed or fatal results end the walk, and they
        // leave complete false.
        if (r < ARCHIVE_WARN) // a damaged tail, or the budget ran out
            break;
        listing.opened = true;
        ++listing.entryCount;
        const bool isFolder = archive_entry_filetype(entry) == AE_IFDIR;
        // Unknown sizes and folders are stored as -1, and only positive file sizes add to
        // unpackedBytes.
        const qint64 size = archive_entry_size_is_set(entry) ? qint64(archive_entry_size(entry)) : -1;
        if (size > 0 && !isFolder)
            listing.unpackedBytes += size;
        if (listing.entries.size() < limits.shownEntries)
            listing.entries.append({entryName(entry), isFolder ? -1 : size, isFolder});
        // Reaching the count limit or a stop leaves complete false, though every entry up to here
        // was counted.
        if (listing.entryCount >= limits.countedEntries || (stopRequested && stopRequested()))
            break;
    }
    // An empty archive is a listing too; a file no format recognised is not.
    if (listing.complete && listing.entryCount == 0)
        listing.opened = archive_format(a.get()) != 0;
    if (!listing.opened)
        listing.complete = false;
    return listing;
}

} // namespace tarnwick
