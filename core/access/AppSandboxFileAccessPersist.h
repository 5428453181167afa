#pragma once

#include "access/AppSandboxBookmark.h"

#include <QString>
#include <QUrl>

#include <optional>

class TWUserDefaults;

// The grant store: one bookmark per granted item, under "bd_" + the item's
// file URL string in the user defaults. Every change is written to disk at
// once so a grant outlives a crash. Holds a reference to the defaults, which
// outlive it; any thread (the defaults lock themselves).
class AppSandboxFileAccessPersist
{
public:
    explicit AppSandboxFileAccessPersist(TWUserDefaults &defaults);

    // "bd_" + the URL's absolute string, e.g. "bd_file:///home/u/Downloads/".
    static QString keyForBookmarkDataForURL(const QUrl &url);
    // The bookmark stored for url, else for its nearest ancestor that has one.
    // The root folder is never looked up, so a grant of "/" serves nothing; a
    // bookmark of another path than its key's is skipped.
    std::optional<AppSandboxBookmark> bookmarkDataForURL(const QUrl &url) const;
    // False when the defaults could not be written (the memory copy still
    // holds the bookmark for this run).
    bool setBookmarkData(const AppSandboxBookmark &data, const QUrl &url);

    TWUserDefaults &defaults() const { return m_defaults; }

private:
    TWUserDefaults &m_defaults;
};
