#include "fileops/Trash.h"

#include "desktop/UserFolders.h"
#include "fileops/ComponentWalk.h"
#include "fileops/DirectoryListing.h"
#include "fileops/ExcludedInside.h"
#include "fileops/FileOpFailure.h"
#include "fileops/FileOperations.h"
#include "fileops/FolderWalk.h"
#include "fileops/ItemIdentity.h"
#include "fileops/ItemParent.h"
#include "fileops/MountTable.h"
#include "fileops/PathNames.h"
#include "fileops/TrashLeftovers.h"
#include "fileops/UniqueFd.h"
#include "support/SafeText.h"
#include "support/Translations.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tarnwick {

namespace {

QString whatFailed()
{
    return Translations::localized("Could not move to the Trash");
}

// Longest name in files/ whose record (NAME.trashinfo) still fits NAME_MAX.
constexpr qsizetype kTrashNameMax = NAME_MAX - qsizetype(sizeof(".trashinfo") - 1);
constexpr int kMaxAttempts = 10000;

FileOpResult failure(int error, const QByteArray &path)
{
    return FileOpFailure::of(error, path, whatFailed());
}

// A failure of the trash folder rather than of the item: the user needs to
// know which folder refused.
FileOpResult trashFailure(int error, const QByteArray &itemPath, const QByteArray &trashPath)
{
    FileOpResult result = failure(error, itemPath);
    result.message = Translations::localized("%1 (Trash folder “%2”)")
                         .arg(result.message, QFile::decodeName(SafeText::elidedInTheMiddle(trashPath)));
    return result;
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, std::size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// name inside dirFd as a folder of ours, made (0700) when missing. A link is
// never followed unless followLink: a trash reached through a link could put
// the user's items where someone else can read them.
UniqueFd folderOf(int dirFd, const char *name, bool followLink = false)
{
    if (::mkdirat(dirFd, name, S_IRWXU) != 0 && errno != EEXIST)
        return UniqueFd::failed(errno);
    return UniqueFd::fromCall(
        ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
}

// A trash folder ready to take items: itself, files/ and info/.
struct TrashFolder
{
    UniqueFd top;
    UniqueFd files;
    UniqueFd info;
    QByteArray path;
    QByteArray topdir; // the file system's top for a volume trash; empty for the home trash
    int error = 0;
    std::unique_ptr<TrashLeftovers> leftovers; // once a batch uses it
    // Folders moved in whose directorysizes lines are still to be written:
    // their lines, and their names as the lines encode them.
    QByteArray measuredLines;
    QSet<QByteArray> measuredNames;
};

// Opens files/ and info/ inside trash.top, made when missing.
void openInside(TrashFolder &trash)
{
    trash.files = folderOf(trash.top.get(), "files");
    trash.info = folderOf(trash.top.get(), "info");
    trash.error = !trash.files.valid() ? trash.files.error() : trash.info.error();
}

// A trash folder at the top of a volume is ours only if it is a folder owned
// by us: anyone may create names next to it.
bool ownFolder(const UniqueFd &fd)
{
    struct stat sb;
    return fd.valid() && ::fstat(fd.get(), &sb) == 0 && S_ISDIR(sb.st_mode) && sb.st_uid == ::getuid();
}

TrashFolder homeTrashFolder()
{
    TrashFolder trash;
    trash.path = Trash::homeTrash();
    if (const int error = PathNames::makeFolders(trash.path)) {
        trash.error = error;
        return trash;
    }
    // The home trash is the user's own; its folder may be a link they made.
    trash.top = ComponentWalk::openPath(trash.path, O_RDONLY);
    if (!trash.top.valid()) {
        trash.error = trash.top.error();
        return trash;
    }
    openInside(trash);
    return trash;
}

TrashFolder volumeTrashFolder(const QByteArray &topdir)
{
    TrashFolder trash;
    trash.topdir = topdir;
    const UniqueFd top = ComponentWalk::openPath(topdir, O_PATH);
    if (!top.valid()) {
        trash.error = top.error();
        trash.path = topdir;
        return trash;
    }
    const QByteArray uid = QByteArray::number(::getuid());
    // $topdir/.Trash/$uid, only under a real folder with the sticky bit, so
    // nobody else can take or swap our folder in it.
    struct stat shared;
    if (::fstatat(top.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode)
        && (shared.st_mode & S_ISVTX)) {
        const UniqueFd sharedFd = UniqueFd::fromCall(
            ::openat(top.get(), ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (sharedFd.valid()) {
            trash.top = folderOf(sharedFd.get(), uid.constData());
            trash.path = PathNames::joined(PathNames::joined(topdir, ".Trash"), uid);
            if (ownFolder(trash.top)) {
                openInside(trash);
                if (!trash.error)
                    return trash;
            }
        }
    }
    trash = TrashFolder();
    trash.topdir = topdir;
    trash.path = PathNames::joined(topdir, ".Trash-" + uid);
    trash.top = folderOf(top.get(), (".Trash-" + uid).constData());
    if (!trash.top.valid()) {
        trash.error = trash.top.error();
        return trash;
    }
    if (!ownFolder(trash.top)) {
        trash.error = EPERM;
        return trash;
    }
    openInside(trash);
    return trash;
}

// The top of the file system that holds the open folder fd, whose path is
// path: the highest folder on the way up on the same device, or a mount of
// it. Found by going up through ".." from the folder itself, so a path
// longer than the kernel resolves in one call still leads to the real top,
// never to a folder on the way; path only gives it its name. 0, or the errno
// that kept the way up from being followed.
int topdirOf(int fd, const QByteArray &path, quint64 device, QByteArray &top)
{
    UniqueFd current = UniqueFd::fromCall(::openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    qsizetype levels = 0;
    for (;;) {
        if (!current.valid())
            return current.error();
        const ItemIdentity here = ItemIdentity::ofOpen(current.get());
        if (!here.ok())
            return here.error;
        if (here.mountRoot || here.device != device)
            break;
        UniqueFd up = UniqueFd::fromCall(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!up.valid())
            return up.error();
        const ItemIdentity above = ItemIdentity::ofOpen(up.get());
        if (!above.ok())
            return above.error;
        if (above.device != device || above.sameItem(here))
            break;
        current = std::move(up);
        ++levels;
    }
    top = path;
    for (; levels > 0; --levels) {
        const qsizetype slash = top.lastIndexOf('/');
        if (slash < 0 || top == "/")
            return FileOpFailure::kChangedSinceScan; // fewer folders on the path than on the way up: it moved
        top.truncate(slash > 0 ? slash : 1);
    }
    return 0;
}

quint64 deviceOf(const QByteArray &path)
{
    struct stat sb;
    return ::stat(PathNames::nearestExistingFolder(path).constData(), &sb) == 0 ? quint64(sb.st_dev) : 0;
}

// Disk use of a folder and all it holds, as du -B1 counts it; mounts inside
// are not entered. -1 when it could not be walked.
class FolderUsage : private FolderWalk::Visitor
{
public:
    qint64 of(int parentFd, const char *name, const QByteArray &path)
    {
        const ItemIdentity parent = ItemIdentity::ofOpen(parentFd);
        ItemIdentity opened;
        UniqueFd fd = ComponentWalk::openChildFolder(parentFd, name, parent.device, &opened);
        struct stat sb;
        if (!fd.valid() || ::fstat(fd.get(), &sb) != 0)
            return -1;
        m_bytes = qint64(sb.st_blocks) * 512;
        return m_walk.run(path, parentFd, name, fd.get(), opened, *this) == 0 ? m_bytes : -1;
    }

private:
    FolderWalk::Step enter(FolderWalk &walk) override
    {
        DirectoryListing::readEntries(walk.fd(), m_entries);
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const char *name = m_entries.name(i);
            struct stat sb;
            if (DirectoryListing::isDotOrDotDot(name) || ::fstatat(walk.fd(), name, &sb, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            m_bytes += qint64(sb.st_blocks) * 512;
            if (S_ISDIR(sb.st_mode))
                walk.addFolder(name);
        }
        return FolderWalk::Step::Continue;
    }
    FolderWalk::Step cannotOpen(FolderWalk &, const char *, int) override { return FolderWalk::Step::Continue; }
    FolderWalk::Step leave(FolderWalk &) override { return FolderWalk::Step::Continue; }

    qint64 m_bytes = 0;
    DirectoryListing::Entries m_entries;
    FolderWalk m_walk;
};

// directorysizes lets a file manager show the size of the Trash without
// walking every folder in it: one line "size mtime name" per folder in
// files/, the mtime being its record's. It is rewritten whole under a new
// name and renamed into place, so a reader never sees half of it; lines of
// folders no longer in files/ go. Only a cache: when it cannot be written
// the trash stays correct.
// Rewrites directorysizes in the trash folder topFd without the lines of
// the names replaced (encoded) and of folders no longer in files/ (filesFd),
// with added at its end.
void writeDirectorySizes(int topFd, int filesFd, const QSet<QByteArray> &replaced, const QByteArray &added)
{
    QByteArray text;
    const UniqueFd old = UniqueFd::fromCall(::openat(topFd, "directorysizes", O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (old.valid()) {
        QByteArray content;
        char buffer[1 << 15];
        for (ssize_t n; (n = ::read(old.get(), buffer, sizeof buffer)) > 0 && content.size() < (64 << 20);)
            content.append(buffer, n);
        for (const QByteArray &line : content.split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 3 || replaced.contains(fields[2]))
                continue;
            const QByteArray name = QByteArray::fromPercentEncoding(fields[2]);
            struct stat entry;
            if (name.isEmpty() || name.contains('/')
                || ::fstatat(filesFd, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0
                || !S_ISDIR(entry.st_mode))
                continue;
            text += line + '\n';
        }
    } else if (added.isEmpty()) {
        return; // nothing to take out of a file that is not there
    }
    text += added;

    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary = "directorysizes." + QByteArray::number(::getpid()) + '.'
                                     + QByteArray::number(QRandomGenerator::global()->bounded(1000000));
        const int fd = ::openat(topFd, temporary.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return;
        const bool written = writeAll(fd, text);
        ::close(fd);
        if (!written || ::renameat(topFd, temporary.constData(), topFd, "directorysizes") != 0)
            ::unlinkat(topFd, temporary.constData(), 0);
        return;
    }
}

// The line of the folder trashName, just moved into the trash, is kept
// for the next writeDirectorySizes(): the file is rewritten once for all the
// folders of a batch, not once per folder.
void measureFolder(TrashFolder &trash, const QByteArray &trashName, const QByteArray &itemPath)
{
    const qint64 bytes = FolderUsage().of(trash.files.get(), trashName.constData(), itemPath);
    struct stat info;
    if (bytes < 0 || ::fstatat(trash.info.get(), (trashName + ".trashinfo").constData(), &info, 0) != 0)
        return;
    const QByteArray encodedName = trashName.toPercentEncoding();
    trash.measuredNames.insert(encodedName);
    trash.measuredLines += QByteArray::number(bytes) + ' ' + QByteArray::number(qint64(info.st_mtime)) + ' '
                           + encodedName + '\n';
}

void writeMeasuredFolders(TrashFolder &trash)
{
    if (trash.measuredLines.isEmpty())
        return;
    writeDirectorySizes(trash.top.get(), trash.files.get(), trash.measuredNames, trash.measuredLines);
    trash.measuredNames.clear();
    trash.measuredLines.clear();
}

} // namespace

namespace Trash {

QByteArray homeTrash()
{
    return UserFolders::dataHome() + "/Trash";
}

QByteArray encodedPath(const QByteArray &path)
{
    return path.toPercentEncoding("/");
}

QByteArray infoText(const QByteArray &encodedOriginalPath, std::time_t deletedAt)
{
    std::tm local{};
    ::localtime_r(&deletedAt, &local);
    char date[32];
    const std::size_t size = std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + encodedOriginalPath + "\nDeletionDate=" + QByteArray(date, qsizetype(size)) + '\n';
}

QByteArray trashNameOf(const QByteArray &name, int attempt)
{
    // The extension stays last, so the Trash still shows the right kind of
    // file; a leading dot is no extension.
    const qsizetype dot = name.lastIndexOf('.');
    const bool hasExtension = dot > 0 && name.size() - dot <= 16;
    QByteArray stem = hasExtension ? name.left(dot) : name;
    const QByteArray extension = hasExtension ? name.mid(dot) : QByteArray();
    const QByteArray suffix = (attempt > 1 ? '.' + QByteArray::number(attempt) : QByteArray()) + extension;
    if (stem.size() + suffix.size() > kTrashNameMax) {
        const qsizetype limit = kTrashNameMax - suffix.size();
        // Never cut a UTF-8 sequence in two: its first byte is at most three
        // before. Bytes that are no such sequence are cut where they fall, so
        // a name of them keeps a name.
        qsizetype keep = limit;
        while (keep > 0 && keep > limit - 3 && (uchar(stem.at(keep)) & 0xC0) == 0x80)
            --keep;
        stem.truncate((uchar(stem.at(keep)) & 0xC0) == 0x80 ? limit : keep);
    }
    return stem + suffix;
}

FileOpResult trashPath(const ScannedItem &scanned, const Exclusions *exclusions)
{
    Batch batch(exclusions);
    batch.add(0, scanned);
    FileOpResult outcome;
    batch.flush([&](std::size_t, FileOpResult result) {
        outcome = std::move(result);
        return true;
    });
    return outcome;
}

namespace {

// An item added to a batch: refused already (settled), or its record written
// under trashName and the item waiting to move.
struct Entry
{
    std::size_t tag = 0;
    std::optional<FileOpResult> settled;
    ItemParent parent;
    ItemIdentity item;
    QByteArray itemPath;
    QByteArray original; // where it is, links resolved
    QByteArray info;     // its record's text
    TrashFolder *trash = nullptr;
    int attempt = 0; // of trashNameOf
    QByteArray trashName;
    quint64 recordInode = 0;
    Batch::Check beforeMove;

    QByteArray infoName() const { return trashName + ".trashinfo"; }
    void takeBackRecord() const { ::unlinkat(trash->info.get(), infoName().constData(), 0); }
};

} // namespace

struct Batch::State
{
    const Exclusions *exclusions = nullptr;
    std::optional<quint64> homeDevice;
    MountTable mounts; // read once for all folders, again only after a mount changed
    // Opened once for all items: the home trash (empty topdir) and the trash
    // of each other file system met.
    std::vector<std::unique_ptr<TrashFolder>> trashes;
    std::vector<Entry> entries;

    // The trash at topdir, opened when first asked for; one that failed to
    // open is tried again for the next item.
    TrashFolder *trashAt(const QByteArray &topdir, TrashFolder &failed)
    {
        for (const std::unique_ptr<TrashFolder> &trash : trashes)
            if (trash->topdir == topdir)
                return trash.get();
        auto opened = std::make_unique<TrashFolder>(topdir.isEmpty() ? homeTrashFolder() : volumeTrashFolder(topdir));
        if (opened->error) {
            failed = std::move(*opened);
            return nullptr;
        }
        opened->leftovers = std::make_unique<TrashLeftovers>(opened->top.get());
        trashes.push_back(std::move(opened));
        return trashes.back().get();
    }

    std::optional<FileOpResult> prepare(Entry &entry, const ScannedItem &scanned);
};

namespace {

// Writes the record infoName into info/, never over another one: 0, EEXIST
// when the name is taken, or why it could not be written (nothing left then).
// With flushNow it is on disk when this returns. inode is the record's.
int writeRecord(const TrashFolder &trash, const QByteArray &infoName, const QByteArray &info, bool flushNow,
                quint64 &inode)
{
    const int fd = ::openat(trash.info.get(), infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno;
    struct stat sb;
    const bool written = writeAll(fd, info) && (!flushNow || ::fsync(fd) == 0) && ::fstat(fd, &sb) == 0;
    const int writeError = errno;
    ::close(fd);
    if (written) {
        inode = quint64(sb.st_ino);
        return 0;
    }
    ::unlinkat(trash.info.get(), infoName.constData(), 0);
    return writeError ? writeError : EIO;
}

// The record of entry under the first free name from entry.attempt on: 0,
// or why none could be written.
int reserveName(Entry &entry, bool flushNow)
{
    for (; entry.attempt <= kMaxAttempts; ++entry.attempt) {
        entry.trashName = trashNameOf(entry.parent.names.last(), entry.attempt);
        // A name left in files/ without its record is never replaced.
        struct stat taken;
        if (::fstatat(entry.trash->files.get(), entry.trashName.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        const int error = writeRecord(*entry.trash, entry.infoName(), entry.info, flushNow, entry.recordInode);
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

// Flushes the record of entry by itself: 0 or why it failed.
int flushRecord(const Entry &entry)
{
    const UniqueFd fd = UniqueFd::fromCall(
        ::openat(entry.trash->info.get(), entry.infoName().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return fd.error();
    return ::fsync(fd.get()) == 0 ? 0 : errno;
}

} // namespace

std::optional<FileOpResult> Batch::State::prepare(Entry &entry, const ScannedItem &scanned)
{
    const QByteArray &itemPath = entry.itemPath;
    if (exclusions && ExcludedInside::excludesItem(*exclusions, scanned))
        return ExcludedInside::refusal(itemPath, whatFailed());
    entry.parent = ItemParent::reach(scanned);
    if (entry.parent.error)
        return failure(entry.parent.error, itemPath);
    const QByteArray name = entry.parent.names.last();
    const int parentFd = entry.parent.fd.get();
    entry.item = ItemIdentity::at(parentFd, name.constData());
    const ItemIdentity &item = entry.item;
    if (!item.ok())
        return failure(item.error, itemPath);
    if (!scanned.sameAs(item))
        return failure(FileOpFailure::kChangedSinceScan, itemPath);
    // The rename would take whatever is mounted inside into the Trash too.
    if (item.isFolder()) {
        if (const int error = mounts.mountedBeneath(parentFd, name.constData(), item))
            return error == FileOpFailure::kMountedHere ? MountTable::mountedInside(itemPath, whatFailed())
                                                        : failure(error, itemPath);
        // Nothing of a download in progress is carried into the Trash.
        if (exclusions) {
            ExcludedInside inside(*exclusions);
            if (FileOpResult held = inside.check(parentFd, name.constData(), item, itemPath, whatFailed());
                !held.ok())
                return held;
        }
    }

    // Where the item is now, links resolved: what the record keeps, and how
    // the top of its file system is found.
    QByteArray folder = PathNames::ofOpen(parentFd);
    if (folder.isEmpty()) {
        const std::optional<QByteArray> root = PathNames::resolved(scanned.root);
        if (!root)
            return failure(errno, itemPath);
        folder = *root;
        for (qsizetype i = 0; i + 1 < entry.parent.names.size(); ++i)
            folder = PathNames::joined(folder, entry.parent.names[i]);
    }
    entry.original = PathNames::joined(folder, name);

    if (!homeDevice)
        homeDevice = deviceOf(homeTrash());
    QByteArray topdir;
    if (*homeDevice != item.device)
        if (const int error = topdirOf(parentFd, folder, item.device, topdir))
            return failure(error, itemPath);
    TrashFolder failed;
    entry.trash = trashAt(topdir, failed);
    if (!entry.trash)
        return trashFailure(failed.error, itemPath, failed.path);
    QByteArray recorded = entry.original;
    if (!topdir.isEmpty())
        recorded = topdir == "/" ? entry.original.mid(1) : entry.original.mid(topdir.size() + 1);
    entry.info = infoText(encodedPath(recorded), std::time(nullptr));
    entry.attempt = 1;
    if (const int error = reserveName(entry, false))
        return trashFailure(error, itemPath, entry.trash->path);
    return std::nullopt;
}

Batch::Batch(const Exclusions *exclusions)
    : m_state(std::make_unique<State>())
{
    m_state->exclusions = exclusions;
}

Batch::~Batch()
{
    // Nothing that was not flushed has moved: its records would name nothing.
    for (const Entry &entry : m_state->entries)
        if (!entry.settled)
            entry.takeBackRecord();
}

void Batch::add(std::size_t tag, const ScannedItem &item, Check beforeMove)
{
    Entry entry;
    entry.tag = tag;
    entry.itemPath = item.path();
    entry.beforeMove = std::move(beforeMove);
    entry.settled = m_state->prepare(entry, item);
    if (entry.settled)
        entry.parent = ItemParent(); // no folder held open for an item that stays
    m_state->entries.push_back(std::move(entry));
}

void Batch::addSettled(std::size_t tag, FileOpResult result)
{
    Entry entry;
    entry.tag = tag;
    entry.settled = std::move(result);
    m_state->entries.push_back(std::move(entry));
}

std::size_t Batch::size() const
{
    return m_state->entries.size();
}

namespace {

// Moves the item of entry, whose record is on disk, into files/: the outcome.
FileOpResult moveIntoTrash(Entry &entry)
{
    TrashFolder &trash = *entry.trash;
    const ItemIdentity &item = entry.item;
    const int parentFd = entry.parent.fd.get();
    const char *name = entry.parent.name();
    for (;;) {
        const int renameError = FileOperations::renameNoReplace(parentFd, name, trash.files.get(),
                                                                entry.trashName.constData());
        if (renameError == EEXIST) {
            // A name that came into files/ after its record was written; never
            // replaced. The next name's record is flushed on its own.
            entry.takeBackRecord();
            ++entry.attempt;
            if (const int error = reserveName(entry, true))
                return trashFailure(error, entry.itemPath, trash.path);
            continue;
        }
        if (renameError) {
            entry.takeBackRecord();
            if (renameError == EXDEV)
                return FileOpFailure::of(EXDEV, entry.itemPath, whatFailed(),
                                         Translations::localized(
                                             "its Trash is on another file system, and nothing is copied there"));
            return failure(renameError, entry.itemPath);
        }
        break;
    }
    // Another item could have taken the name between the check and the
    // rename: that one goes back, with nothing recorded. One that cannot
    // go back keeps its record, so it can still be restored from the Trash.
    if (const ItemIdentity moved = ItemIdentity::at(trash.files.get(), entry.trashName.constData());
        !moved.sameItem(item)) {
        if (moved.error == ENOENT
            || FileOperations::renameNoReplace(trash.files.get(), entry.trashName.constData(), parentFd, name) == 0)
            entry.takeBackRecord();
        return failure(FileOpFailure::kChangedSinceScan, entry.itemPath);
    }
    if (item.isFolder())
        measureFolder(trash, entry.trashName, entry.itemPath);
    FileOpResult done = FileOpResult::success();
    done.path = entry.original;
    done.placedAt = PathNames::joined(trash.path + "/files", entry.trashName);
    done.trashInfoPath = PathNames::joined(trash.path + "/info", entry.infoName());
    done.placedDevice = item.device;
    done.placedInode = item.inode;
    if (item.hasBirthTime)
        done.placedBirthNs = item.btimeNs;
    return done;
}

} // namespace

void Batch::flush(const Take &take)
{
    std::vector<Entry> entries = std::exchange(m_state->entries, {});
    // On disk before any item moves: an item in files/ without its record is
    // lost to every file manager. Flushing each record costs a journal
    // commit apiece; one sync of the file system commits them all.
    std::vector<Entry *> written;
    for (Entry &entry : entries)
        if (!entry.settled)
            written.push_back(&entry);
    const auto flushEach = [](const std::vector<Entry *> &records) {
        for (Entry *entry : records)
            if (const int error = flushRecord(*entry)) {
                entry->takeBackRecord();
                entry->settled = trashFailure(error, entry->itemPath, entry->trash->path);
            }
    };
    if (written.size() == 1) {
        flushEach(written);
    } else {
        for (const std::unique_ptr<TrashFolder> &trash : m_state->trashes) {
            std::vector<Entry *> here;
            for (Entry *entry : written)
                if (entry->trash == trash.get())
                    here.push_back(entry);
            if (here.empty())
                continue;
            // Noted first, so a crash before the moves leaves records a
            // later batch knows for ours.
            std::vector<std::pair<QByteArray, quint64>> noted;
            for (const Entry *entry : here)
                noted.emplace_back(entry->infoName(), entry->recordInode);
            trash->leftovers->note(noted);
            if (::syncfs(trash->info.get()) != 0)
                flushEach(here);
        }
    }
    const auto settle = qScopeGuard([this] {
        for (const std::unique_ptr<TrashFolder> &trash : m_state->trashes) {
            trash->leftovers->settled();
            writeMeasuredFolders(*trash);
        }
    });

    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry &entry = entries[i];
        FileOpResult result;
        if (entry.settled) {
            result = std::move(*entry.settled);
        } else if (std::optional<FileOpResult> refusal = entry.beforeMove ? entry.beforeMove() : std::nullopt) {
            entry.takeBackRecord();
            result = std::move(*refusal);
        } else {
            result = moveIntoTrash(entry);
        }
        if (!take(entry.tag, std::move(result))) {
            for (std::size_t j = i + 1; j < entries.size(); ++j)
                if (!entries[j].settled)
                    entries[j].takeBackRecord();
            return;
        }
    }
}

void forgetFolderSize(int trashFd, const QByteArray &trashName)
{
    const UniqueFd files = UniqueFd::fromCall(::openat(trashFd, "files", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (files.valid())
        writeDirectorySizes(trashFd, files.get(), {trashName.toPercentEncoding()}, {});
}

} // namespace Trash

} // namespace tarnwick
