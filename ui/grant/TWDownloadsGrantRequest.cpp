#include "grant/TWDownloadsGrantRequest.h"

#include "access/AppSandboxFileAccess.h"
#include "access/AppSandboxFileURL.h"
#include "grant/TWFolderAccessPanel.h"
#include "grant/TWFolderChooser.h"
#include "platform/UserFolders.h"
#include "support/TWMultilingualManager.h"

#include <QGuiApplication>

namespace {

// The one folder this request accepts. The same folder reached through a
// link counts too; the grant is stored for the real folder either way.
bool isDownloadsFolder(const QByteArray &chosen)
{
    const QByteArray downloads = AppSandboxFileURL::pathOf(TWDownloadsGrantRequest::downloadsURL());
    if (chosen.isEmpty() || downloads.isEmpty())
        return false;
    return chosen == downloads
           || AppSandboxFileURL::normalisedPath(chosen) == AppSandboxFileURL::normalisedPath(downloads);
}

} // namespace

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

    // The generic question for the Downloads folder (it opens at the nearest
    // existing folder, so a Downloads folder not made yet shows where it
    // belongs), narrowed to that one folder and worded for it.
    AppSandboxFileAccessPanel::Request request = m_fileAccess.requestForURL(downloads);
    request.title = TWMultilingualManager::LocalizedString("Choose Downloads Folder");
    request.prompt = request.title;
    request.message = TWMultilingualManager::LocalizedString(
        "For Tarnwick to function correctly, you need to allow access to your 'Downloads' folder.");
    if (request.message.contains(QLatin1String("%1")))
        request.message = request.message.arg(appName());
    request.refusal =
        TWMultilingualManager::LocalizedString("Only your Downloads folder can be chosen here. Please choose \"%1\".")
            .arg(QFile::decodeName(AppSandboxFileURL::pathOf(downloads)));
    request.accepts = isDownloadsFolder;

    TWFolderChooser *chooser = TWFolderAccessPanel::createChooser(request, parent);
    m_userOpenpanel = chooser;
    chooser->setAttribute(Qt::WA_DeleteOnClose, false);
    chooser->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    connect(chooser, &QDialog::finished, this,
            [this, chooser, request](int result) { finish(chooser, request, result); });
    chooser->open();
}

bool TWDownloadsGrantRequest::panel(const QFileDialog *sender, const QUrl &candidate) const
{
    return sender && sender == m_userOpenpanel.data() && isDownloadsFolder(AppSandboxFileURL::pathOf(candidate));
}

void TWDownloadsGrantRequest::finish(TWFolderChooser *chooser, const AppSandboxFileAccessPanel::Request &request,
                                     int result)
{
    const QUrl answer = AppSandboxFileAccess::acceptedAnswer(request, TWFolderAccessPanel::answerOf(*chooser, result));
    const bool granted = !answer.isEmpty();
    if (granted)
        m_fileAccess.useGrant(AppSandboxFileURL::pathOf(answer), true);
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
