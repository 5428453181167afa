#include "access/AppSandboxFileAccess.h"

#include "access/AppSandboxFileAccessOpenSavePanelDelegate.h"
#include "access/AppSandboxFileURL.h"
#include "platform/ItemStatus.h"
#include "platform/TWUserDefaults.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

namespace {

QString applicationName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Tarnwick") : name;
}

QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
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
    if (persist && lookup.stale)
        persistPermissionPath(*lookup.resolved);
    startUsing(*lookup.resolved);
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
    bool dataAbsent = !lookup.resolved || lookup.stale;

    QByteArray granted;
    if (lookup.resolved) {
        granted = *lookup.resolved;
    } else {
        granted = AppSandboxFileURL::normalisedPath(AppSandboxFileURL::pathOf(askPermissionForUrl(normalised)));
        if (granted.isEmpty())
            return false;
    }

    if (persist && dataAbsent)
        persistPermissionPath(granted);
    else if (!persist)
        m_persist.removeBookmarkData(normalised);

    startUsing(granted);
    if (block)
        block();
    return true;
}

QUrl AppSandboxFileAccess::askPermissionForUrl(const QUrl &url)
{
    const QByteArray path = AppSandboxFileURL::pathOf(url);
    if (path.isEmpty())
        return {};
    const AppSandboxFileAccessOpenSavePanelDelegate delegate(url);

    QByteArray startFolder = path;
    while (startFolder.size() >= 2 && ItemStatus::ofPath(startFolder).kind == ItemStatus::Kind::Missing)
        startFolder = parentOf(startFolder);

    AppSandboxFileAccessPanel::Request request;
    AppSandboxFileAccessPanel *panel;
    {
        QMutexLocker locker(&m_mutex);
        request.title = m_title;
        request.message = m_message;
        request.prompt = m_prompt;
        panel = m_panel;
    }
    if (!panel)
        return {};
    request.startFolder = startFolder;
    request.delegate = &delegate;

    QUrl chosen;
    const auto run = [&] { chosen = panel->runModal(request); };
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        run();
    else
        QMetaObject::invokeMethod(app, run, Qt::BlockingQueuedConnection);

    // The panel enforces the filter too; an answer outside it is no grant.
    if (chosen.isEmpty() || !delegate.panel(chosen))
        return {};
    return chosen;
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
    for (QByteArray current = path; !current.isEmpty(); current = parentOf(current)) {
        if (m_accessing.contains(current))
            return true;
        if (current == "/")
            break;
    }
    return false;
}

void AppSandboxFileAccess::startUsing(const QByteArray &path)
{
    QMutexLocker locker(&m_mutex);
    m_accessing.insert(path);
}
