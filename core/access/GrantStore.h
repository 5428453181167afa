#pragma once

#include "access/GrantRecord.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tarnwick {

class SettingsFile;

// The grant store: one bookmark per granted item, under "bd_" + the item's
// file URL string in the user defaults. Every change is written to disk at
// once so a grant outlives a crash. Holds a reference to the defaults, which
// outlive it; any thread (the defaults lock themselves).
class GrantStore
{
public:
    explicit GrantStore(SettingsFile &defaults);

    // "bd_" + the URL's absolute string, e.g. "bd_file:///home/u/Downloads/".
    static QString keyForBookmarkDataForURL(const QUrl &url);
    // The bookmark stored for url, else for its nearest ancestor that has one.
    // The root folder is never looked up, so a grant of "/" serves nothing; a
    // bookmark of another path than its key's is skipped.
    std::optional<GrantRecord> bookmarkDataForURL(const QUrl &url) const;
    // False when the defaults could not be written (the memory copy still
    // holds the bookmark for this run).
    bool setBookmarkData(const GrantRecord &data, const QUrl &url);
    // The real paths of the folders granted, sorted: each stored folder
    // bookmark that names its own key's path, the root folder aside (the
    // grants bookmarkDataForURL() can serve). Whether each still exists is
    // the caller's to check when it uses one.
    QList<QByteArray> grantedFolders() const;

    SettingsFile &defaults() const { return m_defaults; }

private:
    SettingsFile &m_defaults;
};

} // namespace tarnwick
