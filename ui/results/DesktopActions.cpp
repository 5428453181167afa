#include "results/DesktopActions.h"

#include "fileops/PathNames.h"
#include "results/FileUri.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace tarnwick {

namespace {

// xdg-open's exit statuses (xdg-open(1)).
constexpr int kLauncherFileMissing = 2;
constexpr int kLauncherToolMissing = 3;

DesktopActions::OpenFailure failureOfExitCode(int code)
{
    switch (code) {
    case kLauncherFileMissing:
        return DesktopActions::OpenFailure::Gone;
    case kLauncherToolMissing:
        return DesktopActions::OpenFailure::NoApplication;
    default:
        return DesktopActions::OpenFailure::LaunchFailed;
    }
}

} // namespace

DesktopActions::DesktopActions(QObject *parent)
    : QObject(parent)
{
}

DesktopActions::~DesktopActions()
{
    // Without a desktop session xdg-open runs the application itself and
    // waits for it; a launcher still running is let go, not killed.
    for (QProcess *launcher : findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly))
        launcher->setParent(nullptr);
}

QUrl DesktopActions::urlOf(const QByteArray &path)
{
    // Percent-encoded bytes that are no UTF-8 are kept as they are, and the
    // launcher is handed toEncoded(), so they survive the trip.
    return QUrl::fromEncoded(FileUri::fromPath(path), QUrl::StrictMode);
}

void DesktopActions::openFile(const QByteArray &path)
{
    launch(urlOf(path), [this, path](bool opened, OpenFailure failure) {
        if (!opened)
            emit openFailed(path, failure);
    });
}

void DesktopActions::launch(const QUrl &url, LaunchAnswer answer)
{
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        const bool opened = QDesktopServices::openUrl(url);
        answer(opened, OpenFailure::NoApplication);
        return;
    }
    auto *process = new QProcess(this);
    // The application may inherit these: no pipe that breaks when Tarnwick quits.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [process, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // finished follows
        process->deleteLater();
        answer(false, OpenFailure::NoApplication);
    });
    connect(process, &QProcess::finished, this, [process, answer](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        const bool opened = status == QProcess::NormalExit && code == 0;
        answer(opened, status == QProcess::NormalExit ? failureOfExitCode(code) : OpenFailure::LaunchFailed);
    });
    process->start(launcher, {QString::fromLatin1(url.toEncoded())});
}

void DesktopActions::revealFile(const QByteArray &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openParentOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The URI is ASCII, as a D-Bus string must be UTF-8 whatever the name.
    call << QStringList{QString::fromLatin1(FileUri::fromPath(path))} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kRevealTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        if (watcher->isError()) {
            openParentOf(path);
            return;
        }
        emit revealFinished(path, true);
    });
}

void DesktopActions::openParentOf(const QByteArray &path)
{
    launch(urlOf(PathNames::parentOf(path)), [this, path](bool opened, OpenFailure) {
        if (opened)
            emit revealFinished(path, false);
        else
            emit revealFailed(path);
    });
}

} // namespace tarnwick
