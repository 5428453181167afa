#include "platform/UserFolders.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// user-dirs.dirs, or nothing when it is missing, too large or not a regular
// file (a FIFO in its place must not hang the launch).
QByteArray userDirsText()
{
    QByteArray text;
    if (RegularFile::readAll(UserFolders::configHome() + "/user-dirs.dirs", &text, nullptr, 1 << 20)
        != RegularFile::Outcome::Read)
        return {};
    return text;
}

// Whether two paths name the same folder, links and dot components resolved
// by the kernel: "$HOME/." and "$HOME/Downloads/.." are the home folder.
bool sameFolder(const QByteArray &a, const QByteArray &b)
{
    struct stat sa, sb;
    return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 && S_ISDIR(sa.st_mode)
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QByteArray withoutTrailingSlash(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// An XDG base folder: the variable when it holds an absolute path (a
// relative one is invalid and ignored), else its default under the home.
QByteArray baseFolder(const char *variable, const char *underHome)
{
    const QByteArray xdg = qgetenv(variable);
    if (xdg.startsWith('/'))
        return withoutTrailingSlash(xdg);
    return UserFolders::realHome() + underHome;
}

} // namespace

namespace UserFolders {

QByteArray realHome()
{
    long bufSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (bufSize <= 0)
        bufSize = 16384;
    std::vector<char> buf(static_cast<std::size_t>(bufSize));
    passwd pw{};
    passwd *result = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir
        && result->pw_dir[0] == '/')
        return withoutTrailingSlash(QByteArray(result->pw_dir));
    return withoutTrailingSlash(qgetenv("HOME"));
}

QByteArray configHome()
{
    return baseFolder("XDG_CONFIG_HOME", "/.config");
}

QByteArray dataHome()
{
    return baseFolder("XDG_DATA_HOME", "/.local/share");
}

QByteArray parseUserDir(const QByteArray &fileText, const QByteArray &key, const QByteArray &home)
{
    QByteArray found;
    for (QByteArray line : fileText.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"'))
            continue;
        // Shell-style double quotes: a backslash takes the next byte literally.
        QByteArray text;
        const QByteArray inner = value.mid(1, value.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] == '\\' && i + 1 < inner.size())
                ++i;
            text.append(inner[i]);
        }
        QByteArray path;
        if (text == "$HOME" || text.startsWith("$HOME/"))
            path = home + text.mid(5);
        else if (text.startsWith('/'))
            path = text;
        else
            continue;
        found = withoutTrailingSlash(path); // the last assignment wins, as in the shell
    }
    return found;
}

QByteArray downloadsFolder()
{
    const QByteArray home = realHome();
    const QByteArray path = parseUserDir(userDirsText(), "XDG_DOWNLOAD_DIR", home);
    // Compared by the cleaned spelling and as folders (device and inode), so
    // no spelling of the home folder or of the root passes for Downloads.
    const QByteArray spelled = QFile::encodeName(QDir::cleanPath(QFile::decodeName(path)));
    if (path.isEmpty() || spelled == home || spelled == "/" || sameFolder(path, home) || sameFolder(path, "/"))
        return home + "/Downloads";
    return path;
}

} // namespace UserFolders
