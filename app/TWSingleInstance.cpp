#include "TWSingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

constexpr int kAnswerTimeoutMs = 1000;
constexpr char kActivate[] = "activate\n";

} // namespace

TWSingleInstance::TWSingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

TWSingleInstance::~TWSingleInstance() = default;

QString TWSingleInstance::defaultName()
{
    // The runtime folder is the user's own (0700), so no other user can take
    // the name first; the temporary folder is shared, hence the user id.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QFile::decodeName(runtime)).exists())
        return QFile::decodeName(runtime) + QStringLiteral("/tarnwick.socket");
    return QDir::tempPath() + QStringLiteral("/tarnwick-%1.socket").arg(::getuid());
}

bool TWSingleInstance::notifyRunning()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kAnswerTimeoutMs))
        return false;
    socket.write(kActivate);
    // The running instance closes the connection once it has read the request.
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs))
        return false;
    socket.waitForDisconnected(kAnswerTimeoutMs);
    return true;
}

bool TWSingleInstance::listen()
{
    if (m_server)
        return true;
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // The name is taken. Only a socket that refuses connections is left
        // over from an instance that did not end cleanly; a live one is kept.
        QLocalSocket probe;
        probe.connectToServer(m_name);
        const bool stale = !probe.waitForConnected(kAnswerTimeoutMs)
            && probe.error() == QLocalSocket::ConnectionRefusedError;
        if (server->serverError() != QAbstractSocket::AddressInUseError || !stale
            || !QLocalServer::removeServer(m_name) || !server->listen(m_name)) {
            delete server;
            return false;
        }
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket *peer = server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->canReadLine())
                    return;
                if (peer->readLine() == kActivate)
                    emit activated();
                peer->disconnectFromServer();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    m_server = server;
    return true;
}
