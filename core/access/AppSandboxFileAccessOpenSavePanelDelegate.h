#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

// The filter of the grant panel: only the asked-for item and the folders above
// it may be chosen, since a grant serves everything below the chosen folder.
// Made per request by AppSandboxFileAccess; a plain value, any thread.
class AppSandboxFileAccessOpenSavePanelDelegate
{
public:
    explicit AppSandboxFileAccessOpenSavePanelDelegate(const QUrl &fileURL);

    QUrl url() const { return m_url; }
    // "/" followed by the names of url's path, taken once at creation.
    QList<QByteArray> urlPath() const { return m_urlPath; }

    // Whether candidate may be chosen: its components are a leading part of
    // urlPath() (exact byte comparison). The panel itself is not needed to
    // decide, so it is not passed.
    bool panel(const QUrl &candidate) const;
    bool panel(const QByteArray &candidatePath) const;

    static QList<QByteArray> pathComponents(const QByteArray &path);

private:
    QUrl m_url;
    QList<QByteArray> m_urlPath;
};
