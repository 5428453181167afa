#pragma once

#include <QByteArray>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Chains of nested folders for the walk's depth and path-length tests: made and
// removed one level at a time relative to an open folder, so neither the call
// stack nor any path grows with the depth.
namespace DeepChains {

// Makes levels folders named name, each inside the one before, under parent;
// as root, each is handed to owner when owner is not -1. Answers a descriptor
// of the deepest folder (the caller closes it), or -1.
inline int makeChain(const QByteArray &parent, const QByteArray &name, int levels, uid_t owner = uid_t(-1))
{
    int fd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        int next = -1;
        if (::mkdirat(fd, name.constData(), 0755) == 0) {
            if (owner != uid_t(-1) && ::geteuid() == 0)
                ::fchownat(fd, name.constData(), owner, owner, AT_SYMLINK_NOFOLLOW);
            next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        ::close(fd);
        fd = next;
    }
    return fd;
}

// Removes the chain name under parent and whatever else its levels hold
// (files, empty folders): down to the bottom emptying each level but for the
// next, then back up through "..", removing one level at a time. False when
// something could not be removed.
inline bool removeChain(const QByteArray &parent, const QByteArray &name)
{
    int current = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int levels = 0;
    for (;;) {
        const int next = ::openat(current, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            break;
        ::close(current);
        current = next;
        ++levels;
        std::vector<std::string> others;
        if (DIR *dir = ::fdopendir(::dup(current))) {
            while (const dirent *entry = ::readdir(dir)) {
                const std::string entryName = entry->d_name;
                if (entryName != "." && entryName != ".." && entryName != name.toStdString())
                    others.push_back(entryName);
            }
            ::closedir(dir);
        }
        for (const std::string &other : others)
            if (::unlinkat(current, other.c_str(), 0) != 0)
                ::unlinkat(current, other.c_str(), AT_REMOVEDIR);
    }
    bool ok = current >= 0;
    for (; levels > 0 && ok; --levels) {
        const int up = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(current);
        current = up;
        ok = up >= 0 && ::unlinkat(up, name.constData(), AT_REMOVEDIR) == 0;
    }
    if (current >= 0)
        ::close(current);
    return ok;
}

} // namespace DeepChains
