#include "access/AppSandboxFileAccessPersist.h"

#include "access/AppSandboxFileURL.h"
#include "platform/PathNames.h"
#include "platform/TWUserDefaults.h"

AppSandboxFileAccessPersist::AppSandboxFileAccessPersist(TWUserDefaults &defaults)
    : m_defaults(defaults)
{
}

QString AppSandboxFileAccessPersist::keyForBookmarkDataForURL(const QUrl &url)
{
    return QLatin1String("bd_") + AppSandboxFileURL::absoluteString(url);
}

std::optional<AppSandboxBookmark> AppSandboxFileAccessPersist::bookmarkDataForURL(const QUrl &url) const
{
    QByteArray path = AppSandboxFileURL::pathOf(url);
    QUrl current = url;
    while (path.size() >= 2) {
        // Bookmarks here never follow a moved item, so one that names another
        // path than its key was not written by this store; it grants nothing.
        const auto data = AppSandboxBookmark::fromJson(m_defaults.value(keyForBookmarkDataForURL(current)));
        if (data && data->path() == path)
            return data;
        // Every ancestor is a folder, so its URL ends with "/".
        path = PathNames::parentOf(path);
        current = AppSandboxFileURL::fromPath(path, true);
    }
    return std::nullopt;
}

bool AppSandboxFileAccessPersist::setBookmarkData(const AppSandboxBookmark &data, const QUrl &url)
{
    m_defaults.setValue(keyForBookmarkDataForURL(url), data.toJson());
    return m_defaults.synchronize();
}
