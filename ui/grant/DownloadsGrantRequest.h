#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <vector>

class QWidget;

namespace tarnwick {

class FolderGrants;
class DownloadsConsentDialog;

// The Downloads grant of the main controller: the silent check at launch and
// before a scan, and the one question that names the folder and asks to read
// it ("Allow" or "Cancel"). "Allow" stores the same grant a chosen folder
// would; a Downloads folder that does not exist is said to be missing, with
// the other-folders chooser offered instead. Nothing waits: the question is
// window-modal and the answer comes in a callback. Owned by Application; UI
// thread, so a grant is settled before any worker starts. The grant service
// it works on outlives it.
class DownloadsGrantRequest : public QObject
{
    Q_OBJECT

public:
    explicit DownloadsGrantRequest(FolderGrants &fileAccess, QObject *parent = nullptr);
    ~DownloadsGrantRequest() override;

    // The folder URL (ending in "/") of the user's Downloads folder.
    static QUrl downloadsURL();
    // The application's name as shown to the user.
    static QString appName();

    // True when a stored grant of the folder starts without asking; may
    // rewrite a stale grant. Shows nothing.
    bool canStartSilently(const QUrl &downloadsUrl);
    bool canStartSilently() { return canStartSilently(downloadsURL()); }

    // Answers true at once, showing nothing, when the stored grant starts;
    // else asks window-modally on parent and answers when the question
    // closes: true (and the grant stored) on "Allow", false otherwise. Calls
    // made while it is open wait for the same answer.
    void grantUserPermission(QWidget *parent, std::function<void(bool)> callBack);

    // The question while it is shown, else null.
    DownloadsConsentDialog *consentDialog() const;

signals:
    // The Downloads folder is missing and the user asked to pick others.
    void otherFoldersRequested();

private:
    void finish(DownloadsConsentDialog *dialog);

    FolderGrants &m_fileAccess;
    QPointer<DownloadsConsentDialog> m_consentDialog;
    std::vector<std::function<void(bool)>> m_waiting;
};

} // namespace tarnwick
