#include "access/GrantStore.h"

#include "access/PathUrl.h"
#include "fileops/PathNames.h"
#include "settings/SettingsFile.h"

#include <algorithm>

namespace tarnwick {

GrantStore::GrantStore(SettingsFile &defaults)
    : m_defaults(defaults)
{
}

QString GrantStore::keyForBookmarkDataForURL(const QUrl &url)
{
    return QLatin1String("bd_") + PathUrl::absoluteString(url);
}

std::optional<GrantRecord> GrantStore::bookmarkDataForURL(const QUrl &url) const
{
    QByteArray path = PathUrl::pathOf(url);
    QUrl current = url;
    while (path.size() >= 2) {
        // Bookmarks here never follow a moved item, so one that names another
        // path than its key was not written by this store; it grants nothing.
        const auto data = GrantRecord::fromJson(m_defaults.value(keyForBookmarkDataForURL(current)));
        if (data && data->path() == path)
            return data;
        // Every ancestor is a folder, so its URL ends with "/".
        path = PathNames::parentOf(path);
        current = PathUrl::fromPath(path, true);
    }
    return std::nullopt;
}

bool GrantStore::setBookmarkData(const GrantRecord &data, const QUrl &url)
{
    m_defaults.setValue(keyForBookmarkDataForURL(url), data.toJson());
    return m_defaults.synchronize();
}

QList<QByteArray> GrantStore::grantedFolders() const
{
    const QString prefix = QStringLiteral("bd_");
    QList<QByteArray> folders;
    for (const QString &key : m_defaults.keys()) {
        if (!key.startsWith(prefix))
            continue;
        const auto data = GrantRecord::fromJson(m_defaults.value(key));
        if (!data || !data->isFolder() || data->path().size() < 2)
            continue;
        if (key != keyForBookmarkDataForURL(PathUrl::fromPath(data->path(), true)))
            continue;
        folders << data->path();
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

} // namespace tarnwick
