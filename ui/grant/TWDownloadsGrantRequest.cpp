#include "grant/TWDownloadsGrantRequest.h"

#include "access/AppSandboxFileAccess.h"
#include "access/AppSandboxFileURL.h"
#include "grant/TWDownloadsConsentDialog.h"
#include "platform/UserFolders.h"

#include <QFileInfo>
#include <QGuiApplication>

TWDownloadsGrantRequest::TWDownloadsGrantRequest(AppSandboxFileAccess &fileAccess, QObject *parent)
    : QObject(parent)
    , m_fileAccess(fileAccess)
{
}

TWDownloadsGrantRequest::~TWDownloadsGrantRequest()
{
    // Going away with the question open (the application quits): nobody is
    // left to answer, so the waiting callbacks are dropped, not called.
    if (m_userOpenpanel) {
        m_userOpenpanel->disconnect(this);
        delete m_userOpenpanel.data();
    }
}

TWDownloadsConsentDialog *TWDownloadsGrantRequest::userOpenpanel() const
{
    return m_userOpenpanel.data();
}

QUrl TWDownloadsGrantRequest::downloadsURL()
{
    return AppSandboxFileURL::fromPath(UserFolders::downloadsFolder(), true);
}

QString TWDownloadsGrantRequest::appName()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Tarnwick") : name;
}

bool TWDownloadsGrantRequest::canStartSilently(const QUrl &downloadsUrl)
{
    return m_fileAccess.startAceess(downloadsUrl, true);
}

void TWDownloadsGrantRequest::grantUserPermission(QWidget *parent, std::function<void(bool)> callBack)
{
    const QUrl downloads = downloadsURL();
    if (canStartSilently(downloads)) {
        if (callBack)
            callBack(true);
        return;
    }
    m_waiting.push_back(std::move(callBack));
    if (m_userOpenpanel) {
        m_userOpenpanel->raise();
        m_userOpenpanel->activateWindow();
        return;
    }

    const QByteArray path = AppSandboxFileURL::pathOf(downloads);
    // A link to a folder is a Downloads folder too; the grant is stored for
    // the folder it leads to.
    const bool exists = !path.isEmpty() && QFileInfo(QFile::decodeName(path)).isDir();
    auto *dialog = new TWDownloadsConsentDialog(path, exists, parent);
    m_userOpenpanel = dialog;
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, this, [this, dialog] { finish(dialog); });
    dialog->open();
}

void TWDownloadsGrantRequest::finish(TWDownloadsConsentDialog *dialog)
{
    const TWDownloadsConsentDialog::Answer answer = dialog->answer();
    const QByteArray path = AppSandboxFileURL::pathOf(downloadsURL());
    // The folder may have gone while the question was up; then nothing is granted.
    const bool granted = answer == TWDownloadsConsentDialog::Answer::Allow
                         && !AppSandboxFileURL::normalisedPath(path).isEmpty();
    if (granted)
        m_fileAccess.useGrant(path, true);
    if (m_userOpenpanel == dialog)
        m_userOpenpanel = nullptr;
    dialog->deleteLater();
    std::vector<std::function<void(bool)>> waiting;
    waiting.swap(m_waiting);
    for (const auto &callBack : waiting) {
        if (callBack)
            callBack(granted);
    }
    if (answer == TWDownloadsConsentDialog::Answer::OtherFolders)
        emit otherFoldersRequested();
}
