/*
 * Lists a folder with opendir and readdir, leaving out "." and "..": ofPath collects every name
 * along with the errno that ended the listing, while isEmptyFolder stops at the first real entry.
 */
#include "platform/DirectoryListing.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>

DirectoryListing DirectoryListing::ofPath(const QByteArray &path)
{
    DirectoryListing listing;
    DIR *dir = ::opendir(path.constData());
    if (!dir) {
        // If opendir fails without setting errno, EIO still makes ok() report the failure.
        listing.error = errno ? errno : EIO;
        return listing;
    }
    for (;;) {
        // readdir returns null both at the end and on error, and only a changed errno tells them
        // apart, so errno is cleared before each call.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                listing.error = errno;
            break;
        }
        if (!DirectoryListing::isDotOrDotDot(entry->d_name))
            listing.names.emplace_back(entry->d_name, static_cast<qsizetype>(std::strlen(entry->d_name)));
    }
    ::closedir(dir);
    // Names read before a readdir error stay in the listing next to the error.
    return listing;
}

bool DirectoryListing::isEmptyFolder(const QByteArray &path)
{
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return true;
    bool empty = true;
    while (const dirent *entry = ::readdir(dir)) {
        if (!DirectoryListing::isDotOrDotDot(entry->d_name)) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}
