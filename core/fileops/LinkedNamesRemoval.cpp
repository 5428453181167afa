#include "fileops/LinkedNamesRemoval.h"

#include "fileops/ComponentWalk.h"
#include "fileops/FileOpFailure.h"
#include "fileops/UniqueFd.h"
#include "support/Translations.h"

#include <QByteArrayList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// The folder that holds relativePath below the moved folder, reached one
// copied folder at a time.
UniqueFd folderOf(int parentFd, const char *name, const ItemIdentity &item, const CopiedItems &copied,
                  const QByteArrayList &names)
{
    ItemIdentity opened;
    UniqueFd folder = ComponentWalk::openChildFolder(parentFd, name, item.device, &opened);
    if (folder.valid() && !opened.sameItem(item))
        return UniqueFd::failed(FileOpFailure::kChangedSinceScan);
    for (qsizetype i = 0; folder.valid() && i + 1 < names.size(); ++i) {
        folder = ComponentWalk::openChildFolder(folder.get(), names[i].constData(), item.device, &opened);
        if (folder.valid() && !copied.copiedFolder(opened))
            return UniqueFd::failed(FileOpFailure::kChangedSinceScan);
    }
    return folder;
}

// The same file as copied: what removing its other names cannot change.
bool sameFile(const ItemIdentity &now, const ItemIdentity &copied)
{
    return now.ok() && now.sameItem(copied) && now.mode == copied.mode && now.uid == copied.uid
           && now.size == copied.size;
}

} // namespace

namespace LinkedNamesRemoval {

FileOpResult remove(int parentFd, const char *name, const ItemIdentity &item, const CopiedItems &copied,
                    const QByteArray &path)
{
    FileOpResult result = FileOpResult::success();
    QByteArrayList names;
    for (const auto &[inode, relativePaths] : copied.linkedNames()) {
        const ItemIdentity *file = copied.find(inode);
        if (!file || relativePaths.size() < 2)
            continue; // one name here: the removal of the rest takes it
        // Every name first, while none has gone yet and so the change time
        // still tells whether the file changed.
        QByteArrayList checked;
        for (const QByteArray &relativePath : relativePaths) {
            if (!ComponentWalk::namesOf(relativePath, names))
                continue;
            const UniqueFd folder = folderOf(parentFd, name, item, copied, names);
            if (folder.valid() && ItemIdentity::at(folder.get(), names.last().constData()).unchangedSince(*file))
                checked.append(relativePath);
        }
        for (const QByteArray &relativePath : checked) {
            ComponentWalk::namesOf(relativePath, names);
            const UniqueFd folder = folderOf(parentFd, name, item, copied, names);
            const char *last = names.last().constData();
            if (!folder.valid() || !sameFile(ItemIdentity::at(folder.get(), last), *file))
                continue;
            if (::unlinkat(folder.get(), last, 0) != 0 && errno != ENOENT && result.ok())
                result = FileOpFailure::of(errno, path + '/' + relativePath,
                                           Translations::localized("Could not remove"));
        }
    }
    return result;
}

} // namespace LinkedNamesRemoval

} // namespace tarnwick
