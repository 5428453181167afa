/*
 * Puts a trashed or moved item back at its original path, checking first that the item found at
 * the placed path is still the one recorded (reachPlaced, isPlaced). Both routes open the
 * original's folder from "/" through FolderChain, refuse if a name already exists there, rename
 * without replacing, and check the renamed item again, renaming it back on a mismatch. fromTrash
 * also requires the trash record's Path to name the original and removes that record only after
 * success; fromFolder falls back to a MoveBatch when the rename crosses file systems.
 */
#include "fileops/PutBack.h"

#include "fileops/ComponentWalk.h"
#include "fileops/FileOpFailure.h"
#include "fileops/FileOperations.h"
#include "fileops/FolderChain.h"
#include "fileops/ItemIdentity.h"
#include "fileops/PathNames.h"
#include "fileops/ScannedItem.h"
#include "fileops/Trash.h"
#include "fileops/UniqueFd.h"
#include "support/RegularFile.h"
#include "support/Translations.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

namespace {

QString whatFailed()
{
    return Translations::localized("Could not put back");
}

// Gives ENOENT, kChangedSinceScan and EEXIST put-back wording; any other errno keeps the generic
// text of FileOpFailure::of.
FileOpResult failure(int error, const QByteArray &original)
{
    if (error == ENOENT)
        return FileOpFailure::of(error, original, whatFailed(),
                                 Translations::localized("it is no longer where the clean-up put it"));
    if (error == FileOpFailure::kChangedSinceScan)
        return FileOpFailure::of(error, original, whatFailed(),
                                 Translations::localized("what is there now is not the item the clean-up put there"));
    if (error == EEXIST)
        return FileOpFailure::of(error, original, whatFailed(),
                                 Translations::localized("another item is at its place now; it stays where it is"));
    return FileOpFailure::of(error, original, whatFailed());
}

// Device and inode must match; the birth time is compared only when the record holds one and the
// item now reports one, so a record without it matches on inode alone.
bool isPlaced(const ItemIdentity &now, const PutBack::Placed &placed)
{
    return now.ok() && now.sameItem(placed.device, placed.inode)
           && (!placed.birthNs || !now.hasBirthTime || now.btimeNs == *placed.birthNs);
}

// The item at placed.path, opened by its folder: 0 when it is the one
// placed, else the answer for it.
int reachPlaced(const PutBack::Placed &placed, UniqueFd &folder)
{
    folder = ComponentWalk::openPath(PathNames::parentOf(placed.path), O_RDONLY);
    if (!folder.valid())
        return folder.error() == ENOTDIR ? FileOpFailure::kChangedSinceScan : folder.error();
    const ItemIdentity now = ItemIdentity::at(folder.get(), PathNames::baseNameOf(placed.path).constData());
    if (!now.ok())
        return now.error;
    return isPlaced(now, placed) ? 0 : FileOpFailure::kChangedSinceScan;
}

// The folder that is to hold original, made where missing: from "/" one
// name at a time, never through a link.
int openOriginalFolder(const QByteArray &original, UniqueFd &folder)
{
    QByteArrayList names;
    const QByteArray parent = PathNames::parentOf(original);
    // Only an absolute path with a last name is accepted. For "/home/u/x" the parent "/home/u"
    // gives the names "home" and "u"; for "/x" the parent is "/" and the name list stays empty.
    if (!original.startsWith('/') || PathNames::baseNameOf(original).isEmpty()
        || (parent != "/" && !ComponentWalk::namesOf(parent.mid(1), names)))
        return EINVAL;
    const UniqueFd root = UniqueFd::fromCall(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid())
        return root.error();
    folder = FolderChain::openMaking(root.get(), names);
    return folder.valid() ? 0 : folder.error();
}

} // namespace

namespace PutBack {

QByteArray originalInRecord(const QByteArray &infoText, const QByteArray &infoPath)
{
    bool inGroup = false;
    QByteArray encoded;
    // Only the first Path= inside a "[Trash Info]" group counts; any other bracketed line ends the
    // group, so a Path in a later group is ignored.
    for (const QByteArray &line : infoText.split('\n')) {
        if (line.startsWith('['))
            inGroup = line.trimmed() == "[Trash Info]";
        else if (inGroup && line.startsWith("Path=") && encoded.isEmpty())
            encoded = line.mid(5);
    }
    if (encoded.isEmpty())
        return {};
    const QByteArray path = QByteArray::fromPercentEncoding(encoded);
    if (path.startsWith('/'))
        return path;
    // A trash of a volume keeps paths below its top: $topdir/.Trash-$uid or
    // $topdir/.Trash/$uid holds info/.
    const QByteArray trash = PathNames::parentOf(PathNames::parentOf(infoPath));
    QByteArray top = PathNames::parentOf(trash);
    if (PathNames::baseNameOf(top) == ".Trash")
        top = PathNames::parentOf(top);
    return PathNames::joined(top, path);
}

FileOpResult fromTrash(const Placed &placed, const QByteArray &infoPath, const QByteArray &original)
{
    const QByteArray &placedAt = placed.path;
    UniqueFd files;
    if (const int error = reachPlaced(placed, files))
        return failure(error, original);
    QByteArray info;
    const RegularFile::Outcome read = RegularFile::readAll(infoPath, &info, nullptr, 1 << 20);
    // Without its record, or with one that names another place, the item is
    // not the one to put there.
    if (read != RegularFile::Outcome::Read || originalInRecord(info, infoPath) != original)
        return FileOpFailure::of(FileOpFailure::kChangedSinceScan, original, whatFailed(),
                                 Translations::localized("its Trash record does not name this place"));
    UniqueFd target;
    if (const int error = openOriginalFolder(original, target))
        return failure(error, original);
    const QByteArray name = PathNames::baseNameOf(placedAt);
    const QByteArray originalName = PathNames::baseNameOf(original);
    // Checked before the rename so that an occupied place gets the EEXIST answer and nothing
    // moves.
    if (ItemIdentity::at(target.get(), originalName.constData()).ok())
        return failure(EEXIST, original);
    if (const int error = FileOperations::renameNoReplace(files.get(), name.constData(), target.get(),
                                                          originalName.constData()))
        return failure(error, original);
    // Another item could have taken files/NAME between the check and the
    // rename: that one goes back into the Trash.
    if (!isPlaced(ItemIdentity::at(target.get(), originalName.constData()), placed)) {
        // Its outcome is not checked; the put-back is refused either way.
        FileOperations::renameNoReplace(target.get(), originalName.constData(), files.get(), name.constData());
        return failure(FileOpFailure::kChangedSinceScan, original);
    }
    ::unlink(infoPath.constData());
    // Two levels above files/NAME is the trash folder whose directorysizes lists the name.
    const UniqueFd trash = ComponentWalk::openPath(PathNames::parentOf(PathNames::parentOf(placedAt)), O_RDONLY);
    if (trash.valid())
        Trash::forgetFolderSize(trash.get(), name);
    return FileOpResult::success();
}

FileOpResult fromFolder(const Placed &placed, const QByteArray &original, const std::atomic<bool> &isStop)
{
    const QByteArray &placedAt = placed.path;
    UniqueFd placedFolder;
    if (const int error = reachPlaced(placed, placedFolder))
        return failure(error, original);
    const QByteArray name = PathNames::baseNameOf(placedAt);
    // A move keeps the item's name; one that did not is no move of ours.
    if (name != PathNames::baseNameOf(original))
        return failure(EINVAL, original);
    UniqueFd target;
    if (const int error = openOriginalFolder(original, target))
        return failure(error, original);
    if (ItemIdentity::at(target.get(), name.constData()).ok())
        return failure(EEXIST, original);
    const int renameError =
        FileOperations::renameNoReplace(placedFolder.get(), name.constData(), target.get(), name.constData());
    // A rename within one file system is checked afterwards like the trash route, and undone when
    // another item arrived in between.
    if (renameError == 0) {
        if (isPlaced(ItemIdentity::at(target.get(), name.constData()), placed))
            return FileOpResult::success();
        FileOperations::renameNoReplace(target.get(), name.constData(), placedFolder.get(), name.constData());
        return failure(FileOpFailure::kChangedSinceScan, original);
    }
    if (renameError != EXDEV)
        return failure(renameError, original);
    // Across file systems: the move's own copy, checks and order.
    ScannedItem source;
    source.root = PathNames::parentOf(placedAt);
    source.relativePath = name;
    source.device = placed.device;
    source.inode = placed.inode;
    source.birthNs = placed.birthNs;
    // The batch takes the original's folder, so target is not used after this.
    FileOperations::MoveBatch batch(std::move(target), PathNames::parentOf(original), isStop);
    batch.move(source);
    batch.flush();
    std::vector<FileOpResult> results = batch.takeResults();
    // A batch that gives no result is answered as a stop.
    if (results.empty())
        return failure(FileOpFailure::kStopped, original);
    FileOpResult result = std::move(results.front());
    if (result.ok())
        return FileOpResult::success();
    const int error = result.errorCode;
    // The three put-back cases get put-back wording; any other failure keeps the move's own result
    // and message.
    return error == ENOENT || error == FileOpFailure::kChangedSinceScan || error == EEXIST ? failure(error, original)
                                                                                           : result;
}

} // namespace PutBack

} // namespace tarnwick
