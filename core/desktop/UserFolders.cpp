#include "desktop/UserFolders.h"

#include "support/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarnwick {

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
    // $HOME first, as GLib and Qt take it: the user (or a test, or a sandbox)
    // may point it elsewhere, and then every program agrees on that.
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        return withoutTrailingSlash(home);
    long bufSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (bufSize <= 0)
        bufSize = 16384;
    std::vector<char> buf(static_cast<std::size_t>(bufSize));
    passwd pw{};
    passwd *result = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir
        && result->pw_dir[0] == '/')
        return withoutTrailingSlash(QByteArray(result->pw_dir));
    return {};
}

QByteArray configHome()
{
    return baseFolder("XDG_CONFIG_HOME", "/.config");
}

QByteArray dataHome()
{
    return baseFolder("XDG_DATA_HOME", "/.local/share");
}

QByteArray stateHome()
{
    return baseFolder("XDG_STATE_HOME", "/.local/state");
}

QByteArray cacheHome()
{
    return baseFolder("XDG_CACHE_HOME", "/.cache");
}

QByteArray parseUserDir(const QByteArray &fileText, const QByteArray &key, const QByteArray &home)
{
    QByteArray found;
    for (QByteArray line : fileText.split('\n')) {
        line = line.trimmed();
        // The file is shell: xdg-user-dir sources it, so "export KEY=..." sets the key too.
        if (line.startsWith("export") && line.size() > 6 && std::isspace(static_cast<unsigned char>(line.at(6))))
            line = line.mid(6).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (!value.startsWith('"'))
            continue;
        // Only "$HOME" written as such names the home folder; "\$HOME" is the
        // shell's literal text "$HOME", a relative path.
        const bool underHome = value.startsWith("\"$HOME\"") || value.startsWith("\"$HOME/");
        // Shell double quotes: a backslash escapes only $ ` " \ and is kept
        // before anything else. Another $ or a ` would be expanded by the shell
        // to something unknown here, so such a value is not taken.
        QByteArray text;
        qsizetype i = underHome ? 6 : 1;
        bool closed = false;
        bool expands = false;
        for (; i < value.size(); ++i) {
            const char c = value.at(i);
            if (c == '"') {
                closed = true;
                break;
            }
            if (c == '\\' && i + 1 < value.size() && QByteArrayView("$`\"\\").contains(value.at(i + 1)))
                text.append(value.at(++i));
            else if (c == '$' || c == '`')
                expands = true;
            else
                text.append(c);
        }
        // After the closing quote only a comment may follow, set off by a blank
        // as the shell needs it; anything else would join the value.
        const QByteArray rest = closed ? value.mid(i + 1) : QByteArray();
        const QByteArray afterBlank = rest.trimmed();
        const bool restIsComment = rest.isEmpty()
            || (std::isspace(static_cast<unsigned char>(rest.at(0)))
                && (afterBlank.isEmpty() || afterBlank.startsWith('#')));
        if (!closed || expands || !restIsComment)
            continue;
        QByteArray path;
        if (underHome)
            path = home + text;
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

} // namespace tarnwick
