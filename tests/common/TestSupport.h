#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Small helpers the tests share for building fixture trees in a temporary
// folder and for running a piece of a test without root's powers.
namespace TestSupport {

inline constexpr uid_t kNobody = 65534;

inline bool writeFile(const QByteArray &path, qint64 size = 0, char fill = 'x')
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray chunk(4096, fill);
    bool ok = true;
    for (qint64 left = size; left > 0 && ok;) {
        const qint64 n = std::min<qint64>(left, chunk.size());
        ok = ::write(fd, chunk.constData(), static_cast<size_t>(n)) == n;
        left -= n;
    }
    return ::close(fd) == 0 && ok;
}

inline bool makeDir(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

// The whole file by its raw name: names that are not UTF-8 included, which a
// QFile opened by a decoded name could miss.
inline QByteArray readFile(const QByteArray &path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return file.readAll();
}

inline bool exists(const QByteArray &path)
{
    struct stat sb;
    return ::lstat(path.constData(), &sb) == 0;
}

// The path with every link resolved, or empty when it cannot be resolved.
inline QByteArray realOf(const QByteArray &path)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    const QByteArray out = resolved ? QByteArray(resolved) : QByteArray();
    std::free(resolved);
    return out;
}

// Hands a fixture tree to "nobody", so a test running as root can drop to that
// user and meet permissions the way an ordinary user does.
inline void chownTree(const QByteArray &path, uid_t uid)
{
    ::lchown(path.constData(), uid, uid);
    struct stat sb;
    if (::lstat(path.constData(), &sb) != 0 || !S_ISDIR(sb.st_mode))
        return;
    QDir dir(QFile::decodeName(path));
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        chownTree(path + '/' + QFile::encodeName(name), uid);
}

// Runs body in a child process; as root, the child first becomes "nobody", so
// permission bits hold for it. Returns body's result, or -1 when the child
// failed to run it.
inline int runUnprivileged(const std::function<int()> &body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(250);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A command-line tool of this build: where CTest says the tools are, else
// the tools' folder beside the tests'.
inline QString toolPath(const char *name)
{
    const QByteArray dir = qgetenv("TW_TOOLS_DIR");
    return QFile::decodeName(dir.isEmpty() ? QByteArray("../tools") : dir) + QLatin1Char('/') + QLatin1String(name);
}

} // namespace TestSupport
