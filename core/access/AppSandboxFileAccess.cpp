#include "access/AppSandboxFileAccess.h"

#include "access/AppSandboxFileAccessOpenSavePanelDelegate.h"
#include "access/AppSandboxFileURL.h"
#include "platform/PathNames.h"
#include "platform/TWUserDefaults.h"
#include "support/TWMultilingualManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutexLocker>
#include <QThread>

namespace {

QString applicationName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Tarnwick") : name;
}

// Only the application's thread shows a panel. A worker never waits for it:
// the UI thread may itself be waiting for that worker (at quit, say), and
// then neither would ever go on. A worker gets its grant before it starts.
bool canAskOnThisThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The resolved grant of the normalised url, if any.
struct Lookup
{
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
    // Labels of the generic grant panel; deliberately not translated.
    , m_title(QStringLiteral("Allow Access"))
    , m_message(QStringLiteral("%1 needs to access this path to continue. Click Allow to continue.")
                    .arg(applicationName()))
    , m_prompt(QStringLiteral("Allow"))
{
}

AppSandboxFileAccess &AppSandboxFileAccess::fileAccess()
{
    // Never destroyed: a worker may still ask while statics are torn down.
    static AppSandboxFileAccess *shared = new AppSandboxFileAccess(TWUserDefaults::standardUserDefaults());
    return *shared;
}

QString AppSandboxFileAccess::title() const
{
    QMutexLocker locker(&m_mutex);
    return m_title;
}

void AppSandboxFileAccess::setTitle(const QString &title)
{
    QMutexLocker locker(&m_mutex);
    m_title = title;
}

QString AppSandboxFileAccess::message() const
{
    QMutexLocker locker(&m_mutex);
    return m_message;
}

void AppSandboxFileAccess::setMessage(const QString &message)
{
    QMutexLocker locker(&m_mutex);
    m_message = message;
}

QString AppSandboxFileAccess::prompt() const
{
    QMutexLocker locker(&m_mutex);
    return m_prompt;
}

void AppSandboxFileAccess::setPrompt(const QString &prompt)
{
    QMutexLocker locker(&m_mutex);
    m_prompt = prompt;
}

void AppSandboxFileAccess::setPanel(AppSandboxFileAccessPanel *panel)
{
    QMutexLocker locker(&m_mutex);
    m_panel = panel;
}

bool AppSandboxFileAccess::startAceess(const QUrl &url, bool persist)
{
    const QUrl normalised = AppSandboxFileURL::normalisedURL(url);
    if (normalised.isEmpty())
        return false;
    const Lookup lookup = lookUp(m_persist, normalised);
    if (!lookup.resolved)
        return false;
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
    return m_persist.setBookmarkData(*data, AppSandboxFileURL::fromPath(path, data->isFolder()));
}

bool AppSandboxFileAccess::accessFilePath(const QByteArray &path, const std::function<void()> &block,
                                          bool persist)
{
    return accessFileURL(AppSandboxFileURL::fromPath(path), block, persist);
}

bool AppSandboxFileAccess::accessFileURL(const QUrl &url, const std::function<void()> &block, bool persist)
{
    const QUrl normalised = AppSandboxFileURL::normalisedURL(url);
    if (normalised.isEmpty())
        return false;
    const Lookup lookup = lookUp(m_persist, normalised);
    const QByteArray granted = lookup.resolved ? *lookup.resolved
                                               : AppSandboxFileURL::normalisedPath(
                                                     AppSandboxFileURL::pathOf(askPermissionForUrl(normalised)));
    if (granted.isEmpty())
        return false;
    if (!persist)
        m_persist.removeBookmarkData(normalised);
    useGrant(granted, persist && (!lookup.resolved || lookup.stale));
    if (block)
        block();
    return true;
}

AppSandboxFileAccessPanel::Request AppSandboxFileAccess::requestForURL(const QUrl &url) const
{
    AppSandboxFileAccessPanel::Request request;
    {
        QMutexLocker locker(&m_mutex);
        request.title = m_title;
        request.message = m_message;
        request.prompt = m_prompt;
    }
    const QByteArray path = AppSandboxFileURL::pathOf(url);
    if (!path.isEmpty())
        request.startFolder = PathNames::nearestExistingFolder(path);
    request.refusal = TWMultilingualManager::LocalizedString(
                          "This folder cannot be chosen. Please choose \"%1\" or a folder that contains it.")
                          .arg(QFile::decodeName(path));
    const AppSandboxFileAccessOpenSavePanelDelegate filter(url);
    request.accepts = [filter](const QByteArray &candidate) { return filter.panel(candidate); };
    return request;
}

QUrl AppSandboxFileAccess::acceptedAnswer(const AppSandboxFileAccessPanel::Request &request, const QUrl &answer)
{
    const QByteArray path = AppSandboxFileURL::pathOf(answer);
    if (path.isEmpty() || (request.accepts && !request.accepts(path)))
        return {};
    return answer;
}

void AppSandboxFileAccess::useGrant(const QByteArray &path, bool persist)
{
    const QByteArray real = AppSandboxFileURL::normalisedPath(path);
    if (real.isEmpty())
        return;
    if (persist)
        persistPermissionPath(real);
    startUsing(real);
}

QUrl AppSandboxFileAccess::askPermissionForUrl(const QUrl &url)
{
    if (!canAskOnThisThread())
        return {};
    if (AppSandboxFileURL::pathOf(url).isEmpty())
        return {};
    AppSandboxFileAccessPanel *panel;
    {
        QMutexLocker locker(&m_mutex);
        panel = m_panel;
    }
    if (!panel)
        return {};
    const AppSandboxFileAccessPanel::Request request = requestForURL(url);
    return acceptedAnswer(request, panel->runModal(request));
}

bool AppSandboxFileAccess::stopAccess(const QUrl &url)
{
    const QUrl normalised = AppSandboxFileURL::normalisedURL(url);
    if (normalised.isEmpty())
        return true;
    const Lookup lookup = lookUp(m_persist, normalised);
    if (lookup.resolved) {
        QMutexLocker locker(&m_mutex);
        m_accessing.remove(*lookup.resolved);
    }
    return true;
}

bool AppSandboxFileAccess::isAccessing(const QByteArray &path) const
{
    QMutexLocker locker(&m_mutex);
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
    m_accessing.insert(path);
}
