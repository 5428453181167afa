#include "grant/DownloadsGrantRequest.h"

#include "access/FolderGrants.h"
#include "access/PathUrl.h"
#include "desktop/UserFolders.h"
#include "grant/DownloadsConsentDialog.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace tarnwick {

DownloadsGrantRequest::DownloadsGrantRequest(FolderGrants &fileAccess, QObject *parent)
    : QObject(parent)
    , m_fileAccess(fileAccess)
{
}

DownloadsGrantRequest::~DownloadsGrantRequest()
{
    // Going away with the question open (the application quits): nobody is
    // left to answer, so the waiting callbacks are dropped, not called.
    if (m_consentDialog) {
        m_consentDialog->disconnect(this);
        delete m_consentDialog.data();
    }
}

DownloadsConsentDialog *DownloadsGrantRequest::consentDialog() const
{
    return m_consentDialog.data();
}

QUrl DownloadsGrantRequest::downloadsURL()
{
    return PathUrl::fromPath(UserFolders::downloadsFolder(), true);
}

QString DownloadsGrantRequest::appName()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Tarnwick") : name;
}

bool DownloadsGrantRequest::canStartSilently(const QUrl &downloadsUrl)
{
    return m_fileAccess.startAccess(downloadsUrl, true);
}

void DownloadsGrantRequest::grantUserPermission(QWidget *parent, std::function<void(bool)> callBack)
{
    const QUrl downloads = downloadsURL();
    if (canStartSilently(downloads)) {
        if (callBack)
            callBack(true);
        return;
    }
    m_waiting.push_back(std::move(callBack));
    if (m_consentDialog) {
        m_consentDialog->raise();
        m_consentDialog->activateWindow();
        return;
    }

    const QByteArray path = PathUrl::pathOf(downloads);
    // A link to a folder is a Downloads folder too; the grant is stored for
    // the folder it leads to.
    const bool exists = !path.isEmpty() && QFileInfo(QFile::decodeName(path)).isDir();
    auto *dialog = new DownloadsConsentDialog(path, exists, parent);
    m_consentDialog = dialog;
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, this, [this, dialog] { finish(dialog); });
    dialog->open();
}

void DownloadsGrantRequest::finish(DownloadsConsentDialog *dialog)
{
    const DownloadsConsentDialog::Answer answer = dialog->answer();
    const QByteArray path = PathUrl::pathOf(downloadsURL());
    // The folder may have gone while the question was up; then nothing is granted.
    const bool granted = answer == DownloadsConsentDialog::Answer::Allow
                         && !PathUrl::normalisedPath(path).isEmpty();
    if (granted)
        m_fileAccess.useGrant(path, true);
    if (m_consentDialog == dialog)
        m_consentDialog = nullptr;
    dialog->deleteLater();
    std::vector<std::function<void(bool)>> waiting;
    waiting.swap(m_waiting);
    for (const auto &callBack : waiting) {
        if (callBack)
            callBack(granted);
    }
    if (answer == DownloadsConsentDialog::Answer::OtherFolders)
        emit otherFoldersRequested();
}

} // namespace tarnwick
