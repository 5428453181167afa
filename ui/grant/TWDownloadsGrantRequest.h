#pragma once

#include "access/AppSandboxFileAccessPanel.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <vector>

class AppSandboxFileAccess;
class QFileDialog;
class QWidget;
class TWFolderChooser;

// The Downloads grant of the main controller: the silent check at launch and
// before a scan, and the one request in a folder chooser whose only acceptable
// answer is the Downloads folder itself. It asks the way the grant service
// does (its request, chooser, answer check and storing), only without
// waiting: the chooser is window-modal and the answer comes in a callback.
// Owned by AppDelegate; UI thread, so a grant is settled before any worker
// starts. The grant service it works on outlives it.
class TWDownloadsGrantRequest : public QObject
{
    Q_OBJECT

public:
    explicit TWDownloadsGrantRequest(AppSandboxFileAccess &fileAccess, QObject *parent = nullptr);
    ~TWDownloadsGrantRequest() override;

    // The folder URL (ending in "/") of the user's Downloads folder.
    static QUrl downloadsURL();
    // The application's name as shown to the user.
    static QString appName();

    // True when a stored grant of the folder starts without asking; may
    // rewrite a stale grant. Shows nothing.
    bool canStartSilently(const QUrl &downloadsUrl);
    bool canStartSilently() { return canStartSilently(downloadsURL()); }

    // Answers true at once, showing nothing, when the stored grant starts;
    // else opens the chooser window-modal on parent and answers when it
    // closes: true (and the grant stored) for the Downloads folder, false
    // when cancelled. Calls made while the chooser is open wait for the same
    // answer.
    void grantUserPermission(QWidget *parent, std::function<void(bool)> callBack);

    // Whether candidate may end the request shown in sender: only the
    // Downloads folder, and only in this object's own chooser.
    bool panel(const QFileDialog *sender, const QUrl &candidate) const;

    // The chooser while it is shown, else null.
    TWFolderChooser *userOpenpanel() const;

private:
    void finish(TWFolderChooser *chooser, const AppSandboxFileAccessPanel::Request &request, int result);

    AppSandboxFileAccess &m_fileAccess;
    QPointer<TWFolderChooser> m_userOpenpanel;
    std::vector<std::function<void(bool)>> m_waiting;
};
