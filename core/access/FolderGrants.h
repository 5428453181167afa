#pragma once

#include "access/GrantStore.h"

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QUrl>

namespace tarnwick {

class SettingsFile;

// Folder access grants: keeps a grant the user gave (the UI asks) as a
// bookmark in the user defaults and resolves it on later runs. The
// application uses the shared instance (fileAccess()); tests make their own
// on their own defaults. Any thread: the set of items in use is locked.
// It never asks the user anything itself.
class FolderGrants
{
public:
    explicit FolderGrants(SettingsFile &defaults);
    FolderGrants(const FolderGrants &) = delete;
    FolderGrants &operator=(const FolderGrants &) = delete;

    // Made on first use on the standard user defaults.
    static FolderGrants &fileAccess();

    // Takes path, which the user chose or a stored grant resolved to, as
    // granted: stores its grant when persist is true (a failed write only
    // means the next run asks again) and starts using it.
    void useGrant(const QByteArray &path, bool persist);

    // Silent check: resolves the stored grant of url (or of an ancestor) and
    // starts using it. A stale grant is used, and rewritten when persist is
    // true. Never shows anything.
    bool startAccess(const QUrl &url, bool persist);
    // Stores a bookmark of the item (normalised first, so lookups find it).
    // False when nothing exists there or the defaults could not be written.
    bool persistPermissionPath(const QByteArray &path);
    bool persistPermissionURL(const QUrl &url);
    // Ends the use of the stored grant that serves url. Always true.
    bool stopAccess(const QUrl &url);

    // Whether a started grant covers the real path given.
    bool isAccessing(const QByteArray &path) const;
    GrantStore &persist() { return m_persist; }

private:
    void startUsing(const QByteArray &path);

    GrantStore m_persist;
    mutable QMutex m_mutex;
    QSet<QByteArray> m_accessing;
};

} // namespace tarnwick
