#include "grant/TWDownloadsGrantRequest.h"

#include "access/AppSandboxFileAccess.h"
#include "access/AppSandboxFileURL.h"
#include "grant/TWFolderChooser.h"
#include "platform/ItemStatus.h"
#include "platform/UserFolders.h"
#include "support/TWMultilingualManager.h"

#include <QGuiApplication>

TWDownloadsGrantRequest::TWDownloadsGrantRequest(AppSandboxFileAccess &fileAccess, QObject *parent)
    : QObject(parent)
    , m_fileAccess(fileAccess)
{
}

TWDownloadsGrantRequest::~TWDownloadsGrantRequest()
{
    // Going away with the chooser open (the application quits): nobody is
    // left to answer, so the waiting callbacks are dropped, not called.
    if (m_userOpenpanel) {
        m_userOpenpanel->disconnect(this);
        delete m_userOpenpanel.data();
    }
}

TWFolderChooser *TWDownloadsGrantRequest::userOpenpanel() const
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

    auto *chooser = new TWFolderChooser(parent);
    m_userOpenpanel = chooser;
    chooser->setAttribute(Qt::WA_DeleteOnClose, false);
    chooser->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    const QString prompt = TWMultilingualManager::LocalizedString("Choose Downloads Folder");
    QString message = TWMultilingualManager::LocalizedString(
        "For Tarnwick to function correctly, you need to allow access to your 'Downloads' folder.");
    if (message.contains(QLatin1String("%1")))
        message = message.arg(appName());
    chooser->setWindowTitle(prompt);
    chooser->setMessage(message);
    chooser->setLabelText(QFileDialog::Accept, prompt);
    // A Downloads folder that does not exist yet cannot be chosen; opening at
    // its nearest existing parent at least shows where it belongs.
    QByteArray startFolder = AppSandboxFileURL::pathOf(downloads);
    while (startFolder.size() >= 2 && ItemStatus::ofPath(startFolder).kind == ItemStatus::Kind::Missing)
        startFolder = startFolder.left(std::max<qsizetype>(1, startFolder.lastIndexOf('/')));
    chooser->setDirectory(QFile::decodeName(startFolder));
    chooser->setRefusalText(
        TWMultilingualManager::LocalizedString("Only your Downloads folder can be chosen here. Please choose \"%1\".")
            .arg(QFile::decodeName(AppSandboxFileURL::pathOf(downloads))));
    chooser->setAcceptFilter([this, chooser](const QByteArray &path) {
        return panel(chooser, AppSandboxFileURL::fromPath(path, true));
    });
    connect(chooser, &QDialog::finished, this, [this, chooser](int result) { finish(chooser, result); });
    chooser->open();
}

bool TWDownloadsGrantRequest::panel(const QFileDialog *sender, const QUrl &candidate) const
{
    if (!sender || sender != m_userOpenpanel.data())
        return false;
    const QByteArray chosen = AppSandboxFileURL::pathOf(candidate);
    const QByteArray downloads = AppSandboxFileURL::pathOf(downloadsURL());
    if (chosen.isEmpty() || downloads.isEmpty())
        return false;
    // The same folder reached through a link counts as the Downloads folder;
    // a grant is stored for the real folder either way.
    return chosen == downloads
           || AppSandboxFileURL::normalisedPath(chosen) == AppSandboxFileURL::normalisedPath(downloads);
}

void TWDownloadsGrantRequest::finish(TWFolderChooser *chooser, int result)
{
    const bool granted = result == QDialog::Accepted && !chooser->chosenPath().isEmpty();
    if (granted) {
        // The choice itself is the grant for this run; a failed write only
        // means the next run asks again.
        m_fileAccess.persistPermissionPath(chooser->chosenPath());
        m_fileAccess.startAceess(AppSandboxFileURL::fromPath(chooser->chosenPath(), true), false);
    }
    if (m_userOpenpanel == chooser)
        m_userOpenpanel = nullptr;
    chooser->deleteLater();
    std::vector<std::function<void(bool)>> waiting;
    waiting.swap(m_waiting);
    for (const auto &callBack : waiting) {
        if (callBack)
            callBack(granted);
    }
}
