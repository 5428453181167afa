#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

constexpr int kAnswerTimeoutMs = 1000;
constexpr char kActivate[] = "activate\n";
constexpr char kShowRecentCleanups[] = "show-recent-cleanups\n";
// Fixed folder names tried in the temporary folder before a fresh one.
constexpr int kFixedFolderNames = 8;
constexpr char kSocketName[] = "/tarnwick.socket";

// Whether path is a folder of this user that nobody else may enter. Another
// owner, a group or other permission bit, or a link (to anywhere) would let
// another user take the socket's name or listen in its place.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat sb;
    return ::lstat(path.constData(), &sb) == 0 && S_ISDIR(sb.st_mode) && sb.st_uid == ::geteuid()
        && (sb.st_mode & 077) == 0;
}

// path as a private folder: made 0700 when missing, refused when what is
// there is not one.
bool privateFolderAt(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

// Whether the process at the other end of the connection runs as this user.
// The folder keeps others out; this also holds for a socket name given by
// the caller, and for root, whom no folder keeps out.
bool peerIsThisUser(qintptr fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return fd >= 0 && ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && size == sizeof credentials && credentials.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        return QFile::decodeName(runtime) + QLatin1String(kSocketName);
    // Every launch of this user tries the same names in the same order, so a
    // later launch finds the first one's folder; a name another user took
    // first only moves both launches on to the next.
    const QByteArray base = QFile::encodeName(QDir::tempPath()) + "/tarnwick-" + QByteArray::number(::geteuid());
    for (int n = 0; n < kFixedFolderNames; ++n) {
        const QByteArray folder = n == 0 ? base : base + '.' + QByteArray::number(n);
        if (privateFolderAt(folder))
            return QFile::decodeName(folder) + QLatin1String(kSocketName);
    }
    // All taken: this launch cannot meet another one, but it starts.
    QByteArray fresh = base + ".XXXXXX";
    if (::mkdtemp(fresh.data()))
        return QFile::decodeName(fresh) + QLatin1String(kSocketName);
    return {};
}

bool SingleInstance::notifyRunning(Request request)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kAnswerTimeoutMs))
        return false;
    socket.write(request == Request::ShowRecentCleanups ? kShowRecentCleanups : kActivate);
    // The running instance closes the connection once it has read the request.
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs))
        return false;
    socket.waitForDisconnected(kAnswerTimeoutMs);
    return true;
}

bool SingleInstance::listen()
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
            if (!peerIsThisUser(peer->socketDescriptor())) {
                peer->abort();
                peer->deleteLater();
                continue;
            }
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->canReadLine())
                    return;
                const QByteArray line = peer->readLine();
                if (line == kActivate || line == kShowRecentCleanups)
                    emit activated();
                if (line == kShowRecentCleanups)
                    emit recentCleanupsRequested();
                peer->disconnectFromServer();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    m_server = server;
    return true;
}

} // namespace tarnwick
