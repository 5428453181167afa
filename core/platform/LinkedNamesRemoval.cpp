#include "platform/LinkedNamesRemoval.h"

#include "platform/FileOpFailure.h"
#include "platform/TWComponentWalk.h"
#include "platform/TWUniqueFd.h"
#include "support/TWMultilingualManager.h"

#include <QByteArrayList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder that holds relativePath below the moved folder, reached one
// copied folder at a time.
TWUniqueFd folderOf(int parentFd, const char *name, const TWItemIdentity &item, const TWCopiedItems &copied,
                    const QByteArrayList &names)
{
    TWItemIdentity opened;
    TWUniqueFd folder = TWComponentWalk::openChildFolder(parentFd, name, item.device, &opened);
    if (folder.valid() && !opened.sameItem(item))
        return TWUniqueFd::failed(FileOpFailure::kChangedSinceScan);
    for (qsizetype i = 0; folder.valid() && i + 1 < names.size(); ++i) {
        folder = TWComponentWalk::openChildFolder(folder.get(), names[i].constData(), item.device, &opened);
        if (folder.valid() && !copied.copiedFolder(opened))
            return TWUniqueFd::failed(FileOpFailure::kChangedSinceScan);
    }
    return folder;
}

// The same file as copied: what removing its other names cannot change.
bool sameFile(const TWItemIdentity &now, const TWItemIdentity &copied)
{
    return now.ok() && now.sameItem(copied) && now.mode == copied.mode && now.uid == copied.uid
           && now.size == copied.size;
}

} // namespace

namespace LinkedNamesRemoval {

FileOpResult remove(int parentFd, const char *name, const TWItemIdentity &item, const TWCopiedItems &copied,
                    const QByteArray &path)
{
    FileOpResult result = FileOpResult::success();
    QByteArrayList names;
    for (const auto &[inode, relativePaths] : copied.linkedNames()) {
        const TWItemIdentity *file = copied.find(inode);
        if (!file || relativePaths.size() < 2)
            continue; // one name here: the removal of the rest takes it
        // Every name first, while none has gone yet and so the change time
        // still tells whether the file changed.
        QByteArrayList checked;
        for (const QByteArray &relativePath : relativePaths) {
            if (!TWComponentWalk::namesOf(relativePath, names))
                continue;
            const TWUniqueFd folder = folderOf(parentFd, name, item, copied, names);
            if (folder.valid() && TWItemIdentity::at(folder.get(), names.last().constData()).unchangedSince(*file))
                checked.append(relativePath);
        }
        for (const QByteArray &relativePath : checked) {
            TWComponentWalk::namesOf(relativePath, names);
            const TWUniqueFd folder = folderOf(parentFd, name, item, copied, names);
            const char *last = names.last().constData();
            if (!folder.valid() || !sameFile(TWItemIdentity::at(folder.get(), last), *file))
                continue;
            if (::unlinkat(folder.get(), last, 0) != 0 && errno != ENOENT && result.ok())
                result = FileOpFailure::of(errno, path + '/' + relativePath,
                                           TWMultilingualManager::LocalizedString("Could not remove"));
        }
    }
    return result;
}

} // namespace LinkedNamesRemoval
