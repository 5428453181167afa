#pragma once

#include "fileops/DirectoryListing.h"
#include "fileops/FileOpResult.h"
#include "fileops/FolderWalk.h"
#include "fileops/ItemIdentity.h"
#include "fileops/ScannedItem.h"
#include "model/Exclusions.h"

#include <QByteArray>
#include <QString>

namespace tarnwick {

// Whether an item to clean up is excluded, or holds something excluded, by
// the settings' exclusions: what the clean-ups ask before they touch an item.
// A rename carries a folder's whole content along, so a folder with a
// download in progress inside is not to be trashed or moved at all; its
// check walks the folder once with FolderWalk, listing each folder and
// taking no status but of entries whose type the listing leaves unknown.
// The walking part is made by the operation that asks, on its thread; the
// rest is stateless.
class ExcludedInside : private FolderWalk::Visitor
{
public:
    explicit ExcludedInside(const Exclusions &exclusions)
        : m_exclusions(exclusions)
    {
    }

    // The item itself is excluded: by its path, or by the name of a
    // component below its scan root.
    static bool excludesItem(const Exclusions &exclusions, const ScannedItem &item);
    // What an excluded item answers: nothing done, and why.
    static FileOpResult refusal(const QByteArray &path, const QString &what);
    // What a folder holding an excluded item answers when it would be
    // carried away whole.
    static FileOpResult holderRefusal(const QByteArray &path, const QString &what);
    // Whether the entry name of the folder a walk is in is excluded: by its
    // name, or, a folder, by its path.
    static bool excludesEntry(const Exclusions &exclusions, FolderWalk &walk, const char *name, bool isFolder);

    // The folder name in the open folder parentFd, verified to be item and
    // named path in messages: OK when nothing inside it is excluded, else
    // holderRefusal(), or the failure of a folder that could not be looked
    // into (what is in it is unknown, so it is refused as well). what words
    // the failure ("Could not move").
    FileOpResult check(int parentFd, const char *name, const ItemIdentity &item, const QByteArray &path,
                       const QString &what);

private:
    FolderWalk::Step enter(FolderWalk &walk) override;
    FolderWalk::Step cannotOpen(FolderWalk &walk, const char *name, int error) override;
    FolderWalk::Step leave(FolderWalk &walk) override;
    FolderWalk::Step refuse(FileOpResult result);

    const Exclusions &m_exclusions;
    QByteArray m_path;
    QString m_what;
    FileOpResult m_result;
    DirectoryListing::Entries m_entries;
    FolderWalk m_walk;
};

} // namespace tarnwick
