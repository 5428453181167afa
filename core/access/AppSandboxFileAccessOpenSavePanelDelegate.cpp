/*
 * Filters what a grant panel may accept. The target URL's path is split into components once, at
 * construction. A candidate passes only when its components are a leading run of those components.
 * The URL overload reduces to the path overload.
 */
#include "access/AppSandboxFileAccessOpenSavePanelDelegate.h"

#include "access/AppSandboxFileURL.h"

AppSandboxFileAccessOpenSavePanelDelegate::AppSandboxFileAccessOpenSavePanelDelegate(const QUrl &fileURL)
    : m_url(fileURL)
    , m_urlPath(pathComponents(AppSandboxFileURL::pathOf(fileURL)))
{
}

QList<QByteArray> AppSandboxFileAccessOpenSavePanelDelegate::pathComponents(const QByteArray &path)
{
    QList<QByteArray> components;
    if (path.isEmpty())
        return components;
    // "/" is kept as its own first component, so an absolute and a relative path never share a
    // leading run.
    if (path.startsWith('/'))
        components.append("/");
    for (const QByteArray &part : path.split('/')) {
        // Empty parts from doubled or trailing slashes are dropped: "/a//b/" gives "/", "a", "b".
        if (!part.isEmpty())
            components.append(part);
    }
    return components;
}

bool AppSandboxFileAccessOpenSavePanelDelegate::panel(const QUrl &candidate) const
{
    const QByteArray path = AppSandboxFileURL::pathOf(candidate);
    // Anything that is not a local path has no components in common.
    if (path.isEmpty() && !candidate.isEmpty())
        return false;
    return panel(path);
}

bool AppSandboxFileAccessOpenSavePanelDelegate::panel(const QByteArray &candidatePath) const
{
    const QList<QByteArray> components = pathComponents(candidatePath);
    // With urlPath "/", "a", "b", the candidate "/a" passes, but "/a/c" fails at index 2 and
    // "/a/b/c" fails on size.
    if (components.size() > m_urlPath.size())
        return false;
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (components.at(i) != m_urlPath.at(i))
            return false;
    }
    return true;
}
