/*
 * Keeps the set of real paths that stored grants currently cover. startAccess normalises a URL,
 * finds the bookmark of it or its nearest ancestor through m_persist and resolves it. useGrant can
 * rewrite the bookmark when it has gone stale, then adds the path to m_accessing. stopAccess finds
 * the same grant and removes its path, and isAccessing answers by walking up from a path. m_mutex
 * guards only m_accessing.
 */
#include "access/FolderGrants.h"

#include "access/PathUrl.h"
#include "fileops/PathNames.h"
#include "settings/SettingsFile.h"

#include <QMutexLocker>

namespace tarnwick {

namespace {

// The resolved grant of the normalised url, if any.
struct Lookup
{
    std::optional<QByteArray> resolved;
    // Set when the path now holds a different device or inode than the one recorded at grant time.
    bool stale = false;
};

Lookup lookUp(const GrantStore &persist, const QUrl &normalised)
{
    Lookup lookup;
    // The store falls back to the nearest ancestor with a bookmark, so a grant on a folder serves
    // everything beneath it.
    if (const auto data = persist.bookmarkDataForURL(normalised))
        lookup.resolved = data->resolve(&lookup.stale);
    return lookup;
}

} // namespace

FolderGrants::FolderGrants(SettingsFile &defaults)
    : m_persist(defaults)
{
}

FolderGrants &FolderGrants::fileAccess()
{
    // Never destroyed, so it stays valid for whoever holds it until the process ends.
    static FolderGrants *shared = new FolderGrants(SettingsFile::standardUserDefaults());
    return *shared;
}

bool FolderGrants::startAccess(const QUrl &url, bool persist)
{
    const QUrl normalised = PathUrl::normalisedURL(url);
    // Non-local or empty input gives an empty URL and counts as no grant.
    if (normalised.isEmpty())
        return false;
    const Lookup lookup = lookUp(m_persist, normalised);
    if (!lookup.resolved)
        return false;
    // A stale grant is still started; persist only decides whether its bookmark is refreshed with
    // the current device and inode.
    useGrant(*lookup.resolved, persist && lookup.stale);
    return true;
}

bool FolderGrants::persistPermissionPath(const QByteArray &path)
{
    return persistPermissionURL(PathUrl::fromPath(path));
}

bool FolderGrants::persistPermissionURL(const QUrl &url)
{
    const QByteArray path = PathUrl::normalisedPath(PathUrl::pathOf(url));
    // Nothing when the path is relative, runs through a link, or names no existing item;
    // persisting then reports false.
    const auto data = GrantRecord::create(path);
    if (!data)
        return false;
    // The key ends with "/" for a folder, the form the ancestor walk in bookmarkDataForURL looks
    // up.
    return m_persist.setBookmarkData(*data, PathUrl::fromPath(path, data->isFolder()));
}

void FolderGrants::useGrant(const QByteArray &path, bool persist)
{
    const QByteArray real = PathUrl::normalisedPath(path);
    // normalisedPath is empty only for empty input; any other input comes back absolute.
    if (real.isEmpty())
        return;
    if (persist)
        persistPermissionPath(real);
    startUsing(real);
}

bool FolderGrants::stopAccess(const QUrl &url)
{
    const QUrl normalised = PathUrl::normalisedURL(url);
    if (normalised.isEmpty())
        return true;
    const Lookup lookup = lookUp(m_persist, normalised);
    if (lookup.resolved) {
        QMutexLocker locker(&m_mutex);
        // Only the resolved path is removed, under the same lock that startUsing and isAccessing
        // take.
        m_accessing.remove(*lookup.resolved);
    }
    return true;
}

bool FolderGrants::isAccessing(const QByteArray &path) const
{
    QMutexLocker locker(&m_mutex);
    // Stops when parentOf gives back its own input or an empty path, so the loop always ends at
    // the top.
    for (QByteArray current = path; !current.isEmpty();) {
        if (m_accessing.contains(current))
            return true;
        const QByteArray parent = PathNames::parentOf(current);
        if (parent == current)
            break;
        current = parent;
    }
    return false;
}

void FolderGrants::startUsing(const QByteArray &path)
{
    QMutexLocker locker(&m_mutex);
    // Inserting an existing path is a no-op, so repeated starts need one stop.
    m_accessing.insert(path);
}

} // namespace tarnwick
