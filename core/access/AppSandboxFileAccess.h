#pragma once

#include "access/AppSandboxFileAccessPanel.h"
#include "access/AppSandboxFileAccessPersist.h"

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

class TWUserDefaults;

// Folder access grants: asks for a folder in a panel, keeps the grant as a
// bookmark in the user defaults and resolves it on later runs. The
// application uses the shared instance (fileAccess()); tests make their own
// on their own defaults. Any thread: the labels and the set of items in use
// are locked. Only the application's thread asks the user; called on any
// other thread, a call that would have to ask answers "no grant" at once.
class AppSandboxFileAccess
{
public:
    explicit AppSandboxFileAccess(TWUserDefaults &defaults);
    AppSandboxFileAccess(const AppSandboxFileAccess &) = delete;
    AppSandboxFileAccess &operator=(const AppSandboxFileAccess &) = delete;

    // Made on first use on the standard user defaults.
    static AppSandboxFileAccess &fileAccess();

    QString title() const;
    void setTitle(const QString &title);
    QString message() const;
    void setMessage(const QString &message);
    QString prompt() const;
    void setPrompt(const QString &prompt);

    // The panel askPermissionForUrl() shows; not owned. Without one nothing
    // can be asked and every request is answered as cancelled.
    void setPanel(AppSandboxFileAccessPanel *panel);

    // The question for url: the labels above, the nearest existing folder of
    // url to open at, and the filter that lets only url and the folders above
    // it be chosen. Every way of asking starts from it.
    AppSandboxFileAccessPanel::Request requestForURL(const QUrl &url) const;
    // The answer when it grants: empty when cancelled, not a local folder, or
    // turned down by the request's filter (checked again here, whatever the
    // panel did).
    static QUrl acceptedAnswer(const AppSandboxFileAccessPanel::Request &request, const QUrl &answer);
    // Takes path, which the user chose or a stored grant resolved to, as
    // granted: stores its grant when persist is true (a failed write only
    // means the next run asks again) and starts using it.
    void useGrant(const QByteArray &path, bool persist);

    // Silent check: resolves the stored grant of url (or of an ancestor) and
    // starts using it. A stale grant is used, and rewritten when persist is
    // true. Never shows anything.
    bool startAceess(const QUrl &url, bool persist);
    // Stores a bookmark of the item (normalised first, so lookups find it).
    // False when nothing exists there or the defaults could not be written.
    bool persistPermissionPath(const QByteArray &path);
    bool persistPermissionURL(const QUrl &url);
    // Resolves the grant or asks for one, then runs block with access. With
    // persist false any bookmark under url's own key is removed. Off the
    // application's thread only a stored grant serves: nothing is asked.
    bool accessFilePath(const QByteArray &path, const std::function<void()> &block, bool persist);
    bool accessFileURL(const QUrl &url, const std::function<void()> &block, bool persist);
    // Shows the panel for requestForURL(url) and answers acceptedAnswer():
    // the chosen URL, or an empty URL. On the application's thread only;
    // from any other thread it shows nothing and answers an empty URL at once.
    QUrl askPermissionForUrl(const QUrl &url);
    // Ends the use of the stored grant that serves url. Always true.
    bool stopAccess(const QUrl &url);

    // Whether a started grant covers the real path given.
    bool isAccessing(const QByteArray &path) const;
    AppSandboxFileAccessPersist &persist() { return m_persist; }

private:
    void startUsing(const QByteArray &path);

    AppSandboxFileAccessPersist m_persist;
    mutable QMutex m_mutex;
    QString m_title;
    QString m_message;
    QString m_prompt;
    AppSandboxFileAccessPanel *m_panel = nullptr;
    QSet<QByteArray> m_accessing;
};
