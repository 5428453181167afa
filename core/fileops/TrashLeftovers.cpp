/*
 * Records which trash records a batch is about to flush, so that a later run can remove records
 * whose items never moved. note() writes the record names and inodes to a randomly named file in
 * the Trash folder, and settled() deletes that file. The constructor hands sweep to SweepLock.
 * sweep reads each note file that belongs to this user and checks every record it lists. It
 * deletes the note file only once no record in it is left undecided.
 */
#include "fileops/TrashLeftovers.h"

#include "fileops/DirectoryListing.h"
#include "fileops/ItemIdentity.h"
#include "fileops/UniqueFd.h"

#include <QByteArrayList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// Shared by note(), which names its files with it, and sweep(), which reads only names that
// SweepLock::isRandomName matches against it.
constexpr char kPrefix[] = ".tarnwick-batch-";

QByteArray readSmallFile(int dirFd, const char *name)
{
    const UniqueFd fd = UniqueFd::fromCall(::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    QByteArray content;
    if (!fd.valid())
        return content;
    char buffer[1 << 14];
    // The size cap is checked before each append, so the content can pass 16 MiB by up to one 16
    // KiB buffer. A read error ends the loop early, and the lines cut short are then skipped by
    // sweep.
    for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) > 0 && content.size() < (16 << 20);)
        content.append(buffer, n);
    return content;
}

// Whether the noted record name (of inode) is settled: gone, no longer the
// one noted, or with its item in files/; an orphan old enough is removed and
// settled so. Anything not known for sure stays unsettled.
bool settleRecord(int filesFd, int infoFd, const QByteArray &name, quint64 inode, std::time_t now)
{
    constexpr char kSuffix[] = ".trashinfo";
    const qsizetype suffix = qsizetype(sizeof kSuffix - 1);
    // For example, ".trashinfo" alone has size equal to the suffix, so it is rejected.
    if (name.size() <= suffix || !name.endsWith(kSuffix) || name.contains('/') || name.contains('\0'))
        return true; // never a record of ours: nothing to do with it
    const ItemIdentity record = ItemIdentity::at(infoFd, name.constData());
    if (record.error == ENOENT)
        return true;
    // Any stat error other than ENOENT leaves the record undecided, which keeps the note.
    if (!record.ok())
        return false;
    if (!record.isRegularFile() || record.inode != inode || record.uid != ::geteuid())
        return true; // written since by someone else, or never ours
    // For example, "a.txt.trashinfo" gives "a.txt".
    const QByteArray itemName = name.left(name.size() - suffix);
    struct stat item;
    if (::fstatat(filesFd, itemName.constData(), &item, AT_SYMLINK_NOFOLLOW) == 0)
        return true; // its item is in the Trash: a record like any other
    if (errno != ENOENT)
        return false;
    // For example, a record modified 100 s ago is younger than 600 s, so it stays undecided until
    // a later sweep.
    if (now - std::time_t(record.mtimeNs / 1000000000) < TrashLeftovers::kSettledSeconds)
        return false;
    // ENOENT means the record was already gone, so it still counts as settled.
    return ::unlinkat(infoFd, name.constData(), 0) == 0 || errno == ENOENT;
}

} // namespace

TrashLeftovers::TrashLeftovers(int trashFd)
    : m_trashFd(trashFd)
    , m_lock(trashFd, &TrashLeftovers::sweep)
{
}

void TrashLeftovers::note(const std::vector<std::pair<QByteArray, quint64>> &records)
{
    // Drops any earlier note first, so each object keeps at most one note file. If the lock is not
    // held, that drop still happens.
    settled();
    if (!m_lock.held())
        return;
    QByteArray text;
    for (const auto &[name, inode] : records)
        text += QByteArray::number(inode) + ' ' + name.toPercentEncoding() + '\n';
    // EEXIST tries a new random name. Any other open error gives up with nothing noted.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = SweepLock::randomName(kPrefix);
        const int fd = ::openat(m_trashFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                S_IRUSR | S_IWUSR);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return;
        qsizetype done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.constData() + done, std::size_t(text.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fd);
        // A short write deletes the file, so m_note stays empty.
        if (done == text.size())
            m_note = name;
        else
            ::unlinkat(m_trashFd, name.constData(), 0);
        return;
    }
}

void TrashLeftovers::settled()
{
    if (m_note.isEmpty())
        return;
    ::unlinkat(m_trashFd, m_note.constData(), 0);
    m_note.clear();
}

void TrashLeftovers::sweep(int trashFd)
{
    DirectoryListing::Entries entries;
    if (DirectoryListing::readEntries(trashFd, entries) != 0)
        return;
    const UniqueFd files = UniqueFd::fromCall(::openat(trashFd, "files", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const UniqueFd info = UniqueFd::fromCall(::openat(trashFd, "info", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // If either folder is missing, nothing is swept.
    if (!files.valid() || !info.valid())
        return;
    const std::time_t now = std::time(nullptr);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const char *name = entries.name(i);
        if (!SweepLock::isRandomName(name, kPrefix))
            continue;
        const ItemIdentity note = ItemIdentity::at(trashFd, name);
        if (!note.ok() || !note.isRegularFile() || note.uid != ::geteuid())
            continue;
        bool allSettled = true;
        for (const QByteArray &line : readSmallFile(trashFd, name).split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> fields = line.split(' ');
            bool isNumber = false;
            // A line without exactly two fields, or with a non-numeric inode, leaves isNumber
            // false.
            const quint64 inode = fields.size() == 2 ? fields[0].toULongLong(&isNumber) : 0;
            if (!isNumber)
                continue; // cut short by the crash: it names no record for sure
            if (!settleRecord(files.get(), info.get(), QByteArray::fromPercentEncoding(fields[1]), inode, now))
                allSettled = false;
        }
        // A note with any undecided record stays for a later sweep.
        if (allSettled)
            ::unlinkat(trashFd, name, 0);
    }
}

} // namespace tarnwick
