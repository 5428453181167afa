#include "results/DesktopActions.h"

#include "fileops/PathNames.h"
#include "results/FileUri.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>

namespace tarnwick {

DesktopActions::DesktopActions(QObject *parent)
    : QObject(parent)
{
}

QUrl DesktopActions::urlOf(const QByteArray &path)
{
    // Percent-encoded bytes that are no UTF-8 are kept as they are, and the
    // launcher is handed toEncoded(), so they survive the trip.
    return QUrl::fromEncoded(FileUri::fromPath(path), QUrl::StrictMode);
}

bool DesktopActions::openFile(const QByteArray &path)
{
    return QDesktopServices::openUrl(urlOf(path));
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
    QDesktopServices::openUrl(urlOf(PathNames::parentOf(path)));
    emit revealFinished(path, false);
}

} // namespace tarnwick
