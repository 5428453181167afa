/*
 * Resolves stored folder grants for a URL and records which real paths are in use. startAceess
 * normalises the URL and asks m_persist for the bookmark of that URL or its nearest ancestor. It
 * resolves the bookmark and passes the resulting path to useGrant, which can rewrite a stale
 * bookmark before adding the path to m_accessing. stopAccess repeats the same lookup and removes
 * the resolved path. isAccessing walks upward from a path to find any started entry. Only
 * m_accessing is guarded by m_mutex; the store is called unlocked.
 */
#include "access/AppSandboxFileAccess.h"

#include "access/AppSandboxFileURL.h"
#include "platform/PathNames.h"
#include "platform/TWUserDefaults.h"

#include <QMutexLocker>

namespace {

// The resolved grant of the normalised url, if any.
struct Lookup
{
    // Stays empty when no bookmark was found or the one found did not resolve.
    std::optional<QByteArray> resolved;
    bool stale = false;
};

Lookup lookUp(const AppSandboxFileAccessPersist &persist, const QUrl &normalised)
{
    Lookup lookup;
    if (const auto data = persist.bookmarkDataForURL(normalised))
        lookup.resolved = data->resolve(&lookup.stale);
    return lookup;
}

} // namespace

AppSandboxFileAccess::AppSandboxFileAccess(TWUserDefaults &defaults)
    : m_persist(defaults)
{
}

AppSandboxFileAccess &AppSandboxFileAccess::fileAccess()
{
    // Never destroyed, so it stays valid for whoever holds it until the process ends.
    static AppSandboxFileAccess *shared = new AppSandboxFileAccess(TWUserDefaults::standardUserDefaults());
    return *shared;
}

bool AppSandboxFileAccess::startAceess(const QUrl &url, bool persist)
{
    const QUrl normalised = AppSandboxFileURL::normalisedURL(url);
    // No usable local path, so no stored grant can match it.
    if (normalised.isEmpty())
        return false;
    const Lookup lookup = lookUp(m_persist, normalised);
    if (!lookup.resolved)
        return false;
    // Only a stale grant is rewritten, and only when the caller asked to persist; an up-to-date
    // bookmark is used without writing the defaults.
    useGrant(*lookup.resolved, persist && lookup.stale);
    return true;
}

bool AppSandboxFileAccess::persistPermissionPath(const QByteArray &path)
{
    return persistPermissionURL(AppSandboxFileURL::fromPath(path));
}

bool AppSandboxFileAccess::persistPermissionURL(const QUrl &url)
{
    const QByteArray path = AppSandboxFileURL::normalisedPath(AppSandboxFileURL::pathOf(url));
    const auto data = AppSandboxBookmark::create(path);
    if (!data)
        return false;
    // A folder's key URL gets a trailing slash, matching the ancestor keys that bookmarkDataForURL
    // builds while it walks upward.
    return m_persist.setBookmarkData(*data, AppSandboxFileURL::fromPath(path, data->isFolder()));
}

void AppSandboxFileAccess::useGrant(const QByteArray &path, bool persist)
{
    const QByteArray real = AppSandboxFileURL::normalisedPath(path);
    if (real.isEmpty())
        return;
    // The result is ignored: a failed write still starts the grant for this run.
    if (persist)
        persistPermissionPath(real);
    startUsing(real);
}

bool AppSandboxFileAccess::stopAccess(const QUrl &url)
{
    const QUrl normalised = AppSandboxFileURL::normalisedURL(url);
    if (normalised.isEmpty())
        return true;
    const Lookup lookup = lookUp(m_persist, normalised);
    if (lookup.resolved) {
        QMutexLocker locker(&m_mutex);
        // Removing the grant's own path is enough, because isAccessing only finds covered paths by
        // walking up to such an entry.
        m_accessing.remove(*lookup.resolved);
    }
    return true;
}

bool AppSandboxFileAccess::isAccessing(const QByteArray &path) const
{
    QMutexLocker locker(&m_mutex);
    // Climbs through PathNames::parentOf until it returns its own input or an empty path, so one
    // folder entry covers every path below it.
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

void AppSandboxFileAccess::startUsing(const QByteArray &path)
{
    QMutexLocker locker(&m_mutex);
    // A set, so starting the same path twice keeps one entry, and one stopAccess ends it.
    m_accessing.insert(path);
}
